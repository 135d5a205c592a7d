// Feeds arbitrary bytes to the high-score file reader twice: as a score file,
// and as the plain text of a well-made one (enciphered with its checksum), so
// that the reading of the tables is reached as well as the checks before it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/cipher.h"
#include "framework/hiscores.h"
#include "framework/settings.h"

namespace {

// The key the corpus was made with.
constexpr char kKey[] = "qwmtzvkrLPDN";

std::string Encrypt(TCipher& cipher, const std::string& plain)
{
    const int size = cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), nullptr, 0, false);
    std::string out(static_cast<size_t>(size), '\0');
    cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), out.data(), size, false);
    return out;
}

void Read(TBkHiscores& hiscores, const void* data, size_t size)
{
    if (hiscores.LoadScoreBytes(data, size)) {
        for (const char* name : {"fernhollow_gamemode1", "fernhollow_gamemode2", "d", "m", ""}) {
            if (const HiscoreTable* table = hiscores.GetTable(name)) {
                if (table->rowCount != static_cast<int>(table->rows.size()))
                    __builtin_trap();
            }
        }
        (void)hiscores.GetUser("p1");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TBkHiscores& hiscores = *[] {
        SetGlobal("encryptionkey", kKey);
        return new TBkHiscores(true);  // kept for the whole run
    }();
    static TCipher cipher(kKey);

    Read(hiscores, data, size);

    std::string plain(reinterpret_cast<const char*>(data), data ? size : 0);
    plain.push_back('\0');
    const std::string body = Encrypt(cipher, plain);
    const uint32_t sum = HiscoreChecksum(static_cast<int>(body.size()), reinterpret_cast<const uint8_t*>(body.data()));
    const std::string word = {static_cast<char>(sum), static_cast<char>(sum >> 8), static_cast<char>(sum >> 16),
                              static_cast<char>(sum >> 24)};
    const std::string file = body + Encrypt(cipher, word);
    Read(hiscores, file.data(), file.size());
    return 0;
}
