/*
 * Implements the Blowfish block cipher and wraps it in TCipher, which derives a nine-byte key from
 * a short text and enciphers whole buffers, optionally as base64 text. Encrypt pads data to a
 * multiple of eight with bytes holding the pad count and enciphers each 8-byte block on its own;
 * Decrypt reverses this and reads the count from the last byte. Both follow a two-call protocol:
 * with no or too small an output they return the size needed, otherwise they write, set
 * m_lastLength and return 0. EncryptString and DecryptString run that protocol twice.
 */
#include "framework/cipher.h"

#include <array>
#include <cstring>
#include <vector>

#include "framework/blowfish_tables.h"

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Character code to 6-bit value. Characters outside the alphabet (and "=")
// read as 0; the table covers every byte so no character indexes outside it.
const std::array<uint8_t, 256> kBase64Values = [] {
    // Zero-filled first, so every character the loop does not set decodes as 0.
    std::array<uint8_t, 256> values{};
    for (int i = 0; i < 64; ++i) {
        values[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
    }
    return values;
}();

// The key text is brought to this many characters, and its last three are
// always this suffix. Both are fixed for good: every stored prefs and
// high-score file was enciphered under keys built with them.
constexpr int kKeyTextLength = 12;
constexpr char kKeyFiller = '7';
constexpr char kKeySuffix[] = "Tv5";
constexpr int kKeyBytes = 9;

uint32_t ReadBigEndian(const uint8_t* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

void WriteBigEndian(uint8_t* bytes, uint32_t value)
{
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// TBlowfish

TBlowfish::TBlowfish(const uint8_t* key, int length)
{
    std::memcpy(m_p, kBlowfishInitialP, sizeof(m_p));
    std::memcpy(m_s, kBlowfishInitialS, sizeof(m_s));
    if (key == nullptr || length <= 0) {
        return;
    }

    int position = 0;
    // The key is cycled over the 18 P words, four bytes each, wrapping at its end: with nine
    // bytes, P[0] takes bytes 0-3, P[1] bytes 4-7 and P[2] bytes 8, 0, 1, 2.
    for (uint32_t& word : m_p) {
        uint32_t keyWord = 0;
        for (int i = 0; i < 4; ++i) {
            keyWord = (keyWord << 8) | key[position];
            position = (position + 1) % length;
        }
        word ^= keyWord;
    }

    // Starting from a zero block, each encryption's output replaces the next two P entries and
    // then the S-box entries, 9 + 512 blocks in all; each step uses the tables as already changed,
    // so the order cannot be altered.
    uint32_t left = 0;
    uint32_t right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(left, right);
        m_p[i] = left;
        m_p[i + 1] = right;
    }
    for (auto& box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

uint32_t TBlowfish::F(uint32_t x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
}

void TBlowfish::EncryptBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left;
    uint32_t r = right;
    for (int i = 0; i < 16; i += 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i + 1];
        l ^= F(r);
    }
    // Undoes the last swap and applies the final two P words: left takes P[17], right P[16].
    left = r ^ m_p[17];
    right = l ^ m_p[16];
}

void TBlowfish::DecryptBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left;
    uint32_t r = right;
    // The same rounds with the P words taken in reverse, 17 down to 2, then P[0] and P[1], so this
    // undoes EncryptBlock.
    for (int i = 17; i > 1; i -= 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i - 1];
        l ^= F(r);
    }
    left = r ^ m_p[0];
    right = l ^ m_p[1];
}

void TBlowfish::EncryptBlock(uint8_t* block) const
{
    uint32_t left = ReadBigEndian(block);
    uint32_t right = ReadBigEndian(block + 4);
    EncryptBlock(left, right);
    WriteBigEndian(block, left);
    WriteBigEndian(block + 4, right);
}

void TBlowfish::DecryptBlock(uint8_t* block) const
{
    uint32_t left = ReadBigEndian(block);
    uint32_t right = ReadBigEndian(block + 4);
    DecryptBlock(left, right);
    WriteBigEndian(block, left);
    WriteBigEndian(block + 4, right);
}

