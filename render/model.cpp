/*
 * Turns the bytes of a ".mesh" file into vertex and index arrays and serves them as a shared
 * asset. Get first asks the asset manager for a live mesh of that name, and only reads the file
 * when none is found. Init reads the file and passes its bytes to ReadModel, which fills a fresh
 * TModelData. RestoreDeviceData calls Init again with the name kept in the data, so the mesh is
 * read anew after a display reset.
 */
#include "render/model.h"

#include <string>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "framework/log.h"
#include "render/byte_reader.h"

bool ReadModel(const void* bytes, size_t size, TModelData& data)
{
    TByteReader reader(bytes, size);
    if (!reader.ReadTag("TRIS"))
        return false;
    // 16-bit counts: at most 65535 vertices and triangles, whatever the size
    // of the file.
    const uint16_t vertexCount = reader.ReadUInt16();
    const uint16_t triangleCount = reader.ReadUInt16();
    // Both arrays are sized before any value is read. Up to 65535 triangles gives at most 196605
    // indices.
    data.indices.assign(static_cast<size_t>(triangleCount) * 3, 0);
    data.vertices.assign(vertexCount, TModelVertex());
    for (TModelVertex& vertex : data.vertices) {
        float* values[8] = {&vertex.x, &vertex.y, &vertex.z, &vertex.nx, &vertex.ny, &vertex.nz, &vertex.u, &vertex.v};
        for (float* value : values)
            *value = static_cast<float>(reader.ReadInt16() / 1000.0);
    }
    for (int16_t& index : data.indices) {
        index = reader.ReadInt16();
        // Indices are read as signed, so a negative value is refused along with any value at or
        // past vertexCount. With zero vertices every index is refused.
        if (index < 0 || index >= vertexCount)
            return false;
    }
    return true;
}

TModel::TModel() = default;

TModel::~TModel() = default;

const void* TModel::ClassId()
{
    // The address of this function serves as the class tag that IsKindOf compares.
    return reinterpret_cast<const void*>(&TModel::ClassId);
}

bool TModel::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TAsset::IsKindOf(classId);
}

void TModel::RestoreDeviceData()
{
    if (m_data)
        Init(m_data->fileName);
}

std::shared_ptr<TModel> TModel::Get(const TSharedString& name)
{
    TAssetManager* manager = TAssetManager::Get();
    if (manager) {
        std::shared_ptr<TAsset> live = manager->Find(name);
        // An asset of another class under the same name is not returned; a new mesh is read
        // instead.
        if (live && live->IsKindOf(ClassId()))
            return std::static_pointer_cast<TModel>(live);
    }
    auto model = std::make_shared<TModel>();
    // A mesh that fails to read is not added to the manager, so the next Get tries the file again.
    if (!model->Init(name))
        return nullptr;
    if (manager)
        manager->Add(name, model);
    return model;
}

void TModel::RegisterLoader(TAssetManager& manager)
{
    manager.RegisterLoader("mesh", [](const TSharedString& name) -> std::shared_ptr<TAsset> { return Get(name); });
}

bool TModel::Init(const TSharedString& fileName)
{
    // The name may be the one the current data holds.
    const TSharedString name = fileName;
    m_data.reset();
    if (name.Find(".mesh") < 0)
        return false;
    std::string bytes;
    if (!ReadFileBytes(name, bytes)) {
        LogPrintf("TModel::Init: Failed to load %s", name.CStr());
        return false;
    }
    m_data = std::make_unique<TModelData>();
    if (!ReadModel(bytes.data(), bytes.size(), *m_data)) {
        // A refused mesh draws nothing: an empty record stays.
        *m_data = TModelData();
        return false;
    }
    m_data->fileName = name;
    return true;
}
