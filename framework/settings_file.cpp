/*
 * Turns the children of the "settings" root into ordered key-and-text pairs and applies them in
 * that order.
 */
#include "framework/settings_file.h"

#include "framework/xml_node.h"

std::vector<TSettingPair> ReadSettingsFile(const TSharedString& name)
{
    std::vector<TSettingPair> pairs;
    TXmlNode document;
    document.ParseFile(name);
    TXmlNode* settings = document.FindChild("settings");
    if (settings == nullptr) {
        return pairs;
    }
    TSharedString key;
    TXmlNode* child = nullptr;
    settings->ResetChildIterator();
    // Duplicate elements all become pairs, so the last one wins when they are applied.
    while (settings->NextChild(key, child)) {
        pairs.emplace_back(key, child->GetText());
    }
    return pairs;
}

void LoadSettingsFile(const TSharedString& name)
{
    ApplySettings(ReadSettingsFile(name));
}