// ---------------------------------------------------------------------------
// TCipher

TCipher::TCipher(const TSharedString& keyText)
{
    char text[kKeyTextLength];
    const int given = keyText.Length();
    for (int i = 0; i < kKeyTextLength; ++i) {
        // Only the first nine characters of the key text matter, since the suffix overwrites the
        // last three: "abc" becomes "abc" plus six fillers, then the suffix.
        text[i] = i < given ? keyText.CharAt(i) : kKeyFiller;
    }
    std::memcpy(text + kKeyTextLength - 3, kKeySuffix, 3);

    // Twelve characters of base64 make nine bytes. Every character counts
    // here, "=" and characters outside the alphabet as 0, so the key always
    // has its full length.
    uint8_t key[kKeyBytes];
    for (int group = 0; group < kKeyTextLength / 4; ++group) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            // Each group of four characters gives 24 bits, split into three bytes high to low.
            bits = (bits << 6) | kBase64Values[static_cast<uint8_t>(text[group * 4 + i])];
        }
        key[group * 3] = static_cast<uint8_t>(bits >> 16);
        key[group * 3 + 1] = static_cast<uint8_t>(bits >> 8);
        key[group * 3 + 2] = static_cast<uint8_t>(bits);
    }
    m_blowfish = std::make_unique<TBlowfish>(key, kKeyBytes);
}

TCipher::~TCipher() = default;

int TCipher::Encrypt(const void* data, int length, void* output, int capacity, bool base64)
{
    // Bad input is treated as empty, which still yields one full block of padding.
    if (length < 0 || (data == nullptr && length > 0)) {
        length = 0;
    }
    // The pad is 1 to 8 bytes: length 5 gives pad 3 and total 8, length 8 gives pad 8 and total
    // 16.
    const int pad = 8 - length % 8;
    const int total = length + pad;
    std::vector<uint8_t> buffer(static_cast<size_t>(total), static_cast<uint8_t>(pad));
    if (length > 0) {
        std::memcpy(buffer.data(), data, static_cast<size_t>(length));
    }
    for (int offset = 0; offset < total; offset += 8) {
        m_blowfish->EncryptBlock(buffer.data() + offset);
    }

    if (!base64) {
        // total is at least 8, so a nonzero return always means the caller must retry with that
        // capacity.
        if (output == nullptr || capacity < total) {
            return total;
        }
        std::memcpy(output, buffer.data(), static_cast<size_t>(total));
        m_lastLength = total;
        return 0;
    }

    // One extra byte for the terminating NUL: 16 enciphered bytes need 24 characters plus 1.
    const int needed = Base64EncodedSize(total) + 1;
    if (output == nullptr || capacity < needed) {
        return needed;
    }
    char* text = static_cast<char*>(output);
    const int written = Base64Encode(text, buffer.data(), total);
    text[written] = '\0';
    m_lastLength = needed;
    return 0;
}

int TCipher::Decrypt(const void* data, int length, void* output, int capacity, bool base64)
{
    if (length < 0 || data == nullptr) {
        length = 0;
    }

    std::vector<uint8_t> buffer;
    if (base64) {
        // An upper bound; Base64Decode returns the bytes actually produced, which replaces length.
        buffer.resize(static_cast<size_t>(Base64DecodedSize(length)));
        length = Base64Decode(buffer.data(), static_cast<const char*>(data), length);
    } else {
        const auto* bytes = static_cast<const uint8_t*>(data);
        buffer.assign(bytes, bytes + length);
    }

    // Whole blocks, the last one zero-filled when the data ends inside it.
    buffer.resize(static_cast<size_t>((length + 7) / 8 * 8), 0);
    for (size_t offset = 0; offset < buffer.size(); offset += 8) {
        m_blowfish->DecryptBlock(buffer.data() + offset);
    }

    // The last byte within the data is the pad count; nothing to decipher
    // means no pad byte to read and an empty result.
    int plain = 0;
    if (length > 0) {
        // For 16 deciphered bytes ending in 3, the plain length is 13.
        plain = length - buffer[static_cast<size_t>(length) - 1];
        if (plain < 0) {
            plain = 0;
        }
    }

    if (plain > 0 && (output == nullptr || capacity < plain)) {
        return plain;
    }
    if (plain > 0) {
        std::memcpy(output, buffer.data(), static_cast<size_t>(plain));
    }
    m_lastLength = plain;
    return 0;
}

