/*
 * Checks the framework's cipher module against known answers: the Blowfish block cipher with
 * known-answer ECB vectors, Base64 encoding and decoding with their size functions, and TCipher,
 * which pads plain data to whole 8-byte blocks and can emit Base64 text. Encrypt and Decrypt share
 * a size contract: a null or too small output buffer gets the needed size back, success returns 0,
 * and GetLastLength then reports the bytes written. EncryptString and DecryptString build on that
 * contract. The key tests show that only the first nine characters of the key text matter.
 */
#include "framework/cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads two hex digits per byte; because the loop needs i + 1 < size, a trailing odd digit is
// dropped, and std::stoi throws on a pair that is not hexadecimal.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string ToHex(const uint8_t* bytes, size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // The high nibble comes first and the low nibble second, so 0x4E becomes "4E"; uppercase
        // digits match the vector table's spelling.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

struct BlowfishVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Eric Young's published ECB test vectors (8-byte keys).
const BlowfishVector kBlowfishVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

TEST(BlowfishTest, PublishedEcbVectors)
{
    for (const BlowfishVector& v : kBlowfishVectors) {
        SCOPED_TRACE(std::string("key ") + v.key + " plain " + v.plain);
        const std::vector<uint8_t> key = FromHex(v.key);
        // Each vector gets a fresh cipher with its own 8-byte key. Encryption works in place on
        // the block, and decrypting the result must give back the plain text.
        TBlowfish blowfish(key.data(), static_cast<int>(key.size()));

        std::vector<uint8_t> block = FromHex(v.plain);
        blowfish.EncryptBlock(block.data());
        EXPECT_EQ(ToHex(block.data(), 8), v.cipher);

        blowfish.DecryptBlock(block.data());
        EXPECT_EQ(ToHex(block.data(), 8), v.plain);
    }
}

// RFC 4648, section 10.
TEST(Base64Test, Rfc4648Vectors)
{
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        const int length = static_cast<int>(std::string(c.plain).size());
        const auto* data = reinterpret_cast<const uint8_t*>(c.plain);

        // The buffer is sized by Base64EncodedSize, and the write count must fill it exactly; for
        // "foob" that is 4 bytes and 8 characters.
        std::string text(static_cast<size_t>(Base64EncodedSize(length)), '?');
        const int written = Base64Encode(text.data(), data, length);
        EXPECT_EQ(written, static_cast<int>(text.size()));
        EXPECT_EQ(text, c.encoded);

        const int textLength = static_cast<int>(text.size());
        // One byte beyond the decoded size is filled with 0xEE as a sentinel. For "foobar" the 8
        // characters give a size of 6, so decoded[6] must stay 0xEE.
        std::vector<uint8_t> decoded(static_cast<size_t>(Base64DecodedSize(textLength)) + 1, 0xEE);
        const int count = Base64Decode(decoded.data(), c.encoded, textLength);
        EXPECT_EQ(std::string(decoded.begin(), decoded.begin() + count), c.plain);
        EXPECT_EQ(decoded[static_cast<size_t>(Base64DecodedSize(textLength))], 0xEE) << "wrote past the size";
    }
}

TEST(Base64Test, SizesAndUnpaddedText)
{
    EXPECT_EQ(Base64EncodedSize(0), 0);
    EXPECT_EQ(Base64EncodedSize(1), 4);
    EXPECT_EQ(Base64EncodedSize(3), 4);
    EXPECT_EQ(Base64EncodedSize(4), 8);
    EXPECT_EQ(Base64DecodedSize(0), 0);
    EXPECT_EQ(Base64DecodedSize(1), 3);
    EXPECT_EQ(Base64DecodedSize(4), 3);
    EXPECT_EQ(Base64DecodedSize(5), 6);

    // Missing "=" padding reads as if it were there.
    uint8_t out[6] = {};
    // "Zm9vYg" has 6 characters: one full group gives 3 bytes and the 2 leftover characters give 1
    // more, so the count is 4. A lone leftover character gives nothing.
    EXPECT_EQ(Base64Decode(out, "Zm9vYg", 6), 4);
    EXPECT_EQ(std::string(out, out + 4), "foob");
    EXPECT_EQ(Base64Decode(out, "Zm8", 3), 2);
    EXPECT_EQ(std::string(out, out + 2), "fo");
    EXPECT_EQ(Base64Decode(out, "Z", 1), 0);
}

