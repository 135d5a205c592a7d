// TSharedString: a reference-counted, copy-on-write byte string.
//
// Capacity() reports the capacity that the growth rules give (exact sizes for
// +=, Replace and new blocks, doubling for WriteAt). A private block that keeps
// growing is reallocated geometrically behind that figure, so building a text
// piece by piece costs amortised constant time per piece while every
// observable result stays the same.
#include "framework/shared_string.h"

#include <algorithm>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// A new private block of the given capacity holding `length` bytes and a zero.
TSharedString::Block* TSharedString::Block::Make(const char* bytes, int length, int capacity) {
    void* memory = std::malloc(sizeof(Block) + static_cast<size_t>(capacity));
    if (!memory) throw std::bad_alloc();
    Block* block = static_cast<Block*>(memory);
    block->text = reinterpret_cast<char*>(block + 1);
    block->refCount = 1;
    block->capacity = capacity;
    block->length = length;
    block->allocated = capacity;
    if (length > 0) std::memcpy(block->text, bytes, static_cast<size_t>(length));
    block->text[length] = '\0';
    return block;
}

// Gives a private block `allocated` bytes of text storage; the block may move.
TSharedString::Block* TSharedString::Block::Reallocate(Block* block, int allocated) {
    void* memory = std::realloc(block, sizeof(Block) + static_cast<size_t>(allocated));
    if (!memory) throw std::bad_alloc();
    block = static_cast<Block*>(memory);
    block->text = reinterpret_cast<char*>(block + 1);
    block->allocated = allocated;
    return block;
}

void TSharedString::Block::Release(Block* block) {
    if (block && --block->refCount == 0) Free(block);
}

void TSharedString::Block::Free(Block* block) { std::free(block); }

