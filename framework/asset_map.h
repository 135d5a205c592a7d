// TAssetMap: a set of assets that a screen holds so that they stay loaded,
// loaded by name with a search over the standard extensions.
#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "framework/asset.h"
#include "framework/shared_string.h"

class TAssetMap {
public:
    TAssetMap() = default;
    virtual ~TAssetMap();
    TAssetMap(const TAssetMap&) = delete;
    TAssetMap& operator=(const TAssetMap&) = delete;

    // Keeps the given asset under the name, or, without one, loads the asset
    // by name: "\" becomes "/" (the result is the key), options from the first
    // "?" on are set aside, a name that is no file is tried with ".xml",
    // ".anm", ".jpg", ".png", ".ogg", ".mesh" and ".lua" in turn, and the
    // loader registered with the asset manager for the extension loads the
    // file name with the options appended. Returns the asset kept, or empty
    // (with a line in the log) when nothing was found or loaded.
    std::shared_ptr<TAsset> AddAsset(const TSharedString& name, std::shared_ptr<TAsset> asset = nullptr);
    // AddAsset of each name of a list ended by a null entry.
    void AddAssets(const char* const* names);

    // The asset kept under the key, or empty.
    std::shared_ptr<TAsset> Find(const TSharedString& key) const;
    size_t Size() const { return m_assets.size(); }

private:
    std::shared_ptr<TAsset> Load(const TSharedString& name);

    std::map<TSharedString, std::shared_ptr<TAsset>> m_assets;
};