TEST(Base64Test, CharactersOutsideTheAlphabetReadAsZero)
{
    // Every byte value, the high ones included, decodes without reading
    // outside the table; foreign characters count as "A" (0).
    std::string text;
    for (int c = 0; c < 256; ++c) {
        if (c != '=') {
            text += static_cast<char>(c);
        }
    }
    std::vector<uint8_t> out(static_cast<size_t>(Base64DecodedSize(static_cast<int>(text.size()))));
    // The text has 255 characters, since '=' is left out. That is 63 full groups giving 189 bytes,
    // plus 3 leftover characters giving 2 bytes, for 191 in all.
    EXPECT_EQ(Base64Decode(out.data(), text.data(), static_cast<int>(text.size())), 255 / 4 * 3 + 2);

    uint8_t a[3] = {1, 2, 3};
    uint8_t b[3] = {4, 5, 6};
    // The two high bytes stand where b has "AA", so both decodes must agree.
    Base64Decode(a, "Z\xE9\x80v", 4);
    Base64Decode(b, "ZAAv", 4);
    EXPECT_EQ(std::string(a, a + 3), std::string(b, b + 3));
}

class CipherTest : public ::testing::Test {
protected:
    // Each TEST_F builds a fresh fixture, so every test starts with a cipher made from this key
    // text.
    TCipher cipher{"Kd93hF0aPq2Z"};
};

TEST_F(CipherTest, PaddingGivesOneToEightBytes)
{
    // Plain length -> enciphered length: always the next multiple of 8 above.
    const int cases[][2] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {9, 16}, {13, 16}, {16, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        std::vector<uint8_t> plain(static_cast<size_t>(c[0]), 0x41);
        // A null output with size 0 asks only for the enciphered size. The same call with a large
        // enough buffer then returns 0 and writes.
        EXPECT_EQ(cipher.Encrypt(plain.data(), c[0], nullptr, 0, false), c[1]);

        std::vector<uint8_t> out(static_cast<size_t>(c[1]));
        ASSERT_EQ(cipher.Encrypt(plain.data(), c[0], out.data(), c[1], false), 0);
        EXPECT_EQ(cipher.GetLastLength(), c[1]);

        // A separate instance with the same key text must decipher the output, so decryption needs
        // no state left by the encrypting instance.
        TCipher same("Kd93hF0aPq2Z");
        std::vector<uint8_t> back(static_cast<size_t>(c[1]));
        ASSERT_EQ(same.Decrypt(out.data(), c[1], back.data(), c[1], false), 0);
        EXPECT_EQ(same.GetLastLength(), c[0]);
        back.resize(static_cast<size_t>(c[0]));
        EXPECT_EQ(back, plain);
    }
}

TEST_F(CipherTest, PadBytesAreTheCountRepeated)
{
    // Blocks are enciphered independently, so eight bytes of value 8 give
    // the same block as the pad block that follows them, and the same block
    // as enciphering nothing (which is the pad block alone).
    const uint8_t eights[8] = {8, 8, 8, 8, 8, 8, 8, 8};
    uint8_t empty[8];
    // A null input with length 0 still produces the single pad block.
    ASSERT_EQ(cipher.Encrypt(nullptr, 0, empty, 8, false), 0);
    uint8_t two[16];
    ASSERT_EQ(cipher.Encrypt(eights, 8, two, 16, false), 0);
    EXPECT_EQ(ToHex(two, 8), ToHex(two + 8, 8));
    EXPECT_EQ(ToHex(two, 8), ToHex(empty, 8));
}

TEST_F(CipherTest, SizeContract)
{
    const uint8_t data[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

    // A too small buffer is answered with the size and left alone.
    char small[24];
    std::fill(std::begin(small), std::end(small), 'x');
    EXPECT_EQ(cipher.Encrypt(data, 13, nullptr, 0, true), 25);
    EXPECT_EQ(cipher.Encrypt(data, 13, small, 24, true), 25);
    // The 'x' fill shows that the refused call wrote nothing.
    EXPECT_EQ(std::string(small, 24), std::string(24, 'x'));

    // 13 bytes: 16 enciphered bytes, 24 characters and a zero.
    char text[25];
    ASSERT_EQ(cipher.Encrypt(data, 13, text, 25, true), 0);
    EXPECT_EQ(cipher.GetLastLength(), 25);
    EXPECT_EQ(std::string(text).size(), 24u);

    // Deciphering: null output gives the plain size, a buffer gets the bytes.
    EXPECT_EQ(cipher.Decrypt(text, 24, nullptr, 0, true), 13);
    uint8_t tooSmall[12];
    // Twelve bytes is one short of the 13 plain bytes, so the needed size comes back instead of 0.
    EXPECT_EQ(cipher.Decrypt(text, 24, tooSmall, 12, true), 13);
    uint8_t back[13];
    ASSERT_EQ(cipher.Decrypt(text, 24, back, 13, true), 0);
    EXPECT_EQ(cipher.GetLastLength(), 13);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 13), std::vector<uint8_t>(data, data + 13));
}

