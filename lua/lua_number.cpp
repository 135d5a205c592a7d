#include "lua/lua_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace {

bool IsSpaceByte(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigitChar(int c) { return c >= '0' && c <= '9'; }

int HexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A decimal numeral split into its parts, read from any sequence of
// characters (bytes or wide units). Positions index the source.
struct DecimalParts {
    bool negative = false;
    size_t intStart = 0, intEnd = 0;     // integer digits
    size_t fracStart = 0, fracEnd = 0;   // fraction digits
    bool expNegative = false;
    size_t expStart = 0, expEnd = 0;     // exponent digits
    size_t end = 0;                      // first position after the numeral
};

// Converts the parts to the nearest double. The digits are copied into a
// normalised text without point ("digits" + "e" + exponent) so that the
// conversion is exact and independent of the locale.
template <typename Char>
lua_Number DecimalValue(const Char* s, const DecimalParts& p)
{
    // Exponent value, clamped: past +-100000 + digit count the result is
    // 0 or infinity whatever the digits are.
    size_t digitCount = (p.intEnd - p.intStart) + (p.fracEnd - p.fracStart);
    long long limit = 100000 + static_cast<long long>(digitCount);
    long long exp = 0;
    for (size_t i = p.expStart; i < p.expEnd; ++i) {
        exp = exp * 10 + (s[i] - '0');
        if (exp > limit) { exp = limit; break; }
    }
    if (p.expNegative) exp = -exp;
    exp -= static_cast<long long>(p.fracEnd - p.fracStart);

    // Skip leading zeros; keep at most 800 significant digits, which decide
    // the rounding of any double, and count the dropped ones in the exponent.
    char text[900];
    size_t n = 0;
    bool nonzeroSeen = false;
    bool droppedNonzero = false;
    auto take = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            char c = static_cast<char>(s[i]);
            if (!nonzeroSeen && c == '0') continue;
            nonzeroSeen = true;
            if (n < 800) {
                text[n++] = c;
            } else {
                ++exp;
                if (c != '0') droppedNonzero = true;
            }
        }
    };
    take(p.intStart, p.intEnd);
    take(p.fracStart, p.fracEnd);
    if (n == 0) return p.negative ? -0.0 : 0.0;
    if (droppedNonzero) {
        // A sticky digit keeps the rounding direction of the dropped tail.
        text[n++] = '1';
        --exp;
    }
    int len = static_cast<int>(n);
    text[len++] = 'e';
    auto res = std::to_chars(text + len, text + sizeof(text), exp);
    len = static_cast<int>(res.ptr - text);
    double value = 0;
    auto parsed = std::from_chars(text, text + len, value);
    if (parsed.ec == std::errc::result_out_of_range) {
        // The magnitude is 10^(exp + significant digits - 1).
        long long magnitude = exp + static_cast<long long>(n) - 1;
        value = magnitude > 0 ? HUGE_VAL : 0.0;
    }
    return p.negative ? -value : value;
}

} // namespace

int luaO_str2d(const char* s, lua_Number* result)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    size_t i = 0;
    while (IsSpaceByte(u[i])) ++i;
    DecimalParts p;
    if (u[i] == '-' || u[i] == '+') {
        p.negative = u[i] == '-';
        ++i;
    }
    p.intStart = i;
    while (IsDigitChar(u[i])) ++i;
    p.intEnd = i;
    p.fracStart = p.fracEnd = i;
    if (u[i] == '.') {
        ++i;
        p.fracStart = i;
        while (IsDigitChar(u[i])) ++i;
        p.fracEnd = i;
    }
    if (p.intEnd == p.intStart && p.fracEnd == p.fracStart) return 0;  // no digits: nothing used
    p.expStart = p.expEnd = i;
    if (u[i] == 'e' || u[i] == 'E' || u[i] == 'd' || u[i] == 'D') {
        size_t j = i + 1;
        bool neg = false;
        if (u[j] == '-' || u[j] == '+') {
            neg = u[j] == '-';
            ++j;
        }
        if (IsDigitChar(u[j])) {  // an exponent without digits is not part of the number
            p.expNegative = neg;
            p.expStart = j;
            while (IsDigitChar(u[j])) ++j;
            p.expEnd = j;
            i = j;
        }
    }
    while (IsSpaceByte(u[i])) ++i;
    if (u[i] != '\0') return 0;
    *result = DecimalValue(u, p);
    return 1;
}

