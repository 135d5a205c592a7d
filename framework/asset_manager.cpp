/*
 * Keeps the single manager in a file-level pointer and maps names to weak asset references plus
 * the raw address each was registered with. Add stamps the name into the asset so its destructor
 * can call the two-argument Remove, whose address check keeps it from deleting an entry a newer
 * asset has taken. The release and restore passes walk a snapshot from LiveAssets rather than the
 * map itself.
 */
#include "framework/asset_manager.h"

#include <vector>

namespace {

TAssetManager* g_assetManager = nullptr;

TSharedString LowerCase(const TSharedString& text)
{
    TSharedString lower = text;
    lower.ToLower();
    return lower;
}

}  // namespace

TAssetManager::TAssetManager()
{
    g_assetManager = this;
}

TAssetManager::~TAssetManager()
{
    // Clears the pointer only if no newer manager has replaced this one.
    if (g_assetManager == this) {
        g_assetManager = nullptr;
    }
}

TAssetManager* TAssetManager::Get()
{
    return g_assetManager;
}

std::shared_ptr<TAsset> TAssetManager::Find(const TSharedString& name) const
{
    auto it = m_assets.find(name);
    // lock yields empty when the asset has already died.
    return it == m_assets.end() ? nullptr : it->second.asset.lock();
}

void TAssetManager::Add(const TSharedString& name, const std::shared_ptr<TAsset>& asset)
{
    if (!asset) {
        return;
    }
    // operator[] reuses an existing entry, so a second Add under the same name overwrites it.
    Entry& entry = m_assets[name];
    entry.asset = asset;
    entry.address = asset.get();
    asset->m_assetName = name;
}

void TAssetManager::Remove(const TSharedString& name)
{
    m_assets.erase(name);
}

void TAssetManager::Remove(const TSharedString& name, const TAsset* asset)
{
    auto it = m_assets.find(name);
    if (it != m_assets.end() && it->second.address == asset) {
        m_assets.erase(it);
    }
}

// The live assets in name order, each held for the length of the pass, so
// that an asset cannot vanish during its own call and entries removed by the
// calls do not disturb the walk.
std::vector<std::shared_ptr<TAsset>> TAssetManager::LiveAssets(bool dropDead)
{
    std::vector<std::shared_ptr<TAsset>> live;
    live.reserve(m_assets.size());
    for (auto it = m_assets.begin(); it != m_assets.end();) {
        if (std::shared_ptr<TAsset> asset = it->second.asset.lock()) {
            live.push_back(std::move(asset));
            ++it;
        } else if (dropDead) {
            // Dead entries are dropped only before a release; erase returns the next position.
            it = m_assets.erase(it);
        } else {
            ++it;
        }
    }
    return live;
}

void TAssetManager::ReleaseAll()
{
    for (const auto& asset : LiveAssets(true)) {
        asset->ReleaseDeviceData();
    }
}

void TAssetManager::RestoreAll()
{
    for (const auto& asset : LiveAssets(false)) {
        asset->RestoreDeviceData();
    }
}

void TAssetManager::RegisterLoader(const TSharedString& extension, Loader loader)
{
    if (loader) {
        m_loaders[LowerCase(extension)] = std::move(loader);
    } else {
        m_loaders.erase(LowerCase(extension));
    }
}

const TAssetManager::Loader* TAssetManager::FindLoader(const TSharedString& extension) const
{
    auto it = m_loaders.find(LowerCase(extension));
    return it == m_loaders.end() ? nullptr : &it->second;
}
