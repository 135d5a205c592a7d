/*
 * Unregisters a dying asset from the manager; ClassId's own address serves as the class identity.
 */
#include "framework/asset.h"

#include "framework/asset_manager.h"

TAsset::~TAsset()
{
    if (m_assetName.Length() > 0) {
        if (TAssetManager* manager = TAssetManager::Get()) {
            manager->Remove(m_assetName, this);
        }
    }
}

const void* TAsset::ClassId()
{
    return reinterpret_cast<const void*>(&TAsset::ClassId);
}