namespace {

constexpr int kMinCapacity = 16;
constexpr int kFormatBuffer = 4096;

// Sizes are int32 like the block's fields; anything larger is treated as an
// allocation failure.
int CheckedSize(int64_t size) {
    if (size > INT_MAX) throw std::bad_alloc();
    return static_cast<int>(size);
}

// Case folding is ASCII-only so that it does not depend on the C locale and
// never passes a negative char to the C library.
inline unsigned char UpperAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}
inline unsigned char LowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool EqualIgnoreCase(const char* a, const char* b, int count) {
    for (int i = 0; i < count; ++i) {
        if (UpperAscii(static_cast<unsigned char>(a[i])) != UpperAscii(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Whether `bytes` points into the block's storage (a writer that may move the
// block must copy such bytes first).
bool PointsInto(const char* bytes, const char* storage, int size) {
    const auto p = reinterpret_cast<uintptr_t>(bytes);
    const auto begin = reinterpret_cast<uintptr_t>(storage);
    return p >= begin && p < begin + static_cast<uintptr_t>(size);
}

}  // namespace

// --- construction and assignment ---------------------------------------------

TSharedString TSharedString::Adopt(Block* block) {
    TSharedString s;
    s.m_block = block;
    return s;
}

TSharedString::TSharedString(const char* text) {
    if (!text) {
        m_block = Block::Make(kEmptyText, 0, kMinCapacity);
        return;
    }
    const int length = CheckedSize(static_cast<int64_t>(std::strlen(text)));
    m_block = Block::Make(text, length, CheckedSize(int64_t{length} + 1));
}

TSharedString::TSharedString(const char* bytes, int count) {
    const int n = (bytes && count > 0) ? static_cast<int>(strnlen(bytes, static_cast<size_t>(count))) : 0;
    const int capacity = std::max(CheckedSize(int64_t{std::max(count, 0)} + 1), kMinCapacity);
    m_block = Block::Make(bytes, n, capacity);
}

TSharedString& TSharedString::operator=(const TSharedString& other) {
    if (other.m_block != m_block) {
        if (other.m_block) ++other.m_block->refCount;
        Block::Release(m_block);
        m_block = other.m_block;
    }
    return *this;
}

TSharedString& TSharedString::operator=(TSharedString&& other) noexcept {
    if (this != &other) {
        Block::Release(m_block);
        m_block = other.m_block;
        other.m_block = nullptr;
    }
    return *this;
}

TSharedString& TSharedString::operator=(const char* text) {
    // The new block is made before the old one goes: `text` may lie inside it.
    TSharedString copy(text);
    std::swap(m_block, copy.m_block);
    return *this;
}

// --- reading -----------------------------------------------------------------

// atoi's reading (blanks, a sign, digits), but a value out of range saturates
// instead of being undefined.
int TextToIntSaturating(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > 2147483648LL) {
            value = 2147483648LL;
            break;
        }
    }
    if (negative) return static_cast<int>(-value);
    return value > 2147483647LL ? 2147483647 : static_cast<int>(value);
}

int TSharedString::ToInt() const { return m_block ? TextToIntSaturating(m_block->text) : 0; }

float TSharedString::ToFloat() const {
    if (!m_block) return 0.0f;
    const double value = std::atof(m_block->text);
    // Out-of-range values become infinities rather than an undefined conversion.
    if (value > FLT_MAX) return HUGE_VALF;
    if (value < -FLT_MAX) return -HUGE_VALF;
    return static_cast<float>(value);
}

int TSharedString::Compare(const TSharedString& other) const {
    if (m_block == other.m_block) return 0;
    const int a = Length();
    const int b = other.Length();
    const int common = std::min(a, b);
    const int result = common > 0 ? std::memcmp(CStr(), other.CStr(), static_cast<size_t>(common)) : 0;
    if (result != 0) return result < 0 ? -1 : 1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

int TSharedString::Capacity() const { return m_block ? m_block->capacity : 0; }

int TSharedString::RefCount() const { return m_block ? m_block->refCount : 0; }

// --- searching ---------------------------------------------------------------

int TSharedString::FindChar(char c, int flags, int start) const {
    const int length = Length();
    if (start < 0 || start >= length) return -1;
    const char* text = m_block->text;
    if (flags & kIgnoreCase) {
        const unsigned char want = UpperAscii(static_cast<unsigned char>(c));
        if (flags & kBackwards) {
            for (int i = length - 1 - start; i >= 0; --i) {
                if (UpperAscii(static_cast<unsigned char>(text[i])) == want) return i;
            }
        } else {
            for (int i = start; i < length; ++i) {
                if (UpperAscii(static_cast<unsigned char>(text[i])) == want) return i;
            }
        }
        return -1;
    }
    if (flags & kBackwards) {
        const void* hit = memrchr(text, static_cast<unsigned char>(c), static_cast<size_t>(length - start));
        return hit ? static_cast<int>(static_cast<const char*>(hit) - text) : -1;
    }
    const void* hit = std::memchr(text + start, static_cast<unsigned char>(c), static_cast<size_t>(length - start));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - text) : -1;
}

int TSharedString::Find(const TSharedString& needle, int flags, int start) const {
    const int length = Length();
    if (start < 0 || start >= length) return -1;
    const int count = needle.Length();
    const int last = length - count;  // the last position where a match may begin
    const char* text = m_block->text;
    const char* want = needle.CStr();
    const bool ignoreCase = (flags & kIgnoreCase) != 0;
    auto matches = [&](int position) {
        return ignoreCase ? EqualIgnoreCase(text + position, want, count)
                          : std::memcmp(text + position, want, static_cast<size_t>(count)) == 0;
    };
    if (flags & kBackwards) {
        for (int position = last - start; position >= 0; --position) {
            if (matches(position)) return position;
        }
        return -1;
    }
    if (start > last) return -1;
    if (!ignoreCase && count > 0) {
        const void* hit = memmem(text + start, static_cast<size_t>(length - start), want, static_cast<size_t>(count));
        return hit ? static_cast<int>(static_cast<const char*>(hit) - text) : -1;
    }
    for (int position = start; position <= last; ++position) {
        if (matches(position)) return position;
    }
    return -1;
}

int TSharedString::FindFirstOf(const TSharedString& set, int start) const {
    const int length = Length();
    if (start < 0 || start >= length) return length;
    return start + static_cast<int>(std::strcspn(m_block->text + start, set.CStr()));
}

int TSharedString::FindFirstNotOf(const TSharedString& set, int start) const {
    const int length = Length();
    if (start < 0 || start >= length) return length;
    return start + static_cast<int>(std::strspn(m_block->text + start, set.CStr()));
}

// --- building new strings ----------------------------------------------------

TSharedString operator+(const TSharedString& a, const TSharedString& b) {
    const int lengthA = a.Length();
    const int lengthB = b.Length();
    const int capacity = std::max(CheckedSize(int64_t{lengthA} + lengthB + 1), kMinCapacity);
    TSharedString::Block* block = TSharedString::Block::Make(a.CStr(), lengthA, capacity);
    if (lengthB > 0) std::memcpy(block->text + lengthA, b.CStr(), static_cast<size_t>(lengthB));
    block->length = lengthA + lengthB;
    block->text[block->length] = '\0';
    return TSharedString::Adopt(block);
}

TSharedString operator+(const TSharedString& a, char c) {
    const int length = a.Length();
    const int capacity = std::max(CheckedSize(int64_t{length} + 2), kMinCapacity);
    TSharedString::Block* block = TSharedString::Block::Make(a.CStr(), length, capacity);
    if (c != '\0') {
        block->text[length] = c;
        block->text[length + 1] = '\0';
        block->length = length + 1;
    }
    return TSharedString::Adopt(block);
}

TSharedString TSharedString::Substring(int start, int count) const {
    const int length = Length();
    if (start < 0 || start >= length || count == 0 || count < -1) return TSharedString();
    const int available = length - start;
    int n;
    int capacity;
    if (count == -1 || count > available) {
        // To the end. A count beyond the end is sized by the text that is
        // there, not by the count, so a huge count cannot overflow the size.
        n = available;
        capacity = available + 2;
    } else {
        n = count;
        capacity = count + 1;
    }
    return Adopt(Block::Make(m_block->text + start, n, std::max(capacity, kMinCapacity)));
}

TSharedString TSharedString::FormatV(const char* format, va_list args) {
    if (!format) return TSharedString();
    char buffer[kFormatBuffer];
    // Each pass gets its own copy of the argument list: a list that has been
    // read once cannot be read again.
    va_list pass;
    va_copy(pass, args);
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, pass);
    va_end(pass);
    if (needed < 0) return TSharedString();
    if (needed < kFormatBuffer) {
        const int length = static_cast<int>(std::strlen(buffer));  // a %c of 0 ends the text early
        return Adopt(Block::Make(buffer, length, length + 1));
    }
    TSharedString result;
    result.Reserve(CheckedSize(int64_t{needed} + 1));
    va_copy(pass, args);
    std::vsnprintf(result.m_block->text, static_cast<size_t>(needed) + 1, format, pass);
    va_end(pass);
    result.m_block->length = static_cast<int>(std::strlen(result.m_block->text));
    return result;
}