TEST_F(CipherTest, DecryptOfNothingOrGarbageIsEmpty)
{
    uint8_t out[16] = {};
    // Length 0: nothing to read, not even a pad byte before the data.
    EXPECT_EQ(cipher.Decrypt(out, 0, out, 16, false), 0);
    EXPECT_EQ(cipher.GetLastLength(), 0);
    EXPECT_EQ(cipher.Decrypt("", 0, out, 16, true), 0);
    EXPECT_EQ(cipher.GetLastLength(), 0);
    // A null input with a nonzero length yields 0, not a size.
    EXPECT_EQ(cipher.Decrypt(nullptr, 5, nullptr, 0, false), 0);

    // A pad count larger than the length would make the plain length
    // negative, so the result is empty. The first enciphered block of
    // {0, ..., 0, 200} deciphers to a block ending in 200.
    const uint8_t bigPad[8] = {0, 0, 0, 0, 0, 0, 0, 200};
    uint8_t twoBlocks[16];
    ASSERT_EQ(cipher.Encrypt(bigPad, 8, twoBlocks, 16, false), 0);
    // Only the first 8 enciphered bytes are passed, so its last plain byte, 200, is taken as the
    // pad count, and 8 - 200 is negative.
    EXPECT_EQ(cipher.Decrypt(twoBlocks, 8, out, 16, false), 0);
    EXPECT_EQ(cipher.GetLastLength(), 0);
    // Text that does not decode and decipher to valid padding comes back as an empty string.
    EXPECT_EQ(cipher.DecryptString("not base64 at all, and not enciphered"), "");
}

TEST_F(CipherTest, StringRoundTrips)
{
    const std::string cases[] = {
        "",  "a", "seven!!", "exactly8", "nine bytes", std::string("\xFF\x80\x01 high bytes \xE9", 16),
        std::string(1000, 'q'),
    };
    for (const std::string& plain : cases) {
        SCOPED_TRACE(plain.size());
        const TSharedString text(plain.data(), static_cast<int>(plain.size()));
        const TSharedString encoded = cipher.EncryptString(text);
        // The plain length is rounded up to the next multiple of 8 and then Base64-sized. For
        // example, "nine bytes" is 10 bytes, which gives 16 bytes and 24 characters, and 1000
        // bytes gives 1008 bytes and 1344 characters.
        EXPECT_EQ(encoded.Length(), Base64EncodedSize(static_cast<int>(plain.size()) / 8 * 8 + 8));
        // A result equal to Length() means no character falls outside the Base64 alphabet and '='.
        EXPECT_EQ(encoded.FindFirstNotOf("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  encoded.Length());
        const TSharedString decoded = cipher.DecryptString(encoded);
        EXPECT_EQ(std::string(decoded.CStr(), static_cast<size_t>(decoded.Length())), plain);
    }
}

TEST_F(CipherTest, DecryptStringStopsAtZeroByte)
{
    const char withZero[] = {'a', 'b', 0, 'c', 'd'};
    char text[64];
    ASSERT_EQ(cipher.Encrypt(withZero, 5, text, sizeof(text), true), 0);
    // The 5 plain bytes pad to one 8-byte block. The decoded string ends at the zero byte, so "cd"
    // is lost.
    EXPECT_EQ(cipher.DecryptString(text), "ab");
}

TEST(CipherKeyTest, OnlyTheFirstNineCharactersOfTheKeyTextCount)
{
    const uint8_t data[5] = {'h', 'e', 'l', 'l', 'o'};
    // Five bytes always pad to exactly one block, so an 8-byte buffer is enough and the hex of
    // that block identifies the key's effect.
    auto encipher = [&](const char* key) {
        TCipher cipher(key);
        uint8_t out[8];
        EXPECT_EQ(cipher.Encrypt(data, 5, out, 8, false), 0);
        return ToHex(out, 8);
    };
    // The last three characters of a 12-character key are replaced.
    EXPECT_EQ(encipher("abcdefghiXYZ"), encipher("abcdefghi123"));
    // Short texts are filled up, long ones cut.
    EXPECT_EQ(encipher("abcdefghi"), encipher("abcdefghiXYZ"));
    EXPECT_EQ(encipher("abcdefghiXYZmore"), encipher("abcdefghiXYZ"));
    // The first nine characters all count.
    EXPECT_NE(encipher("abcdefghi"), encipher("abcdefghj"));
    EXPECT_NE(encipher("abcdefghi"), encipher("bbcdefghi"));
    // Texts outside the alphabet still make a key.
    EXPECT_NE(encipher("\xE9\xE9\xE9 $%"), encipher(""));
}

TEST(CipherKeyTest, DifferentKeysDoNotDecipherEachOther)
{
    TCipher one("firstKey0000");
    TCipher two("secondKey000");
    const TSharedString encoded = one.EncryptString("the hidden text");
    // With the wrong key, the deciphered text must differ from the plain text, whether it comes
    // out empty or as other bytes.
    EXPECT_NE(two.DecryptString(encoded), "the hidden text");
    EXPECT_EQ(one.DecryptString(encoded), "the hidden text");
}

}  // namespace
