// Enciphering for the prefs store, the high-score file and the cheat code:
// Blowfish over 8-byte blocks (electronic codebook, no chaining), a padding of
// n bytes of value n (n from 1 to 8), and an optional base64 text form.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/shared_string.h"

// Blowfish with 16 rounds. Blocks are two 32-bit words read big-endian.
class TBlowfish {
public:
    // Runs the key schedule over `length` key bytes (1 to 56; the bytes are
    // used cyclically). A length of 0 or less leaves the initial state.
    TBlowfish(const uint8_t* key, int length);

    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;

    // In place over 8 bytes.
    void EncryptBlock(uint8_t* block) const;
    void DecryptBlock(uint8_t* block) const;

private:
    uint32_t F(uint32_t x) const;

    uint32_t m_p[18];
    uint32_t m_s[4][256];
};

class TCipher {
public:
    // Builds the 72-bit Blowfish key from the key text (normally the framework
    // setting "encryptionkey"): the text is brought to 12 characters, its last
    // three are replaced by the program's fixed suffix, and the 12 characters
    // are read as base64 into 9 bytes. So only the first nine characters count.
    explicit TCipher(const TSharedString& keyText);
    ~TCipher();

    TCipher(const TCipher&) = delete;
    TCipher& operator=(const TCipher&) = delete;

    // Pads and enciphers `length` bytes. Returns 0 when the result was written
    // to `output` (which holds `capacity` bytes), else the size the result
    // needs; a null or too small output changes nothing. Without base64 the
    // result is length - length % 8 + 8 bytes; with base64 it is the base64
    // text of those bytes followed by a zero byte, and the size counts the zero.
    int Encrypt(const void* data, int length, void* output, int capacity, bool base64);

    // Deciphers `length` bytes (with base64: `length` characters of base64
    // text) and drops the padding: the last byte gives the pad count. Returns
    // 0 when the plain bytes were written to `output`, else their count. When
    // the pad count does not fit (or there is nothing to decipher) the plain
    // result is empty, and an empty result counts as delivered.
    int Decrypt(const void* data, int length, void* output, int capacity, bool base64);

    // The length the last successful Encrypt or Decrypt delivered (base64
    // output counts its terminating zero).
    int GetLastLength() const { return m_lastLength; }

    // Base64 text of the enciphered bytes of `text`.
    TSharedString EncryptString(const TSharedString& text);
    // Deciphers base64 text; the plain bytes up to the first zero byte (or all
    // of them). Empty when nothing could be delivered.
    TSharedString DecryptString(const TSharedString& base64Text);

private:
    std::unique_ptr<TBlowfish> m_blowfish;
    int m_lastLength = 0;
};

// Base64 as in RFC 4648: the standard alphabet with "+" and "/", "=" padding,
// no line breaks.
int Base64EncodedSize(int length);  // 4 * ceil(length / 3)
int Base64DecodedSize(int length);  // 3 * ceil(length / 4)

// Writes Base64EncodedSize(length) characters (no terminating zero) and
// returns that count.
int Base64Encode(char* output, const uint8_t* data, int length);

// Decodes `length` characters into at most Base64DecodedSize(length) bytes
// and returns the count written. Text whose length is not a multiple of 4 is
// read as if padded with "="; every "=" stands for a missing character, so
// "Zg==" gives one byte. Characters outside the alphabet read as 0.
int Base64Decode(uint8_t* output, const char* text, int length);
