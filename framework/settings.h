// The framework globals: one map of named text settings that the program's
// start-up code, the platform, the settings file, the command line and the
// scripts write, and that every part of the program reads. Some keys act as
// soon as they are written ("encryptionkey" and "cheatcode" rerun the cheat
// test, "legacylinewrap" switches legacy line wrapping on, "vsync" reaches the
// display once it exists).
//
// The map exists before the platform object, so the program's entry point can
// write values before the framework starts. Main thread only: there is no lock.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "framework/shared_string.h"

using TSettingsMap = std::map<TSharedString, TSharedString>;

// The map itself, ordered by TSharedString::operator< (byte order, case-sensitive).
TSettingsMap& FrameworkGlobals();

// Empties the map (the platform's shut-down). The legacy-line-wrap flag stays.
void ClearFrameworkGlobals();

// Stores the value under the key, replacing any value, then applies the key's
// immediate effect.
void SetGlobal(const TSharedString& key, const TSharedString& value);

// The stored value, or `defaultValue` when the key has never been set. The
// lookup does not add the key.
TSharedString GetConfig(const TSharedString& key, const TSharedString& defaultValue = TSharedString());

// atoi of the stored value is not 0: "1", "2" and "-1" are true; an absent
// key, "", "0", "yes" and "true" are false.
bool IsEnabled(const TSharedString& key);

// The cheat-mode test: when "cheatcode" and "encryptionkey" are both set and
// not empty, "cheatmode" becomes "1" when the cheat code, deciphered as base64
// with the key, equals "computerid", else "0". Reading the three keys creates
// them (empty) when absent, so GetConfig then answers "" rather than its default.
void UpdateCheatMode();

// Set once any "legacylinewrap" is written, whatever its value; never cleared.
// Read by the text layout.
bool IsLegacyLineWrap();

// The display registers this when its back end exists; from then on every
// "vsync" written turns vertical sync on or off (atoi of the value is not 0).
// A "vsync" written while no handler is registered is only stored. An empty
// function unregisters.
void SetVSyncHandler(std::function<void(bool on)> handler);

// One setting of the settings file: key and value.
using TSettingPair = std::pair<TSharedString, TSharedString>;

// Applies pairs with SetGlobal in the order given. The reader of
// "::assets/settings.xml" feeds it the children of the "settings" root in
// document order (element name as key, element text as value); a file that is
// missing, unreadable or has another root gives no pairs.
void ApplySettings(const std::vector<TSettingPair>& pairs);
