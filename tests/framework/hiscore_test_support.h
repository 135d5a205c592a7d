// Score files made as the program reads them, for the tests of the
// high-score tables and of their owners.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "framework/cipher.h"
#include "framework/hiscores.h"

namespace hiscore_test {

inline std::string Encrypt(TCipher& cipher, const std::string& plain)
{
    const int size = cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), nullptr, 0, false);
    std::string out(static_cast<size_t>(size), '\0');
    EXPECT_EQ(cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), out.data(), size, false), 0);
    return out;
}

// A body and the trailer with the body's checksum.
inline std::string WithTrailer(TCipher& cipher, const std::string& body)
{
    const uint32_t sum = HiscoreChecksum(static_cast<int>(body.size()), reinterpret_cast<const uint8_t*>(body.data()));
    const std::string word = {static_cast<char>(sum), static_cast<char>(sum >> 8), static_cast<char>(sum >> 16),
                              static_cast<char>(sum >> 24)};
    return body + Encrypt(cipher, word);
}

// A score file: the XML and a zero byte enciphered under the key, then the
// trailer.
inline std::string ScoreFile(const std::string& xml, const char* key)
{
    TCipher cipher(key);
    return WithTrailer(cipher, Encrypt(cipher, xml + std::string(1, '\0')));
}

}  // namespace hiscore_test
