/*
 * Holds the framework settings map and the side effects of writing to it. SetGlobal stores first
 * and then reacts to the key, so UpdateCheatMode and the vsync handler see the new value;
 * GetConfig and IsEnabled only read. The vsync handler and the legacy-line-wrap flag live beside
 * the map, not in it.
 */
#include "framework/settings.h"

#include <cstdlib>

#include "framework/cipher.h"

namespace {

bool g_legacyLineWrap = false;

std::function<void(bool)>& VSyncHandler()
{
    static std::function<void(bool)> handler;
    return handler;
}

// Saturating, so an overlong number such as "99999999999" reads as 2147483647 and still counts as
// on.
int TextToInt(const TSharedString& text)
{
    return TextToIntSaturating(text.CStr());
}

}  // namespace

TSettingsMap& FrameworkGlobals()
{
    // Built on first use, so writers that run before main() find it ready.
    static TSettingsMap globals;
    return globals;
}

void ClearFrameworkGlobals()
{
    FrameworkGlobals().clear();
}

void SetGlobal(const TSharedString& key, const TSharedString& value)
{
    FrameworkGlobals()[key] = value;

    // Only these two keys rerun the test: writing "computerid" afterwards leaves "cheatmode" as it
    // was last computed.
    if (key == "encryptionkey" || key == "cheatcode") {
        UpdateCheatMode();
    }
    if (key == "legacylinewrap") {
        g_legacyLineWrap = true;
    }
    if (key == "vsync") {
        const auto& handler = VSyncHandler();
        if (handler) {
            // Called on every write, even when the value has not changed.
            handler(TextToInt(value) != 0);
        }
    }
}

TSharedString GetConfig(const TSharedString& key, const TSharedString& defaultValue)
{
    const TSettingsMap& globals = FrameworkGlobals();
    auto found = globals.find(key);
    return found == globals.end() ? defaultValue : found->second;
}

bool IsEnabled(const TSharedString& key)
{
    return TextToInt(GetConfig(key, TSharedString())) != 0;
}

void UpdateCheatMode()
{
    TSettingsMap& globals = FrameworkGlobals();
    // Copies: the writes below may rebalance the map.
    const TSharedString cheatCode = globals["cheatcode"];
    const TSharedString key = globals["encryptionkey"];
    if (cheatCode.IsEmpty() || key.IsEmpty()) {
        return;
    }
    TCipher cipher(key);
    const TSharedString plain = cipher.DecryptString(cheatCode);
    const TSharedString computerId = globals["computerid"];
    globals["cheatmode"] = (plain == computerId) ? "1" : "0";
}

bool IsLegacyLineWrap()
{
    return g_legacyLineWrap;
}

void SetVSyncHandler(std::function<void(bool on)> handler)
{
    VSyncHandler() = std::move(handler);
}

void ApplySettings(const std::vector<TSettingPair>& pairs)
{
    for (const TSettingPair& pair : pairs) {
        SetGlobal(pair.first, pair.second);
    }
}