TSharedString TSharedString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    TSharedString result = FormatV(format, args);
    va_end(args);
    return result;
}

// --- changing the string -----------------------------------------------------

// Replaces a shared block by a private copy of its text (capacity length + 1).
void TSharedString::MakePrivate() {
    if (m_block && m_block->refCount > 1) {
        Block* copy = Block::Make(m_block->text, m_block->length, m_block->length + 1);
        Block::Release(m_block);
        m_block = copy;
    }
}

void TSharedString::AssignFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    TSharedString result = FormatV(format, args);
    va_end(args);
    *this = std::move(result);
}

void TSharedString::Reserve(int size) {
    if (!m_block) {
        m_block = Block::Make(kEmptyText, 0, std::max(size, kMinCapacity));
        return;
    }
    // Never below the current capacity: the text always fits.
    const int capacity = std::max({size, kMinCapacity, m_block->capacity});
    if (m_block->refCount > 1) {
        Block* copy = Block::Make(m_block->text, m_block->length, capacity);
        Block::Release(m_block);
        m_block = copy;
        return;
    }
    if (capacity > m_block->allocated) {
        // A private block that grows again gets at least twice its storage.
        const int64_t doubled = std::min<int64_t>(int64_t{m_block->allocated} * 2, INT_MAX);
        m_block = Block::Reallocate(m_block, static_cast<int>(std::max<int64_t>(capacity, doubled)));
    }
    m_block->capacity = capacity;
}

void TSharedString::AppendBytes(const char* bytes, int count) {
    const int length = Length();
    const int needed = CheckedSize(int64_t{length} + count + 1);
    if (m_block) {
        if (count == 0) return;
        std::string copy;
        if (PointsInto(bytes, m_block->text, m_block->allocated)) {
            copy.assign(bytes, static_cast<size_t>(count));  // the block may move below
            bytes = copy.data();
        }
        MakePrivate();
        if (m_block->capacity < needed) Reserve(needed);
        std::memcpy(m_block->text + length, bytes, static_cast<size_t>(count));
    } else {
        Reserve(needed);
        if (count > 0) std::memcpy(m_block->text, bytes, static_cast<size_t>(count));
    }
    m_block->length = length + count;
    m_block->text[m_block->length] = '\0';
}

TSharedString& TSharedString::operator+=(const TSharedString& other) {
    AppendBytes(other.CStr(), other.Length());
    return *this;
}

TSharedString& TSharedString::operator+=(char c) {
    // Fast path: a private block whose storage has room. The capacity follows
    // the exact growth of +=.
    Block* block = m_block;
    if (c != '\0' && block && block->refCount == 1 && int64_t{block->length} + 2 <= block->allocated) {
        block->text[block->length] = c;
        block->text[++block->length] = '\0';
        if (block->capacity <= block->length) block->capacity = std::max(block->length + 1, kMinCapacity);
        return *this;
    }
    Append(&c, 1);
    return *this;
}

