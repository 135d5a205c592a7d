/*
 * Holds strong references to assets by key, so they stay loaded while the map lives. AddAsset
 * stores a given asset directly or falls back to Load, which resolves a name to a file and
 * dispatches to the asset manager's loader for its extension.
 */
#include "framework/asset_map.h"

#include <cstring>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "framework/log.h"

TAssetMap::~TAssetMap() = default;

std::shared_ptr<TAsset> TAssetMap::AddAsset(const TSharedString& name, std::shared_ptr<TAsset> asset)
{
    if (asset) {
        m_assets[name] = asset;
        return asset;
    }
    return Load(name);
}

void TAssetMap::AddAssets(const char* const* names)
{
    if (names == nullptr) {
        return;
    }
    for (; *names != nullptr; ++names) {
        AddAsset(*names);
    }
}

std::shared_ptr<TAsset> TAssetMap::Find(const TSharedString& key) const
{
    auto it = m_assets.find(key);
    return it == m_assets.end() ? nullptr : it->second;
}

std::shared_ptr<TAsset> TAssetMap::Load(const TSharedString& name)
{
    TSharedString key = name;
    key.Replace("\\", "/", TSharedString::kReplaceAll);

    TSharedString fileName = key;
    TSharedString options;
    int question = key.FindChar('?');
    if (question >= 0) {
        fileName = key.Substring(0, question);
        // Options keep their "?": "gfx\logo?group=2" gives key "gfx/logo?group=2", file name
        // "gfx/logo" and options "?group=2".
        options = key.Substring(question);
    }

    if (!FileExists(fileName)) {
        static const char* const kExtensions[] = {".xml", ".anm", ".jpg", ".png", ".ogg", ".mesh", ".lua"};
        bool found = false;
        // The first existing candidate wins: if only gfx/logo.png exists, the png loader receives
        // "gfx/logo.png?group=2".
        for (const char* extension : kExtensions) {
            TSharedString candidate = fileName + TSharedString(extension);
            if (FileExists(candidate)) {
                fileName = candidate;
                found = true;
                break;
            }
        }
        if (!found) {
            LogPrintf("TAssetMap::AddAsset: Failed to find asset %s with any standard extension "
                      "(jpg/png/anm/xml/ogg/mesh)",
                      key.CStr());
            return nullptr;
        }
    }

    // A file name with no dot yields an empty extension.
    const char* dot = std::strrchr(fileName.CStr(), '.');
    TSharedString extension = dot != nullptr ? TSharedString(dot + 1) : TSharedString();
    fileName += options;

    std::shared_ptr<TAsset> asset;
    TAssetManager* manager = TAssetManager::Get();
    // With no manager or no loader for the extension, asset stays empty and the failure is logged.
    const TAssetManager::Loader* loader = manager != nullptr ? manager->FindLoader(extension) : nullptr;
    if (loader != nullptr) {
        asset = (*loader)(fileName);
    }
    if (!asset) {
        LogPrintf("TAssetMap::AddAsset: Error loading %s", fileName.CStr());
        return nullptr;
    }
    // Stored under the normalized key including options, not under the resolved file name.
    m_assets[key] = asset;
    return asset;
}