int luaO_wstr2d(const lua_WChar* s, size_t count, lua_Number* result)
{
    size_t i = 0;
    auto at = [&](size_t k) -> int { return k < count ? s[k] : -1; };
    lua_Number value = 0;
    bool digits = false;
    if (at(0) == '0' && (at(1) == 'x' || at(1) == 'X')) {
        i = 2;
        lua_Number mant = 0;
        while (HexValue(at(i)) >= 0) {
            mant = mant * 16 + HexValue(at(i));
            digits = true;
            ++i;
        }
        if (at(i) == '.') {
            ++i;
            lua_Number scale = 1.0 / 16;
            while (HexValue(at(i)) >= 0) {
                mant += HexValue(at(i)) * scale;
                scale /= 16;
                digits = true;
                ++i;
            }
            if (at(i) == 'p' || at(i) == 'P') {
                ++i;
                bool neg = false;
                if (at(i) == '-' || at(i) == '+') {
                    neg = at(i) == '-';
                    ++i;
                }
                long exp = 0;
                while (IsDigitChar(at(i))) {
                    if (exp < 100000) exp = exp * 10 + (at(i) - '0');
                    ++i;
                }
                mant = std::ldexp(mant, neg ? -static_cast<int>(exp) : static_cast<int>(exp));
            }
        }
        value = mant;
    } else {
        DecimalParts p;
        if (at(0) == '-' || at(0) == '+') {
            p.negative = at(0) == '-';
            i = 1;
        }
        p.intStart = i;
        while (IsDigitChar(at(i))) ++i;
        p.intEnd = i;
        p.fracStart = p.fracEnd = i;
        if (at(i) == '.') {
            ++i;
            p.fracStart = i;
            while (IsDigitChar(at(i))) ++i;
            p.fracEnd = i;
        }
        p.expStart = p.expEnd = i;
        if (at(i) == 'e' || at(i) == 'E') {
            ++i;
            if (at(i) == '-' || at(i) == '+') {
                p.expNegative = at(i) == '-';
                ++i;
            }
            p.expStart = i;
            while (IsDigitChar(at(i))) ++i;  // an exponent without digits counts as 0
            p.expEnd = i;
        }
        digits = p.intEnd > p.intStart || p.fracEnd > p.fracStart;
        if (digits) value = DecimalValue(s, p);
    }
    if (!digits) return 0;
    while (i < count && s[i] < 256 && IsSpaceByte(s[i])) ++i;
    if (i != count) return 0;
    *result = value;
    return 1;
}

int luaO_number2str(lua_Number n, char* buf)
{
    // An integer of at most 14 digits prints as its digits under "%.14g"
    // (negative zero excepted: "-0").
    if (n > -1e14 && n < 1e14) {
        const auto whole = static_cast<int64_t>(n);
        if (static_cast<lua_Number>(whole) == n && (whole != 0 || !std::signbit(n))) {
            char digits[16];
            char* d = digits + sizeof digits;
            uint64_t magnitude = whole < 0 ? 0 - static_cast<uint64_t>(whole) : static_cast<uint64_t>(whole);
            do {
                *--d = static_cast<char>('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude != 0);
            char* out = buf;
            if (whole < 0)
                *out++ = '-';
            const size_t count = static_cast<size_t>(digits + sizeof digits - d);
            std::memcpy(out, d, count);
            out[count] = '\0';
            return static_cast<int>(out + count - buf);
        }
    }
    auto res = std::to_chars(buf, buf + LUAI_MAXNUMBER2STR - 1, n, std::chars_format::general, 14);
    *res.ptr = '\0';
    return static_cast<int>(res.ptr - buf);
}
