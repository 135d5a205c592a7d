// The framework settings file "::assets/settings.xml": a root element
// "settings" with one child element per setting, the element's name the key
// and its text the value.
#pragma once

#include <vector>

#include "framework/settings.h"
#include "framework/shared_string.h"

// The settings of a file in document order; none when the file is missing,
// unreadable or has no "settings" root.
std::vector<TSettingPair> ReadSettingsFile(const TSharedString& name);

// Reads the file and applies its settings with ApplySettings.
void LoadSettingsFile(const TSharedString& name = "::assets/settings.xml");
