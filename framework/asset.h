// TAsset: the base of everything loaded from a file and shared by every user
// of that file (textures, animated textures, sounds, compiled scripts, meshes).
// Assets are always held by shared pointers; the asset manager knows each live
// asset by name through a weak reference and forgets it when it dies.
#pragma once

#include <memory>

#include "framework/shared_string.h"

class TAssetManager;

class TAsset : public std::enable_shared_from_this<TAsset> {
public:
    TAsset() = default;
    TAsset(const TAsset&) = delete;
    TAsset& operator=(const TAsset&) = delete;

    virtual const char* GetClassName() const { return "TAsset"; }
    // True for the identity of this class and of its bases. An identity is
    // the address of a class's static ClassId function.
    virtual bool IsKindOf(const void* classId) const { return classId == ClassId(); }
    // Removes the asset's own entry from the asset manager, if the manager
    // still exists and the entry was not taken over by another asset.
    virtual ~TAsset();
    // Give up and re-create display-device data around a reset of the display.
    virtual void ReleaseDeviceData() {}
    virtual void RestoreDeviceData() {}

    static const void* ClassId();

    std::shared_ptr<TAsset> SharedFromThis() { return shared_from_this(); }

    // The name the asset manager knows the asset by (empty when none).
    const TSharedString& GetAssetName() const { return m_assetName; }

private:
    friend class TAssetManager;
    TSharedString m_assetName;
};