void TSharedString::Append(const char* bytes, int count) {
    // As appending a string made from the bytes: a zero byte ends them.
    const int n = (bytes && count > 0) ? static_cast<int>(strnlen(bytes, static_cast<size_t>(count))) : 0;
    AppendBytes(bytes, n);
}

int TSharedString::WriteAt(int position, const char* bytes, int count, bool terminate) {
    if (!bytes || count < 0) count = 0;
    const int length = Length();
    if (position == -1) position = length;
    if (position < 0) return -1;
    const int end = CheckedSize(int64_t{position} + count);
    const int needed = CheckedSize(int64_t{end} + 1);
    std::string copy;
    if (m_block && count > 0 && PointsInto(bytes, m_block->text, m_block->allocated)) {
        copy.assign(bytes, static_cast<size_t>(count));  // the block may move below
        bytes = copy.data();
    }
    if (!m_block) {
        Reserve(needed);
    } else {
        MakePrivate();
        if (needed > m_block->capacity) {
            int64_t capacity = m_block->capacity;
            while (capacity < needed) capacity *= 2;
            Reserve(static_cast<int>(std::min<int64_t>(capacity, INT_MAX)));
        }
    }
    char* text = m_block->text;
    // Bytes between the end of the text and the position are zeros, so the
    // text still ends where it did.
    if (position > length) std::memset(text + length, 0, static_cast<size_t>(position - length));
    if (count > 0) std::memmove(text + position, bytes, static_cast<size_t>(count));
    // A write that reaches the end always leaves the text terminated.
    const bool reachesEnd = end >= length;
    if (terminate || reachesEnd) text[end] = '\0';
    if (position <= length) {
        const void* zero = count > 0 ? std::memchr(bytes, 0, static_cast<size_t>(count)) : nullptr;
        if (zero) {
            m_block->length = position + static_cast<int>(static_cast<const char*>(zero) - bytes);
        } else if (terminate || reachesEnd) {
            m_block->length = end;
        }
    }
    return end;
}

void TSharedString::Erase(int index, int count) {
    const int length = Length();
    if (index < 0 || index >= length) return;
    const int available = length - index;
    if (count == -1 || count > available) {
        count = available;
    } else if (count <= 0) {
        return;
    }
    MakePrivate();
    char* text = m_block->text;
    if (count == available) {
        text[index] = '\0';
    } else {
        std::memmove(text + index, text + index + count, static_cast<size_t>(available - count) + 1);
    }
    m_block->length = length - count;
}

void TSharedString::ReplaceAt(int position, int findLength, const char* bytes, int count) {
    const int length = Length();
    MakePrivate();
    if (count > findLength) {
        const int needed = CheckedSize(int64_t{length} + (count - findLength) + 1);
        if (m_block->capacity < needed) Reserve(needed);
    }
    char* text = m_block->text;
    std::memmove(text + position + count, text + position + findLength,
                 static_cast<size_t>(length - position - findLength) + 1);
    if (count > 0) std::memcpy(text + position, bytes, static_cast<size_t>(count));
    m_block->length = length + count - findLength;
}

TSharedString& TSharedString::Replace(const TSharedString& find, const TSharedString& replacement, int flags,
                                      int start) {
    // Own references: either argument may be this very string, and the
    // replacement's text must stay as it was while this one changes.
    const TSharedString pattern(find);
    const TSharedString with(replacement);
    const int findLength = pattern.Length();
    if (findLength == 0) return *this;  // an empty text matches everywhere: nothing sensible to replace
    const int count = with.Length();
    const int searchFlags = flags & (kIgnoreCase | kBackwards);
    int position = Find(pattern, searchFlags, start);
    while (position >= 0) {
        ReplaceAt(position, findLength, with.CStr(), count);
        if (!(flags & kReplaceAll)) break;
        if (flags & kBackwards) {
            // Go on before this match: the next match must end where it began.
            if (position < findLength) break;
            position = Find(pattern, searchFlags, Length() - position);
        } else {
            position = Find(pattern, searchFlags, position + count);
        }
    }
    return *this;
}

void TSharedString::ToLower() {
    const int length = Length();
    int i = 0;
    while (i < length && !(m_block->text[i] >= 'A' && m_block->text[i] <= 'Z')) ++i;
    if (i == length) return;  // nothing to change: no private copy needed
    MakePrivate();
    char* text = m_block->text;
    for (; i < length; ++i) text[i] = static_cast<char>(LowerAscii(static_cast<unsigned char>(text[i])));
}
