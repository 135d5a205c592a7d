// TAssetManager: the cache from name to live asset. It holds only weak
// references, so it never keeps an asset alive, and it runs the passes that
// release and restore every live asset's display-device data around a reset of
// the display. It also keeps the loaders by file extension that TAssetMap uses
// to load assets by name (textures, animations, sounds, meshes and scripts
// register theirs).
//
// One manager exists while the platform does; Get returns it.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/asset.h"
#include "framework/shared_string.h"

class TAssetManager {
public:
    // Loads the asset of a file name (options such as "?group=2" appended);
    // empty when it fails.
    using Loader = std::function<std::shared_ptr<TAsset>(const TSharedString& name)>;

    // The new manager becomes the one Get returns.
    TAssetManager();
    virtual ~TAssetManager();
    TAssetManager(const TAssetManager&) = delete;
    TAssetManager& operator=(const TAssetManager&) = delete;

    // The manager, or null while there is none.
    static TAssetManager* Get();

    // The live asset of that name; empty when the name is unknown or its asset
    // has been destroyed.
    std::shared_ptr<TAsset> Find(const TSharedString& name) const;
    // Records a weak reference under the name, replacing any earlier entry.
    void Add(const TSharedString& name, const std::shared_ptr<TAsset>& asset);
    void Remove(const TSharedString& name);
    // Removes the entry only while it still refers to that asset.
    void Remove(const TSharedString& name, const TAsset* asset);

    // Before a reset of the display: forgets dead entries and calls
    // ReleaseDeviceData of every live asset, in name order.
    void ReleaseAll();
    // After the display was restored: RestoreDeviceData of every live asset.
    void RestoreAll();

    // Loaders by extension ("png", "ogg", ...), compared without case. An
    // empty loader removes the extension's loader.
    void RegisterLoader(const TSharedString& extension, Loader loader);
    const Loader* FindLoader(const TSharedString& extension) const;

    size_t GetEntryCount() const { return m_assets.size(); }

private:
    struct Entry {
        std::weak_ptr<TAsset> asset;
        const TAsset* address = nullptr;  // which asset the entry belongs to
    };
    std::vector<std::shared_ptr<TAsset>> LiveAssets(bool dropDead);

    std::map<TSharedString, Entry> m_assets;
    std::map<TSharedString, Loader> m_loaders;
};
