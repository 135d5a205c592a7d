/*
 * Formats patterns limited to "%%", "%d" and "%s", with optional '-' and '0' flags and a width of
 * 1 to 99, against a string of declared conversion letters. Walk reads each conversion with
 * ReadConversion, checks it against the next declared letter and passes literal runs and values to
 * callbacks. CheckSafePattern's callbacks do nothing, so it only validates; SafeFormat first
 * matches the values to the declared letters, then collects the output.
 */
#include "tutor/safe_format.h"

#include <algorithm>
#include <cstring>

#include "framework/log.h"

namespace {

// A conversion at a "%": its letter ('%' for "%%"), its flags and width,
// and how many bytes it spans; or the reason the pattern is refused.
struct Conversion {
    char letter = 0;
    bool leftAlign = false;  // flag '-'
    bool zeroPad = false;    // flag '0' (numbers only, as printf pads)
    int width = 0;
    // Bytes from the '%' through the letter, 2 for "%%" and 5 for "%-05d"; Walk skips the pattern
    // by this.
    int length = 0;
    // Non-empty when the conversion is refused; letter and length then stay 0.
    std::string fault;
};

// `at` is where reading stopped; a printable byte is quoted with the span from the '%', so "%5x"
// at byte 0 gives "'%5x' at byte 0 is not a plain %d or %s".
std::string ByteFault(const char* text, int length, int at, int percent)
{
    if (at >= length)
        return "it ends with an unfinished conversion at byte " + std::to_string(percent);
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F)
        return "'" + std::string(text + percent, static_cast<size_t>(at - percent + 1)) + "' at byte " +
               std::to_string(percent) + " is not a plain %d or %s";
    return "'%' at byte " + std::to_string(percent) + " is followed by byte " + std::to_string(byte);
}

// "%%", or "%" then the flags '0' and '-' (each at most once), a width of
// one or two digits, and 'd' or 's'.
Conversion ReadConversion(const char* text, int length, int i)
{
    Conversion conversion;
    if (i + 1 >= length) {
        conversion.fault = "it ends with a lone '%'";
        return conversion;
    }
    if (text[i + 1] == '%') {
        conversion.letter = '%';
        conversion.length = 2;
        return conversion;
    }
    int at = i + 1;
    for (; at < length; ++at) {
        // Each flag may appear once: "%--d" stops at its second '-', which then fails as neither a
        // width digit nor d or s.
        bool& flag = text[at] == '-' ? conversion.leftAlign : conversion.zeroPad;
        if ((text[at] != '-' && text[at] != '0') || flag)
            break;
        flag = true;
    }
    const int digits = at;
    // The width: one or two digits, the first not a zero.
    while (at < length && at - digits < 2 && text[at] >= (at == digits ? '1' : '0') && text[at] <= '9')
        conversion.width = conversion.width * 10 + (text[at++] - '0');
    // A third digit ends the width, so "%123d" fails at the '3'; a width starting with '0' after
    // the zero flag, as in "%00d", fails the same way.
    if (at < length && (text[at] == 'd' || text[at] == 's')) {
        conversion.letter = text[at];
        conversion.length = at - i + 1;
        return conversion;
    }
    conversion.fault = ByteFault(text, length, at, i);
    return conversion;
}

// The text of one value as printf writes it under the conversion.
std::string Convert(const Conversion& conversion, const SafeFormatArg& arg)
{
    // Text is copied by its length, so it is not cut at a zero byte.
    std::string body = arg.IsText() ? std::string(arg.Text().CStr(), static_cast<size_t>(arg.Text().Length()))
                                    : std::to_string(arg.Value());
    const size_t width = static_cast<size_t>(conversion.width);
    if (body.size() >= width)
        return body;
    const size_t pad = width - body.size();
    if (conversion.leftAlign)
        return body + std::string(pad, ' ');
    // The '-' flag wins over '0', and '0' pads text with spaces; zeros go after a minus sign, so
    // -42 in width 5 gives "-0042".
    if (conversion.zeroPad && !arg.IsText()) {
        const size_t sign = body[0] == '-' ? 1 : 0;
        return body.insert(sign, pad, '0');
    }
    return std::string(pad, ' ') + body;
}

// Walks the pattern; calls `piece(bytes, count)` for literal text and
// `value(k, conversion)` for the k-th conversion. Returns the fault, empty
// when none.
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
        // Pieces passed before a later refusal stay with the callback; SafeFormat drops them by
        // not setting result.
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
            value(used++, conversion);
        }
        start = i + conversion.length;
        i += conversion.length - 1;
    }
    // Too few conversions show only once the whole pattern is read, before the trailing literal is
    // passed.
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
        pattern, declared, [](const char*, int) {}, [](int, const Conversion&) {});
}

bool SafeFormat(const TSharedString& pattern, const char* declared, std::initializer_list<SafeFormatArg> args,
                TSharedString& result, const char* caller)
{
    result = TSharedString();
    const size_t count = std::strlen(declared);
    // Values must match the declared letters one for one, a text for each 's' and a number for
    // each 'd'; any other declared letter refuses the call.
    bool argsFit = args.size() == count;
    for (size_t k = 0; argsFit && k < count; ++k)
        argsFit = (declared[k] == 's' || declared[k] == 'd') && (args.begin()[k].IsText() == (declared[k] == 's'));
    if (!argsFit) {
        LogPrintf("%s: the values given do not match the declared conversions \"%s\"", caller, declared);
        return false;
    }

    std::string out;
    const auto append = [&out](const char* bytes, int n) {
        // Once out holds kSafeFormatMaxPiece bytes, room is 0 and later pieces are dropped; a
        // piece that would pass the limit is cut to fit.
        const size_t room = static_cast<size_t>(kSafeFormatMaxPiece) -
                            std::min(out.size(), size_t(kSafeFormatMaxPiece));
        out.append(bytes, std::min(room, static_cast<size_t>(std::max(n, 0))));
    };
    const auto value = [&](int k, const Conversion& conversion) {
        const std::string piece = Convert(conversion, args.begin()[k]);
        append(piece.data(), static_cast<int>(piece.size()));
    };
    const std::string fault = Walk(pattern, declared, append, value);
    if (!fault.empty()) {
        LogPrintf("%s: the pattern \"%.80s\" is refused: %s", caller, pattern.CStr(), fault.c_str());
        return false;
    }
    result = TSharedString(out.data(), static_cast<int>(out.size()));
    return true;
}

// Returns an empty string on refusal, the same as a pattern that formats to nothing.
TSharedString SafeFormat(const TSharedString& pattern, const char* declared, std::initializer_list<SafeFormatArg> args,
                         const char* caller)
{
    TSharedString result;
    SafeFormat(pattern, declared, args, result, caller);
    return result;
}
