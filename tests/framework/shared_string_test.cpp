/*
 * Tests a reference-counted string class, mostly against the same operations done on std::string.
 * Fixed tables cover searching, reading, editing, capacity and comparison, and further tests check
 * that copies share one block until one of them changes. In the random tests, RandomOps applies
 * one operation to a TSharedString and the same operation to a Model, which holds the expected
 * text and capacity; the Model functions restate the class's search, replace and growth rules on
 * std::string. ExpectConsistent checks after each change that the cached length and capacity still
 * fit the text. A default string is null: count zero, capacity zero, empty text.
 */
#include "framework/shared_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Reads only up to the terminator, so any bytes after an embedded zero are never compared.
std::string Text(const TSharedString& s) { return std::string(s.CStr()); }

// The length is cached inside the string; it must always agree with the text.
void ExpectConsistent(const TSharedString& s) {
    EXPECT_EQ(static_cast<size_t>(s.Length()), std::strlen(s.CStr()));
    // A string with a block needs room for its text plus the terminator; a null string, with count
    // zero, reports capacity zero.
    if (s.RefCount() > 0) {
        EXPECT_GT(s.Capacity(), s.Length());
    } else {
        EXPECT_EQ(s.Capacity(), 0);
    }
}

TSharedString Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Passes a real va_list to FormatV, which lets the long-text test check formatting through a
// caller's argument list.
TSharedString Formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    TSharedString result = TSharedString::FormatV(format, args);
    va_end(args);
    return result;
}

// --- reference behaviour on std::string ---------------------------------------

