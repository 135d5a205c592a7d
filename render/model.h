// TModel: the triangle-mesh asset, a vertex array and a triangle index list
// read from a ".mesh" file and shared through the asset manager. The mesh only
// holds the data; whoever draws it hands vertices and indices to the renderer.
//
// ".mesh" (little-endian): "TRIS", the vertex count V and the triangle count
// T (unsigned 16-bit), V vertices of eight signed 16-bit values (position x,
// y, z, normal x, y, z, texture u, v; each value / 1000 gives the float),
// then T triangles of three signed 16-bit vertex indices. A file cut short
// reads zeros for what is missing; an index outside 0 to V - 1 refuses the
// mesh.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/asset.h"
#include "framework/shared_string.h"

class TAssetManager;

// One mesh vertex: 8 floats, 32 bytes.
struct TModelVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float nx = 0.0f;
    float ny = 0.0f;
    float nz = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(TModelVertex) == 32);

struct TModelData {
    std::vector<TModelVertex> vertices;
    std::vector<int16_t> indices;  // three per triangle
    TSharedString fileName;        // kept for reading the mesh again
};

// Reads the bytes of a ".mesh" file; false when the magic is wrong or an
// index is out of range.
bool ReadModel(const void* bytes, size_t size, TModelData& data);

class TModel : public TAsset {
public:
    TModel();
    ~TModel() override;

    const char* GetClassName() const override { return "TModel"; }
    bool IsKindOf(const void* classId) const override;
    static const void* ClassId();

    // The mesh keeps its data over a display reset and reads its file again
    // afterwards.
    void ReleaseDeviceData() override { }
    void RestoreDeviceData() override;

    // The live mesh of that name, or a new one read from the file; empty when
    // it does not read.
    static std::shared_ptr<TModel> Get(const TSharedString& name);
    // Registers the loader of "mesh" files.
    static void RegisterLoader(TAssetManager& manager);

    // (Re)reads the mesh, the previous data released first. A name without
    // ".mesh" is refused before any file access; a file that does not open is
    // logged ("TModel::Init: Failed to load %s").
    bool Init(const TSharedString& fileName);

    // Null when nothing is loaded.
    const TModelData* GetData() const { return m_data.get(); }
    int GetVertexCount() const { return m_data ? static_cast<int>(m_data->vertices.size()) : 0; }
    int GetIndexCount() const { return m_data ? static_cast<int>(m_data->indices.size()) : 0; }

private:
    std::unique_ptr<TModelData> m_data;
};