TSharedString TCipher::EncryptString(const TSharedString& text)
{
    // The first call only sizes; needed counts the NUL, which the returned string leaves out.
    const int needed = Encrypt(text.CStr(), text.Length(), nullptr, 0, true);
    std::vector<char> output(static_cast<size_t>(needed));
    if (Encrypt(text.CStr(), text.Length(), output.data(), needed, true) != 0) {
        return TSharedString();
    }
    return TSharedString(output.data(), needed - 1);
}

TSharedString TCipher::DecryptString(const TSharedString& base64Text)
{
    const int needed = Decrypt(base64Text.CStr(), base64Text.Length(), nullptr, 0, true);
    // Zero here means the plain text is empty, so no second pass is made.
    if (needed == 0) {
        return TSharedString();
    }
    std::vector<char> output(static_cast<size_t>(needed));
    if (Decrypt(base64Text.CStr(), base64Text.Length(), output.data(), needed, true) != 0) {
        return TSharedString();
    }
    // The result ends at the first zero byte, so plain text containing one is cut there.
    const void* zero = std::memchr(output.data(), 0, output.size());
    const int count = zero ? static_cast<int>(static_cast<const char*>(zero) - output.data()) : needed;
    return TSharedString(output.data(), count);
}

// ---------------------------------------------------------------------------
// Base64

int Base64EncodedSize(int length)
{
    // Rounded up to whole groups of four: 16 bytes give 24 characters, 1 byte gives 4.
    return length <= 0 ? 0 : (length + 2) / 3 * 4;
}

int Base64DecodedSize(int length)
{
    // An upper bound that ignores "=" padding: 24 characters give 18, though 4 characters ending
    // in "==" decode to one byte.
    return length <= 0 ? 0 : (length + 3) / 4 * 3;
}

int Base64Encode(char* output, const uint8_t* data, int length)
{
    int written = 0;
    for (int i = 0; i < length; i += 3) {
        // The last group may hold one or two bytes; "=" fills the characters they do not reach.
        const int count = length - i < 3 ? length - i : 3;
        uint32_t bits = uint32_t{data[i]} << 16;
        if (count > 1) {
            bits |= uint32_t{data[i + 1]} << 8;
        }
        if (count > 2) {
            bits |= data[i + 2];
        }
        output[written++] = kBase64Alphabet[(bits >> 18) & 63];
        output[written++] = kBase64Alphabet[(bits >> 12) & 63];
        output[written++] = count > 1 ? kBase64Alphabet[(bits >> 6) & 63] : '=';
        output[written++] = count > 2 ? kBase64Alphabet[bits & 63] : '=';
    }
    return written;
}

int Base64Decode(uint8_t* output, const char* text, int length)
{
    int written = 0;
    for (int i = 0; i < length; i += 4) {
        // A group ends at its first "=" or at the end of the text.
        int present = 0;
        uint32_t bits = 0;
        bool ended = false;
        for (int k = 0; k < 4; ++k) {
            const int at = i + k;
            if (at >= length || text[at] == '=') {
                ended = true;
            }
            bits <<= 6;
            if (!ended) {
                bits |= kBase64Values[static_cast<uint8_t>(text[at])];
                ++present;
            }
        }
        const int bytes = present * 6 / 8;
        for (int b = 0; b < bytes; ++b) {
            // bits holds the group left-aligned in 24 bits, so byte b is taken from bits 23-8b
            // down to 16-8b.
            output[written++] = static_cast<uint8_t>(bits >> (16 - 8 * b));
        }
    }
    return written;
}
