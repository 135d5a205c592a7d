// A local high-score server module for the tests. Each export writes its
// call, with its arguments, to the file named by TOLVA_TEST_MODULE_LOG, one
// line each; loading and unloading are written too.
//
// Variants: MINIMAL_SERVER has only the two exports a server must have (create
// and free); WITHOUT_CREATE lacks the create export.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/modules/module_log.h"

namespace {

constexpr uint32_t kServerHandle = 0x5E7;

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifndef WITHOUT_CREATE
EXPORT uint32_t HiscoreServer_CreateLocalServer()
{
    Record("create");
    return kServerHandle;
}
#endif

#ifndef MINIMAL_SERVER
EXPORT void HiscoreServer_SetServerInfo(uint32_t server, const char* game, const char* key, const char** modes,
                                        int count)
{
    std::string line = "set info " + Hex(server) + " game=" + game + " key=" + key;
    for (int i = 0; i < count; ++i)
        line += std::string(" mode=") + modes[i];
    Record(line);
}

EXPORT void HiscoreServer_LoadServerDefFile(uint32_t server)
{
    Record("load definitions " + Hex(server));
}
#endif

EXPORT void HiscoreServer_FreeLocalServer(uint32_t server)
{
    Record("free " + Hex(server));
}
