#include "tutor/safe_format.h"

#include <algorithm>
#include <cstring>

#include "framework/log.h"

namespace {

// The conversion letter of a "%" at `i`, or the reason the pattern is
// refused; "%%" gives '%'.
struct Conversion {
    char letter = 0;
    std::string fault;
};

Conversion ReadConversion(const char* text, int length, int i)
{
    if (i + 1 >= length)
        return {0, "it ends with a lone '%'"};
    const char c = text[i + 1];
    if (c == '%' || c == 'd' || c == 's')
        return {c, std::string()};
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F)
        return {0, std::string("'%") + c + "' at byte " + std::to_string(i) + " is not a plain %d or %s"};
    return {0, "'%' at byte " + std::to_string(i) + " is followed by byte " + std::to_string(byte)};
}

// Walks the pattern; calls `piece(bytes, count)` for literal text and
// `value(k)` for the k-th conversion. Returns the fault, empty when none.
template <typename Literal, typename Value>
std::string Walk(const TSharedString& pattern, const char* declared, Literal literal, Value value)
{
    const char* text = pattern.CStr();
    const int length = pattern.Length();
    const int expected = static_cast<int>(std::strlen(declared));
    int used = 0;
    int start = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] != '%')
            continue;
        const Conversion conversion = ReadConversion(text, length, i);
        if (!conversion.fault.empty())
            return conversion.fault;
        literal(text + start, i - start);
        if (conversion.letter == '%') {
            literal("%", 1);
        } else {
            if (used >= expected)
                return "it holds more conversions than the " + std::to_string(expected) + " declared (\"" + declared +
                       "\")";
            if (declared[used] != conversion.letter)
                return std::string("conversion ") + std::to_string(used + 1) + " is %" + conversion.letter +
                       " where %" + declared[used] + " is declared";
            value(used++);
        }
        start = i + 2;
        ++i;
    }
    if (used < expected)
        return "it holds " + std::to_string(used) + " conversions where " + std::to_string(expected) +
               " are declared (\"" + declared + "\")";
    literal(text + start, length - start);
    return std::string();
}

}  // namespace

std::string CheckSafePattern(const TSharedString& pattern, const char* declared)
{
    return Walk(
        pattern, declared, [](const char*, int) {}, [](int) {});
}

bool SafeFormat(const TSharedString& pattern, const char* declared, std::initializer_list<SafeFormatArg> args,
                TSharedString& result, const char* caller)
{
    result = TSharedString();
    const size_t count = std::strlen(declared);
    bool argsFit = args.size() == count;
    for (size_t k = 0; argsFit && k < count; ++k)
        argsFit = (declared[k] == 's' || declared[k] == 'd') && (args.begin()[k].IsText() == (declared[k] == 's'));
    if (!argsFit) {
        LogPrintf("%s: the values given do not match the declared conversions \"%s\"", caller, declared);
        return false;
    }

    std::string out;
    const auto append = [&out](const char* bytes, int n) {
        const size_t room = static_cast<size_t>(kSafeFormatMaxPiece) -
                            std::min(out.size(), size_t(kSafeFormatMaxPiece));
        out.append(bytes, std::min(room, static_cast<size_t>(std::max(n, 0))));
    };
    const auto value = [&](int k) {
        const SafeFormatArg& arg = args.begin()[k];
        if (arg.IsText()) {
            append(arg.Text().CStr(), arg.Text().Length());
        } else {
            const std::string digits = std::to_string(arg.Value());
            append(digits.data(), static_cast<int>(digits.size()));
        }
    };
    const std::string fault = Walk(pattern, declared, append, value);
    if (!fault.empty()) {
        LogPrintf("%s: the pattern \"%.80s\" is refused: %s", caller, pattern.CStr(), fault.c_str());
        return false;
    }
    result = TSharedString(out.data(), static_cast<int>(out.size()));
    return true;
}

TSharedString SafeFormat(const TSharedString& pattern, const char* declared, std::initializer_list<SafeFormatArg> args,
                         const char* caller)
{
    TSharedString result;
    SafeFormat(pattern, declared, args, result, caller);
    return result;
}