std::string UpperAscii(std::string s) {
    // Only ASCII letters change, matching the class's ASCII-only case folding.
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// A start outside 0..length-1 gives -1, so an empty text never matches even an empty needle.
// Backwards, start counts from the end: in "abcbc", "bc" from 1 gives from = 5 - 2 - 1 = 2, and
// rfind finds 1.
int ModelFind(const std::string& text, const std::string& needle, int flags, int start) {
    const int length = static_cast<int>(text.size());
    if (start < 0 || start >= length) return -1;
    const bool ignoreCase = flags & TSharedString::kIgnoreCase;
    const std::string hay = ignoreCase ? UpperAscii(text) : text;
    const std::string want = ignoreCase ? UpperAscii(needle) : needle;
    const int from = length - static_cast<int>(want.size()) - start;  // backwards: the first position tried
    size_t hit;
    if (flags & TSharedString::kBackwards) {
        if (from < 0) return -1;
        hit = hay.rfind(want, static_cast<size_t>(from));
    } else {
        hit = hay.find(want, static_cast<size_t>(start));
    }
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

// Backwards, start counts from the last character: in "abca", 'a' from 1 searches down from index
// 2 and finds 0.
int ModelFindChar(const std::string& text, char c, int flags, int start) {
    const int length = static_cast<int>(text.size());
    if (start < 0 || start >= length) return -1;
    const bool ignoreCase = flags & TSharedString::kIgnoreCase;
    const std::string hay = ignoreCase ? UpperAscii(text) : text;
    const char want = ignoreCase ? UpperAscii(std::string(1, c))[0] : c;
    const size_t hit = (flags & TSharedString::kBackwards) ? hay.rfind(want, static_cast<size_t>(length - 1 - start))
                                                           : hay.find(want, static_cast<size_t>(start));
    return hit == std::string::npos ? -1 : static_cast<int>(hit);
}

// What a string's text and capacity are expected to be. The capacity is only
// followed while the string holds its block alone.
struct Model {
    std::string text;
    // Zero stands for a null string, which has no block.
    int capacity = 0;
};

// An explicit Reserve: never below the current capacity.
void ModelReserve(Model& m, int size) { m.capacity = std::max({size, 16, m.capacity}); }

// The exact growth of += and Replace.
void ModelGrowTo(Model& m, int needed) {
    // Grows only when the block is too small, and then to exactly the size needed but at least 16;
    // e.g. a 41-byte block needing 43 becomes 43, and a null string needing 4 gets 16.
    if (m.capacity < needed) m.capacity = std::max(needed, 16);
}

// An empty find changes nothing. Forward replace-all resumes after the inserted text, so it is
// never rescanned ("aa", a to aa, gives "aaaa"). Backwards it resumes with start = length -
// position, which ends the next candidate at or before the last hit; "aaa", aa to x, hits 1, gives
// "ax", then stops as 1 < 2.
void ModelReplace(Model& m, const std::string& find, const std::string& with, int flags, int start) {
    if (find.empty()) return;
    const int searchFlags = flags & (TSharedString::kIgnoreCase | TSharedString::kBackwards);
    const int findLength = static_cast<int>(find.size());
    const int count = static_cast<int>(with.size());
    int position = ModelFind(m.text, find, searchFlags, start);
    while (position >= 0) {
        const int grown = static_cast<int>(m.text.size()) + count - findLength;
        // Only a hit that lengthens the text can grow the block, to the new length plus the
        // terminator; equal or shorter replacements keep the capacity.
        if (count > findLength) ModelGrowTo(m, grown + 1);
        m.text.replace(static_cast<size_t>(position), find.size(), with);
        if (!(flags & TSharedString::kReplaceAll)) break;
        if (flags & TSharedString::kBackwards) {
            if (position < findLength) break;
            position = ModelFind(m.text, find, searchFlags, static_cast<int>(m.text.size()) - position);
        } else {
            position = ModelFind(m.text, find, searchFlags, position + count);
        }
    }
}

class RandomOps {
public:
    // A fixed seed makes each run replay the same operations, so a seed named in a failure
    // reproduces it.
    explicit RandomOps(uint32_t seed) : m_rng(seed) {}

    // Inclusive at both ends, so a range such as -2..length+2 includes the out-of-range values.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // Short texts over a small alphabet, so that searches hit, miss and overlap
    // and ignore-case matters.
    std::string Word(int maxLength) {
        // Int(0, 5) picks one of the six characters, never the terminator that follows them.
        static const char kAlphabet[] = "aAbBc\\";
        std::string word(static_cast<size_t>(Int(0, maxLength)), ' ');
        for (char& c : word) c = kAlphabet[Int(0, 5)];
        return word;
    }

    // Applies one random operation to `s` and to the model and checks the
    // results. With `checkCapacity`, also the capacity the growth rules give.
    void Step(TSharedString& s, Model& m, bool checkCapacity) {
        const int length = static_cast<int>(m.text.size());
        // Starts run from two below zero to two past the end, so each operation also sees negative
        // and out-of-range positions.
        const int start = Int(-2, length + 2);
        SCOPED_TRACE("text \"" + m.text + "\", start " + std::to_string(start));
        switch (Int(0, 9)) {
            case 0: {  // Find and FindChar in every direction and case mode
                // Two times in three the needle is cut from the text itself, so hits are common;
                // an offset equal to the length gives an empty needle.
                const std::string needle = Int(0, 2) == 0 ? Word(3)
                                                          : m.text.substr(std::min<size_t>(Int(0, length), m.text.size()),
                                                                          static_cast<size_t>(Int(0, 3)));
                // Any value 0..7; the models read only the ignore-case and backwards bits from it.
                const int flags = Int(0, 7);
                EXPECT_EQ(s.Find(needle.c_str(), flags, start), ModelFind(m.text, needle, flags, start))
                    << "needle \"" << needle << "\" flags " << flags;
                // Appending "a" gives a character even when Word(1) returns an empty word.
                const char c = Word(1).append("a")[0];
                EXPECT_EQ(s.FindChar(c, flags, start), ModelFindChar(m.text, c, flags, start))
                    << "char " << c << " flags " << flags;
                break;
            }
            // FindFirstOf and FindFirstNotOf report "none" as the length, not -1, and an
            // out-of-range start does the same; CharAt gives zero out of range.
            case 1: {  // FindFirstOf, FindFirstNotOf, CharAt
                const std::string set = Word(3);
                const bool inRange = start >= 0 && start < length;
                const size_t of = inRange ? m.text.find_first_of(set, static_cast<size_t>(start)) : std::string::npos;
                const size_t notOf = inRange ? m.text.find_first_not_of(set, static_cast<size_t>(start))
                                             : std::string::npos;
                EXPECT_EQ(s.FindFirstOf(set.c_str(), start), of == std::string::npos ? length : static_cast<int>(of));
                EXPECT_EQ(s.FindFirstNotOf(set.c_str(), start),
                          notOf == std::string::npos ? length : static_cast<int>(notOf));
                EXPECT_EQ(s.CharAt(start), inRange ? m.text[static_cast<size_t>(start)] : '\0');
                break;
            }
            case 2: {  // Substring
                const int count = Int(-2, length + 2);
                const TSharedString sub = s.Substring(start, count);
                // Empty for a start outside the text, a zero count or any count below -1; -1 or a
                // count past the end takes the rest.
                const bool empty = start < 0 || start >= length || count == 0 || count < -1;
                const int available = length - start;
                if (empty) {
                    EXPECT_EQ(Text(sub), "");
                    EXPECT_EQ(sub.Capacity(), 0);
                } else if (count == -1 || count > available) {
                    EXPECT_EQ(Text(sub), m.text.substr(static_cast<size_t>(start)));
                    // Taking the rest allocates available + 2, a counted piece count + 1, both at
                    // least 16; e.g. 40 chars from 2 gives 38 + 2 = 40, and from 2 with 20 gives
                    // 21.
                    EXPECT_EQ(sub.Capacity(), std::max(available + 2, 16));
                } else {
                    EXPECT_EQ(Text(sub), m.text.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
                    EXPECT_EQ(sub.Capacity(), std::max(count + 1, 16));
                }
                ExpectConsistent(sub);
                break;
            }
            case 3: {  // Replace: first or all, forwards or backwards, ignore-case
                const std::string find = Word(2);
                const std::string with = Word(4);
                const int flags = Int(0, 7);
                s.Replace(find.c_str(), with.c_str(), flags, start);
                ModelReplace(m, find, with, flags, start);
                break;
            }
            case 4: {  // Erase, clamped at the end
                const int count = Int(-2, length + 2);
                s.Erase(start, count);
                // The model erases only for a start inside the text and a count of -1 or above
                // zero; a count past the end stops at the end, as std::string::erase does.
                if (start >= 0 && start < length && count != 0 && count >= -1) {
                    m.text.erase(static_cast<size_t>(start), count == -1 ? std::string::npos : static_cast<size_t>(count));
                }
                break;
            }
            case 5: {  // WriteAt: overwrite, insert at the end, write past the end, grow
                // Half the writes are up to 40 bytes long, to force growth past the current block.
                const std::string bytes = Word(Int(0, 1) ? 6 : 40);
                const bool terminate = Int(0, 1) == 1;
                // A quarter of the writes use -1, which means append at the current length.
                const int position = Int(0, 3) == 0 ? -1 : start;
                const int count = static_cast<int>(bytes.size());
                const int result = s.WriteAt(position, bytes.data(), count, terminate);
                const int at = position == -1 ? length : position;
                // Any other negative position returns -1 and changes nothing.
                if (at < 0) {
                    EXPECT_EQ(result, -1);
                    break;
                }
                EXPECT_EQ(result, at + count);
                // A null string gets exactly at + count + 1, at least 16; a block that is too
                // small doubles until it fits, then the minimum of 16 applies. E.g. 16 needing 41
                // becomes 32, then 64; 4 needing 5 becomes 8, raised to 16.
                if (m.capacity == 0) {
                    ModelGrowTo(m, at + count + 1);
                } else if (m.capacity < at + count + 1) {
                    int capacity = m.capacity;
                    while (capacity < at + count + 1) capacity *= 2;
                    ModelGrowTo(m, capacity);
                }
                // A write that starts past the end leaves the visible text as it was, since the
                // gap is zero bytes. Otherwise the text ends after the written bytes if asked to
                // terminate or if the write reaches the old end; if not, the old tail stays.
                if (at <= length) {
                    const bool cut = terminate || at + count >= length;
                    m.text = m.text.substr(0, static_cast<size_t>(at)) + bytes +
                             (cut ? std::string() : m.text.substr(static_cast<size_t>(at + count)));
                }
                break;
            }
            case 6: {  // += of a string, of a character, of itself
                const int kind = Int(0, 2);
                std::string added;
                if (kind == 0) {
                    added = Word(8);
                    s += TSharedString(added.c_str());
                } else if (kind == 1) {
                    // One time in four the character is zero: the text does not change, but a null
                    // string still gets a block.
                    const char c = static_cast<char>(Int(0, 3) == 0 ? 0 : 'a' + Int(0, 2));
                    s += c;
                    if (c != 0) added = std::string(1, c);
                } else {
                    // The source is the string's own text; the model expects the old text doubled.
                    s += s;
                    added = m.text;
                }
                const int needed = static_cast<int>(m.text.size() + added.size()) + 1;
                // Nothing grows when nothing is added, except that a null string always gets a
                // block.
                if (!added.empty() || m.capacity == 0) ModelGrowTo(m, needed);
                m.text += added;
                break;
            }
            case 7: {  // Append: bytes with a zero inside, or bytes from the string's own block
                if (Int(0, 1) == 0 || length == 0) {
                    std::string bytes = Word(5) + '\0' + Word(5);
                    s.Append(bytes.data(), static_cast<int>(bytes.size()));
                    // The model expects Append to keep only the bytes before the embedded zero.
                    bytes.resize(std::strlen(bytes.c_str()));
                    if (!bytes.empty() || m.capacity == 0) {
                        ModelGrowTo(m, static_cast<int>(m.text.size() + bytes.size()) + 1);
                    }
                    m.text += bytes;
                } else {
                    // A slice of at least one byte taken by pointer from the string's own block,
                    // so growth always applies.
                    const int from = Int(0, length - 1);
                    const int count = Int(1, length - from);
                    s.Append(s.CStr() + from, count);
                    const std::string bytes = m.text.substr(static_cast<size_t>(from), static_cast<size_t>(count));
                    ModelGrowTo(m, static_cast<int>(m.text.size() + bytes.size()) + 1);
                    m.text += bytes;
                }
                break;
            }
            case 8: {  // ToLower, Reserve
                if (Int(0, 1) == 0) {
                    s.ToLower();
                    for (char& c : m.text) {
                        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                    }
                } else {
                    // Sizes up to 40 past the capacity give both requests that are ignored and
                    // ones that grow.
                    const int size = Int(0, m.capacity + 40);
                    s.Reserve(size);
                    ModelReserve(m, size);
                }
                break;
            }
            default: {  // keep the texts short enough for many operations
                if (length > 120) {
                    s.Erase(60);
                    m.text.resize(60);
                }
                break;
            }
        }
        EXPECT_EQ(Text(s), m.text);
        if (checkCapacity) {
            // Capacity is only compared in the single-owner run; with sharing, un-sharing copies
            // give capacities the model doesn't follow.
            EXPECT_EQ(s.Capacity(), m.capacity);
        }
        ExpectConsistent(s);
    }

private:
    std::mt19937 m_rng;
};

// --- edge cases ------------------------------------------------------------------

TEST(SharedStringTest, NullStringActsAsEmptyText) {
    const TSharedString none;
    EXPECT_EQ(none.Length(), 0);
    EXPECT_STREQ(none.CStr(), "");
    EXPECT_EQ(none.CStr(), TSharedString().CStr());  // one shared constant
    EXPECT_EQ(none.Capacity(), 0);
    EXPECT_EQ(none.RefCount(), 0);
    EXPECT_TRUE(none == TSharedString(""));
    EXPECT_EQ(none.Compare(""), 0);
    EXPECT_EQ(none.ToInt(), 0);
    EXPECT_EQ(none.ToFloat(), 0.0f);
    // Find with an empty needle gives -1 here because start 0 is already outside an empty text.
    EXPECT_EQ(none.Find(""), -1);
    EXPECT_EQ(none.FindChar('a'), -1);
    // "None" is the length, which is 0 for a null string.
    EXPECT_EQ(none.FindFirstOf("a"), 0);
    EXPECT_EQ(none.FindFirstNotOf("a"), 0);
    // A substring of a null string is null again, with no block.
    EXPECT_EQ(none.Substring(0).RefCount(), 0);

    TSharedString copy(none);
    EXPECT_EQ(copy.RefCount(), 0);
    copy.Erase(0);
    copy.ToLower();
    copy.Replace("a", "b", TSharedString::kReplaceAll);
    // These changes find nothing to do, so the copy stays null instead of getting a block.
    EXPECT_EQ(copy.RefCount(), 0);
}

TEST(SharedStringTest, SearchAndReadingTable) {
    const TSharedString abca("abca"), xa("xa"), abcbc("abcbc"), abc("abc"), empty("");
    const TSharedString noNeedle;
    // Each row holds the call's result, taken when the table is built, next to the expected value.
    // ToInt saturates at the int limits instead of wrapping, and "-2147483648" is the lowest int
    // itself.
    struct Case {
        const char* what;
        int got;
        int want;
    } const cases[] = {
        {"FindChar a backwards from 0", abca.FindChar('a', TSharedString::kBackwards, 0), 3},
        {"FindChar a backwards from 1", abca.FindChar('a', TSharedString::kBackwards, 1), 0},
        {"FindChar A ignoring case", xa.FindChar('A', TSharedString::kIgnoreCase), 1},
        {"FindChar A with case", xa.FindChar('A'), -1},
        {"FindChar from the length", abca.FindChar('a', 0, 4), -1},
        {"FindChar other flag bits ignored", abca.FindChar('c', 2 | 8), 2},
        {"Find bc forwards", abcbc.Find("bc"), 1},
        {"Find bc backwards", abcbc.Find("bc", TSharedString::kBackwards), 3},
        {"Find bc backwards from 1", abcbc.Find("bc", TSharedString::kBackwards, 1), 1},
        {"Find bc backwards from 3", abcbc.Find("bc", TSharedString::kBackwards, 3), -1},
        {"Find bc forwards from 2", abcbc.Find("bc", 0, 2), 3},
        {"Find BC ignoring case", abcbc.Find("BC", TSharedString::kIgnoreCase, 2), 3},
        {"Find on an empty string", empty.Find(""), -1},
        {"Find empty needle from 2", abc.Find("", 0, 2), 2},
        {"Find null needle from 0", abc.Find(noNeedle), 0},
        {"Find empty needle from 3", abc.Find("", 0, 3), -1},
        {"Find empty needle backwards", abc.Find("", TSharedString::kBackwards, 1), 2},
        {"Find needle longer than the text", abc.Find("abcd"), -1},
        {"FindFirstOf", abcbc.FindFirstOf("xc", 1), 2},
        {"FindFirstOf none", abcbc.FindFirstOf("xy"), 5},
        {"FindFirstOf from the length", abcbc.FindFirstOf("a", 5), 5},
        {"FindFirstNotOf", abcbc.FindFirstNotOf("ab"), 2},
        {"FindFirstNotOf none", abcbc.FindFirstNotOf("abc"), 5},
        {"CharAt 3 of abc", abc.CharAt(3), 0},
        {"CharAt 1 of abc", abc.CharAt(1), 'b'},
        {"ToInt of empty", empty.ToInt(), 0},
        {"ToInt of 42abc", TSharedString("42abc").ToInt(), 42},
        {"ToInt of -7", TSharedString(" -7").ToInt(), -7},
        {"ToInt past the top saturates", TSharedString("99999999999").ToInt(), 2147483647},
        {"ToInt past the bottom saturates", TSharedString("-99999999999").ToInt(), -2147483647 - 1},
        {"ToInt of the lowest int", TSharedString("-2147483648").ToInt(), -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

    EXPECT_EQ(TSharedString("2.5").ToFloat(), 2.5f);
    // A value too large for a float gives infinity.
    EXPECT_TRUE(std::isinf(TSharedString("1e300").ToFloat()));
}

TEST(SharedStringTest, ChangingAndBuildingTable) {
    auto replaced = [](const char* text, const char* find, const char* with, int flags, int start = 0) {
        TSharedString s(text);
        return Text(s.Replace(find, with, flags, start));
    };
    auto erased = [](const char* text, int index, int count) {
        TSharedString s(text);
        s.Erase(index, count);
        return Text(s);
    };
    // Backwards without replace-all changes only the last hit; "aaa" with aa to x backwards gives
    // "ax", since the next hit would overlap the first.
    struct Case {
        const char* what;
        std::string got;
        std::string want;
    } const cases[] = {
        {"Replace all backslashes", replaced("C:\\A\\B", "\\", "", TSharedString::kReplaceAll), "C:AB"},
        {"Replace missing text", replaced("C:\\A\\B", "/", "x", TSharedString::kReplaceAll), "C:\\A\\B"},
        {"Replace first", replaced("abab", "b", "XY", 0), "aXYab"},
        {"Replace all, growing", replaced("abab", "b", "XYZ", TSharedString::kReplaceAll), "aXYZaXYZ"},
        {"Replace all does not rescan the replacement", replaced("aa", "a", "aa", TSharedString::kReplaceAll),
         "aaaa"},
        {"Replace from start", replaced("abab", "a", "-", TSharedString::kReplaceAll, 1), "ab-b"},
        {"Replace ignoring case", replaced("aBc", "b", "x", TSharedString::kIgnoreCase), "axc"},
        {"Replace last", replaced("abab", "ab", "x", TSharedString::kBackwards), "abx"},
        {"Replace all backwards", replaced("aaa", "aa", "x", TSharedString::kReplaceAll | TSharedString::kBackwards),
         "ax"},
        {"Substring (1, -1)", Text(TSharedString("abc").Substring(1, -1)), "bc"},
        {"Substring (5, 2)", Text(TSharedString("abc").Substring(5, 2)), ""},
        {"Substring (0, 0)", Text(TSharedString("abc").Substring(0, 0)), ""},
        {"Substring (1, 1)", Text(TSharedString("abc").Substring(1, 1)), "b"},
        {"Erase (1, -1)", erased("abc", 1, -1), "a"},
        {"Erase (1, 1)", erased("abc", 1, 1), "ac"},
        {"Erase (0, 3)", erased("abc", 0, 3), ""},
        {"a + b", Text(TSharedString("ab") + TSharedString("cd")), "abcd"},
        {"a + char", Text(TSharedString("ab") + 'c'), "abc"},
        {"null + null", Text(TSharedString() + TSharedString()), ""},
        {"bytes with a zero inside", Text(TSharedString("ab\0cd", 5)), "ab"},
        {"Format", Text(TSharedString::Format("%d-%s-%.1f", 7, "x", 2.5)), "7-x-2.5"},
        {"Format with a zero char ends early", Text(TSharedString::Format("ab%cde", 0)), "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(SharedStringTest, CapacityRulesTable) {
    // Starts from a null string, applies the change, checks that length and capacity agree and
    // returns the capacity.
    auto with = [](auto change) {
        TSharedString s;
        change(s);
        ExpectConsistent(s);
        return s.Capacity();
    };
    const std::string fifteen(15, 'x');
    const std::string forty(40, 'y');
    // Sources give different sizes: C text gets exactly length + 1, a byte count gets count + 1
    // but at least 16, and a null C pointer gives an empty text in a block of 16.
    struct Case {
        const char* what;
        int got;
        int want;
    } const cases[] = {
        {"C text: length + 1", TSharedString("abc").Capacity(), 4},
        {"empty C text", TSharedString("").Capacity(), 1},
        {"null C pointer", TSharedString(static_cast<const char*>(nullptr)).Capacity(), 16},
        {"bytes: at least 16", TSharedString("abc", 3).Capacity(), 16},
        {"bytes: count + 1", TSharedString(forty.c_str(), 40).Capacity(), 41},
        {"concatenation", (TSharedString("abc") + TSharedString("def")).Capacity(), 16},
        {"long concatenation", (TSharedString(forty.c_str()) + TSharedString("ab")).Capacity(), 43},
        {"text + char", (TSharedString(fifteen.c_str()) + 'z').Capacity(), 17},
        {"Substring count", TSharedString(forty.c_str()).Substring(2, 20).Capacity(), 21},
        {"Substring to the end", TSharedString(forty.c_str()).Substring(2).Capacity(), 40},
        {"Substring count past the end", TSharedString(forty.c_str()).Substring(30, 100).Capacity(), 16},
        {"Format", TSharedString::Format("%s", "abc").Capacity(), 4},
        {"Reserve on null", with([](TSharedString& s) { s.Reserve(8); }), 16},
        {"Reserve grows", with([](TSharedString& s) { s = "abc"; s.Reserve(100); }), 100},
        {"+= on null: exact, at least 16", with([](TSharedString& s) { s += "abc"; }), 16},
        {"+= empty on null", with([](TSharedString& s) { s += ""; }), 16},
        {"+= grows exactly", with([&](TSharedString& s) { s = forty.c_str(); s += "ab"; }), 43},
        {"+= within capacity", with([](TSharedString& s) { s.Reserve(50); s += "ab"; }), 50},
        {"WriteAt -1 at 16/15 doubles to 32",
         with([&](TSharedString& s) { s = TSharedString(fifteen.c_str(), 15); s.WriteAt(-1, "ab", 2, true); }), 32},
        {"WriteAt doubles until it fits",
         with([&](TSharedString& s) { s.Reserve(16); s.WriteAt(0, forty.c_str(), 40, true); }), 64},
        {"WriteAt on null: position + count + 1", with([&](TSharedString& s) { s.WriteAt(0, forty.c_str(), 40, true); }),
         41},
        {"WriteAt on null: at least 16", with([](TSharedString& s) { s.WriteAt(0, "ab", 2, true); }), 16},
        {"WriteAt doubling below 16 gives 16",
         with([](TSharedString& s) { s = "abc"; s.WriteAt(-1, "d", 1, true); }), 16},
        {"Replace grows exactly", with([&](TSharedString& s) { s = forty.c_str(); s.Replace("y", "zz"); }), 42},
        {"Replace shrinking keeps", with([&](TSharedString& s) { s = forty.c_str(); s.Replace("yy", "z"); }), 41},
        {"Erase keeps", with([&](TSharedString& s) { s = forty.c_str(); s.Erase(3); }), 41},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(SharedStringTest, CompareOrdersBytesUnsigned) {
    const TSharedString a("abc");
    const TSharedString b(a);
    struct Case {
        TSharedString left;
        TSharedString right;
        int want;
    } const cases[] = {
        {"abc", "abd", -1}, {"abd", "abc", 1},   {"ab", "abc", -1},    {"abc", "ab", 1},
        {"abc", "abc", 0},  {"", TSharedString(), 0}, {"\xE9", "z", 1}, {"z", "\x80", -1},
        {a, b, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left.Compare(c.right), c.want) << c.left.CStr() << " vs " << c.right.CStr();
        EXPECT_EQ(c.left == c.right, c.want == 0);
        EXPECT_EQ(c.left < c.right, c.want < 0);
    }
}

// --- sharing -------------------------------------------------------------------

TEST(SharedStringTest, CopiesShareUntilOneChanges) {
    TSharedString a("hello");
    TSharedString b = a;
    // The copy only adds a reference: both strings point at the same text.
    EXPECT_EQ(a.RefCount(), 2);
    EXPECT_EQ(a.CStr(), b.CStr());
    b += "x";
    EXPECT_EQ(Text(a), "hello");
    EXPECT_EQ(Text(b), "hellox");
    // After the change each string holds its own block, with one reference.
    EXPECT_EQ(a.RefCount(), 1);
    EXPECT_EQ(b.RefCount(), 1);

    // Every changing operation leaves the other sharers alone.
    using Change = void (*)(TSharedString&);
    const Change changes[] = {
        [](TSharedString& s) { s += 'x'; },
        [](TSharedString& s) { s.Append("yz", 2); },
        [](TSharedString& s) { s.WriteAt(1, "Q", 1, false); },
        [](TSharedString& s) { s.WriteAt(-1, "tail", 4, true); },
        [](TSharedString& s) { s.Erase(1, 2); },
        [](TSharedString& s) { s.Replace("L", "ll", TSharedString::kReplaceAll); },
        [](TSharedString& s) { s.ToLower(); },
        [](TSharedString& s) { s.Reserve(200); },
        [](TSharedString& s) { s.AssignFormat("%d", 5); },
        [](TSharedString& s) { s = "other"; },
    };
    // Each change gets a fresh original and copy; the original must keep its text and end up the
    // only owner of its block.
    for (const Change change : changes) {
        SCOPED_TRACE("change " + std::to_string(&change - changes));
        TSharedString original("HeLLo");
        TSharedString copy = original;
        change(copy);
        EXPECT_EQ(Text(original), "HeLLo");
        EXPECT_EQ(original.RefCount(), 1);
        ExpectConsistent(copy);
    }

    // Un-sharing makes a copy of capacity length + 1 before the change.
    TSharedString big(std::string(30, 'a').c_str());
    big.Reserve(100);
    TSharedString shared = big;
    shared.Erase(0, 1);
    // The un-shared copy gets its length + 1 = 31, not the shared block's 100, while the original
    // keeps 100.
    EXPECT_EQ(shared.Capacity(), 31);
    EXPECT_EQ(big.Capacity(), 100);
}

TEST(SharedStringTest, MovesLeaveTheSourceNull) {
    TSharedString a("text");
    TSharedString b(std::move(a));
    EXPECT_EQ(a.RefCount(), 0);  // NOLINT(bugprone-use-after-move): a moved-from string is null
    EXPECT_EQ(Text(b), "text");
    TSharedString c("other");
    c = std::move(b);
    EXPECT_EQ(b.RefCount(), 0);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(Text(c), "text");
    EXPECT_EQ(c.RefCount(), 1);

    TSharedString d = c;
    d = "new";  // the old block loses one reference
    EXPECT_EQ(c.RefCount(), 1);
    const TSharedString& alias = d;
    // Assigning a string to itself through a reference keeps its text.
    d = alias;
    EXPECT_EQ(Text(d), "new");
}

TEST(SharedStringTest, RandomOperationsMatchStdString) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomOps ops(seed);
        Model model;
        model.text = ops.Word(20);
        // The start text is built from a byte count, so capacity starts at max(length + 1, 16);
        // each seed stops at its first failure.
        model.capacity = std::max(static_cast<int>(model.text.size()) + 1, 16);
        TSharedString s(model.text.data(), static_cast<int>(model.text.size()));
        for (int step = 0; step < 300 && !::testing::Test::HasFailure(); ++step) ops.Step(s, model, true);
    }
}

TEST(SharedStringTest, RandomOperationsOnSharedCopiesStayIsolated) {
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomOps ops(seed);
        // Four slots start null. One step in four copies one slot into another, sharing a block,
        // and the rest change one slot; every slot is then compared, so a change that reaches a
        // sharer is caught.
        std::vector<TSharedString> strings(4);
        std::vector<Model> models(4);
        for (int step = 0; step < 300 && !::testing::Test::HasFailure(); ++step) {
            const int i = ops.Int(0, 3);
            if (ops.Int(0, 3) == 0) {
                const int j = ops.Int(0, 3);
                strings[static_cast<size_t>(j)] = strings[static_cast<size_t>(i)];
                models[static_cast<size_t>(j)] = models[static_cast<size_t>(i)];
            } else {
                ops.Step(strings[static_cast<size_t>(i)], models[static_cast<size_t>(i)], false);
            }
            for (size_t k = 0; k < strings.size(); ++k) EXPECT_EQ(Text(strings[k]), models[k].text) << "slot " << k;
        }
    }
}

// --- faults that must not come back --------------------------------------------

TEST(SharedStringTest, EraseOutOfRangeIsClampedOrIgnored) {
    struct Case {
        int index;
        int count;
        const char* want;
    } const cases[] = {
        {4, 10, "abcd"}, {0, 100, ""}, {-1, 2, "abcdef"}, {-5, -1, "abcdef"},
        {6, 1, "abcdef"}, {2, -2, "abcdef"}, {2, 0, "abcdef"},
    };
    for (const Case& c : cases) {
        TSharedString s("abcdef");
        s.Erase(c.index, c.count);
        EXPECT_EQ(Text(s), c.want) << "Erase(" << c.index << ", " << c.count << ")";
        ExpectConsistent(s);
    }
}

TEST(SharedStringTest, ReserveBelowTheCapacityNeverShrinks) {
    TSharedString s("a text longer than sixteen bytes");
    const int capacity = s.Capacity();
    s.Reserve(4);
    EXPECT_EQ(s.Capacity(), capacity);
    EXPECT_EQ(Text(s), "a text longer than sixteen bytes");
    TSharedString copy = s;
    // On the shared copy even Reserve(0) takes a block of its own with the same capacity, leaving
    // the original the only owner.
    copy.Reserve(0);
    EXPECT_EQ(copy.Capacity(), capacity);
    EXPECT_EQ(Text(copy), Text(s));
    EXPECT_EQ(s.RefCount(), 1);
    s.Reserve(-3);
    EXPECT_EQ(s.Capacity(), capacity);
}

TEST(SharedStringTest, WriteAtTheEndAlwaysTerminates) {
    TSharedString s("abc");
    // Writing at or past the end ends the text after the written bytes, whatever the terminate
    // flag says.
    EXPECT_EQ(s.WriteAt(3, "de", 2, false), 5);
    EXPECT_EQ(Text(s), "abcde");
    EXPECT_EQ(s.WriteAt(4, "XYZ", 3, false), 7);  // over the old end
    EXPECT_EQ(Text(s), "abcdXYZ");
    EXPECT_EQ(s.WriteAt(1, "-", 1, false), 2);     // inside: the rest stays
    EXPECT_EQ(Text(s), "a-cdXYZ");
    EXPECT_EQ(s.WriteAt(1, "+", 1, true), 2);      // inside, terminated: cut after the bytes
    EXPECT_EQ(Text(s), "a+");

    TSharedString none;
    EXPECT_EQ(none.WriteAt(0, "abc", 3, false), 3);
    EXPECT_EQ(Text(none), "abc");

    // Past the end: the gap is zeros, so the text keeps its old end.
    TSharedString gap("abc");
    // Writing at 10 into "abc" returns 12 and grows the block to 16; bytes 3 to 9 are zero, so the
    // text still reads "abc", and += then appends at index 3.
    EXPECT_EQ(gap.WriteAt(10, "zz", 2, false), 12);
    EXPECT_EQ(Text(gap), "abc");
    EXPECT_EQ(gap.Capacity(), 16);
    gap += "d";
    EXPECT_EQ(Text(gap), "abcd");

    // Built piece by piece without terminating, as a text builder does.
    TSharedString built;
    int position = 0;
    // Each write starts where the last one ended: 11 bytes on null gives 16, and doubling reaches
    // 1024 for 1000 bytes plus the terminator.
    for (int i = 0; i < 100; ++i) position = built.WriteAt(position, "0123456789", 10, false);
    EXPECT_EQ(built.Length(), 1000);
    EXPECT_EQ(built.Capacity(), 1024);
    EXPECT_EQ(Text(built.Substring(990)), "0123456789");

    TSharedString keep("abc");
    EXPECT_EQ(keep.WriteAt(-2, "x", 1, true), -1);  // other negative positions change nothing
    EXPECT_EQ(Text(keep), "abc");
}

TEST(SharedStringTest, ReplaceWithAnEmptyFindChangesNothing) {
    TSharedString s("abc");
    // An empty or null find never matches, so nothing is put between characters.
    s.Replace("", "x", TSharedString::kReplaceAll);
    EXPECT_EQ(Text(s), "abc");
    s.Replace(TSharedString(), "x", TSharedString::kReplaceAll | TSharedString::kBackwards);
    EXPECT_EQ(Text(s), "abc");
}

TEST(SharedStringTest, SourcesInsideTheOwnBlockAreSafe) {
    TSharedString s("abcdefghijklmnopqrstuvwxyz");  // capacity exactly 27: any append moves the block
    s += s;
    EXPECT_EQ(Text(s), "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");

    TSharedString t("abcdefghijklmnopqrstuvwxyz");
    // The source points into the block that this append replaces, so its bytes must be read before
    // the old block is released.
    t.Append(t.CStr() + 20, 6);
    EXPECT_EQ(Text(t), "abcdefghijklmnopqrstuvwxyzuvwxyz");

    TSharedString w("0123456789abcdef");
    w.WriteAt(-1, w.CStr(), w.Length(), true);
    EXPECT_EQ(Text(w), "0123456789abcdef0123456789abcdef");
    // Source and target overlap inside the block, and the result is what memmove would give.
    w.WriteAt(2, w.CStr() + 1, 5, false);  // overlapping, no growth
    EXPECT_EQ(Text(w), "0112345789abcdef0123456789abcdef");

    TSharedString r("a-b");
    // The replacement is the string as it was before the change: "a-b" becomes "a" + "a-b" + "b".
    r.Replace("-", r, TSharedString::kReplaceAll);
    EXPECT_EQ(Text(r), "aa-bb");
    r.Replace(r, "x");
    EXPECT_EQ(Text(r), "x");

    TSharedString c("prefix:value");
    // Assigning a pointer into its own text keeps the suffix from that point.
    c = c.CStr() + 7;
    EXPECT_EQ(Text(c), "value");
}

TEST(SharedStringTest, NegativeIndexOrStartGivesNothing) {
    const TSharedString s("abcabc");
    EXPECT_EQ(s.CharAt(-1), 0);
    EXPECT_EQ(s.FindChar('a', 0, -1), -1);
    EXPECT_EQ(s.FindChar('a', TSharedString::kBackwards, -1), -1);
    EXPECT_EQ(s.Find("a", 0, -1), -1);
    EXPECT_EQ(s.Find("a", TSharedString::kBackwards, -2), -1);
    EXPECT_EQ(s.Substring(-1, 2).Length(), 0);
    EXPECT_EQ(s.Substring(1, -2).Length(), 0);
    EXPECT_EQ(s.FindFirstOf("a", -1), s.Length());     // "none", as for a start past the end
    EXPECT_EQ(s.FindFirstNotOf("a", -1), s.Length());
    TSharedString r("abcabc");
    r.Replace("a", "x", TSharedString::kReplaceAll, -1);
    EXPECT_EQ(Text(r), "abcabc");
}

TEST(SharedStringTest, FormatHandlesLongTexts) {
    const std::string big(5000, 'q');
    const TSharedString s = TSharedString::Format("%s|%d|%s", big.c_str(), 42, "end");
    EXPECT_EQ(Text(s), big + "|42|end");
    EXPECT_EQ(s.Length(), 5007);
    // Format allocates exactly length + 1.
    EXPECT_EQ(s.Capacity(), 5008);

    // Through a caller's argument list, both passes read the arguments.
    const TSharedString v = Formatted("%s%s%d", big.c_str(), "x", 7);
    EXPECT_EQ(Text(v), big + "x7");

    // The two formatting paths meet at 4096 bytes.
    for (int length : {4094, 4095, 4096, 4097}) {
        // %*d pads the number to the given width, so the length equals the width and the last
        // character is the digit.
        const TSharedString edge = Formatted("%*d", length, 1);
        EXPECT_EQ(edge.Length(), length);
        EXPECT_EQ(edge.Capacity(), length + 1);
        EXPECT_EQ(edge.CharAt(length - 1), '1');
    }

    TSharedString assigned("old");
    assigned.AssignFormat("%s/%s", big.c_str(), big.c_str());
    // 5000 + 1 + 5000 characters: AssignFormat replaces the old text completely.
    EXPECT_EQ(assigned.Length(), 10001);
}

// Only ASCII letters fold: bytes above 0x7F match only themselves, and '[', '`' and '{', which sit
// next to the letters, aren't folded either.
TEST(SharedStringTest, CaseChangesAreAsciiOnly) {
    TSharedString s("ABC xyz \xC0\xC9\xDE 123");
    s.ToLower();
    EXPECT_EQ(Text(s), "abc xyz \xC0\xC9\xDE 123");
    const TSharedString accents("\xC9t\xE9");
    EXPECT_EQ(accents.FindChar('\xE9', TSharedString::kIgnoreCase), 2);
    EXPECT_EQ(accents.FindChar('\xC9', TSharedString::kIgnoreCase), 0);
    EXPECT_EQ(accents.Find("\xE9T", TSharedString::kIgnoreCase), -1);
    EXPECT_EQ(accents.Find("\xC9T", TSharedString::kIgnoreCase), 0);
    EXPECT_EQ(TSharedString("[@]^_`{").Find("{", TSharedString::kIgnoreCase), 6);
    EXPECT_EQ(TSharedString("[@]^_`{").FindChar('`', TSharedString::kIgnoreCase), 5);
}

}  // namespace
