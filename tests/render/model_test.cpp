// Meshes: the ".mesh" reader, sharing through the asset manager, refusals
// and reading again after a display restore.
#include "render/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/asset_map.h"
#include "tests/render/sprite_test_support.h"

namespace {

using sprite_test::Bytes;
using sprite_test::ScreenRig;

// A mesh file: the magic, the counts, then the values as given.
std::string Mesh(uint16_t vertices, uint16_t triangles, const std::vector<int16_t>& values, const char* magic = "TRIS")
{
    // The header is the four-byte tag and two shorts, 8 bytes in all. Each value after it is one
    // 2-byte short; a vertex takes eight values and an index takes one.
    Bytes b;
    // The signed cast writes 65535 with the bits of -1. The huge-counts case shows that the reader
    // reads it back as unsigned.
    b.Tag(magic).Short(static_cast<int16_t>(vertices)).Short(static_cast<int16_t>(triangles));
    for (int16_t v : values)
        b.Short(v);
    return b.Get();
}

// A triangle: three vertices (only x set), indices 0, 1, 2.
std::string Triangle(int16_t x0 = 1000)
{
    // Twenty-four vertex values, eight per vertex, then the indices 0, 1, 2. Values are
    // thousandths, so the default 1000 reads back as 1.0.
    return Mesh(3, 1, {x0, 0, 0, 0, 0, 0, 0, 0, 2000, 0, 0, 0, 0, 0, 0, 0, 3000, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2});
}

// A refused read still sizes the record from the header counts, as the index cases show. Bad magic
// or no bytes leave both vectors empty.
TEST(ModelReader, Fixtures)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        size_t vertices;
        size_t indices;
    };
    const std::string triangle = Triangle();
    // Worked: 65535 vertices give 65535 * 3 = 196605 indices. All of them read as zero, so the
    // huge case passes. With no vertices, the six zero indices are out of range.
    const Case cases[] = {
        {"a triangle", triangle, true, 3, 3},
        {"empty mesh", Mesh(0, 0, {}), true, 0, 0},
        {"bad magic", Mesh(3, 1, {}, "TRIX"), false, 0, 0},
        {"nothing", "", false, 0, 0},
        // Cut short: zeros for what is missing (index 0 is a vertex).
        {"cut in the vertices", triangle.substr(0, 8 + 20), true, 3, 3},
        {"cut in the indices", triangle.substr(0, triangle.size() - 2), true, 3, 3},
        {"index beyond the vertices", Mesh(1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), false, 1, 3},
        {"negative index", Mesh(1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0}), false, 1, 3},
        {"triangles without vertices", Mesh(0, 2, {}), false, 0, 6},
        {"huge counts, few bytes", Mesh(65535, 65535, {1, 2, 3}), true, 65535, 196605},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TModelData data;
        EXPECT_EQ(ReadModel(c.bytes.data(), c.bytes.size(), data), c.ok);
        EXPECT_EQ(data.vertices.size(), c.vertices);
        EXPECT_EQ(data.indices.size(), c.indices);
    }

    TModelData values;
    // -1500 gives -1.5, the extremes 32767 and -32768 give 32.767 and -32.768, 1 and -1 give 0.001
    // and -0.001, and 500 and 250 give 0.5 and 0.25.
    const std::string mesh = Mesh(1, 0, {-1500, 32767, -32768, 1, 0, -1, 500, 250});
    ASSERT_TRUE(ReadModel(mesh.data(), mesh.size(), values));
    const TModelVertex& v = values.vertices[0];
    EXPECT_FLOAT_EQ(v.x, -1.5f);
    EXPECT_FLOAT_EQ(v.y, 32.767f);
    EXPECT_FLOAT_EQ(v.z, -32.768f);
    EXPECT_FLOAT_EQ(v.nx, 0.001f);
    EXPECT_FLOAT_EQ(v.nz, -0.001f);
    EXPECT_FLOAT_EQ(v.u, 0.5f);
    EXPECT_FLOAT_EQ(v.v, 0.25f);

    // 8 + 20 bytes hold the header, the first 16-byte vertex, and x and y of the second.
    // Everything after that reads as zero, and zero indices are valid here.
    TModelData cut;
    const std::string bytes = triangle.substr(0, 8 + 20);
    ReadModel(bytes.data(), bytes.size(), cut);
    EXPECT_FLOAT_EQ(cut.vertices[1].x, 2.0f);
    EXPECT_FLOAT_EQ(cut.vertices[2].x, 0.0f);
    EXPECT_EQ(cut.indices[2], 0);
}

class ModelTest : public ::testing::Test {
protected:
    ScreenRig rig{8, 8};
};

TEST_F(ModelTest, GetSharesOneMeshPerName)
{
    rig.files.Add("meshes/tri.mesh", Triangle());
    auto first = TModel::Get("meshes/tri.mesh");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetVertexCount(), 3);
    EXPECT_EQ(first->GetIndexCount(), 3);
    // Get with the same name returns the very same object and does not read the file again.
    EXPECT_EQ(TModel::Get("meshes/tri.mesh"), first);
    EXPECT_TRUE(first->IsKindOf(TAsset::ClassId()));

    // Loaded by its extension through an asset map.
    TModel::RegisterLoader(*rig.manager);
    TAssetMap map;
    EXPECT_EQ(map.AddAsset("meshes/tri"), std::static_pointer_cast<TAsset>(first));
}

TEST_F(ModelTest, Refusals)
{
    rig.files.Add("meshes/plain", Triangle());
    rig.files.Add("meshes/bad.mesh", Mesh(3, 1, {}, "XXXX"));
    rig.files.Add("meshes/wrong.mesh", Mesh(1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}));

    // The three read refusals return null and log nothing. Only the missing file is logged.
    EXPECT_FALSE(TModel::Get("meshes/plain")) << "a name without .mesh";
    EXPECT_FALSE(TModel::Get("meshes/bad.mesh"));
    EXPECT_FALSE(TModel::Get("meshes/wrong.mesh"));
    EXPECT_EQ(rig.LogText(), "") << "refused silently";

    EXPECT_FALSE(TModel::Get("meshes/missing.mesh"));
    EXPECT_TRUE(rig.Logged("TModel::Init: Failed to load meshes/missing.mesh"));

    // After a failed Init, a directly made model keeps an empty data record, so GetData stays
    // usable.
    TModel model;
    EXPECT_FALSE(model.Init("meshes/bad.mesh"));
    ASSERT_NE(model.GetData(), nullptr) << "an empty record stays";
    EXPECT_EQ(model.GetVertexCount(), 0);
}

TEST_F(ModelTest, RestoreReadsTheFileAgain)
{
    rig.files.Add("m.mesh", Triangle(1000));
    auto model = TModel::Get("m.mesh");
    ASSERT_TRUE(model);
    EXPECT_FLOAT_EQ(model->GetData()->vertices[0].x, 1.0f);
    // Release keeps the vertices. Restore reads the changed file again, so -250 shows up as -0.25.
    model->ReleaseDeviceData();
    EXPECT_EQ(model->GetVertexCount(), 3) << "the data stays over a reset";
    rig.files.Add("m.mesh", Triangle(-250));
    model->RestoreDeviceData();
    EXPECT_FLOAT_EQ(model->GetData()->vertices[0].x, -0.25f);
}

}  // namespace
