// Feeds arbitrary bytes to the prefs reader (chunk form and older XML form),
// reads values, writes the store and checks that what it wrote reads back to
// the same store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/prefs.h"
#include "framework/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        // The key and install key the corpus was made with.
        SetGlobal("encryptionkey", "qwmtzvkrLPDN");
        SetGlobal("installkey", "fuzz");
        return true;
    }();
    (void)ready;

    TPrefs prefs(false);  // no file system roots: starts empty
    prefs.LoadBytes(data, data != nullptr ? size : 0);
    const int users = prefs.GetUserCount();
    for (int user = -1; user < users && user < 8; ++user) {
        prefs.GetString("name", "", user);
        prefs.GetInt("curuser", -1, user);
        char buffer[16];
        prefs.GetData("history", buffer, sizeof buffer, user);
    }

    const std::string written = prefs.WriteChunks();
    TPrefs again(false);
    again.LoadBytes(written.data(), written.size());
    if (again.WriteChunks() != written) {
        std::abort();  // what the store writes must read back whole
    }
    prefs.DeleteUser(0);
    prefs.SetString("name", "x", users, false);
    return 0;
}
