// The certificates' pictures as the build stages them: five designs for each
// kind, language and unit, 1024 x 768 and opaque, each set telling its kind,
// language and unit apart; a contact sheet of all of them is left in the
// build folder for a person to look at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/raster_surface.h"
#include "tests/platform/raster_test_util.h"

namespace {

constexpr const char* kDesigns[] = {"professional", "female", "teen", "boy", "girl"};
constexpr const char* kKinds[] = {"completion", "accomplishment"};
constexpr const char* kLanguages[] = {"en", "es"};
constexpr const char* kUnits[] = {"wpm", "kpm"};

std::string PicturePath(const char* kind, const char* language, const char* unit, const char* design)
{
    return std::string(TOLVA_ASSET_DIR) + "/images/certificates/" + kind + "/" + language + "/" + unit + "/" + design +
           ".png";
}

// Pixels that differ between two pictures of one size.
int Differences(const platform::Surface& a, const platform::Surface& b)
{
    int count = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            count += a.Pixel(x, y) != b.Pixel(x, y);
    return count;
}

TEST(CertificateArtTest, FortyOpaquePicturesThatDifferByKindLanguageAndUnit)
{
    // The sheet: the designs across, the eight sets down, at a fifth.
    constexpr int kCell = 5;
    platform::Surface sheet;
    ASSERT_TRUE(sheet.Reset(5 * 1024 / kCell, 8 * 768 / kCell));
    for (int d = 0; d < 5; ++d) {
        platform::Surface pictures[2][2][2];
        int row = 0;
        for (int k = 0; k < 2; ++k) {
            for (int l = 0; l < 2; ++l) {
                for (int u = 0; u < 2; ++u, ++row) {
                    const std::string path = PicturePath(kKinds[k], kLanguages[l], kUnits[u], kDesigns[d]);
                    platform::Surface& picture = pictures[k][l][u];
                    ASSERT_TRUE(raster_test::ReadPng(path, picture)) << path;
                    ASSERT_EQ(picture.Width(), 1024) << path;
                    ASSERT_EQ(picture.Height(), 768) << path;
                    int clear = 0;
                    for (int y = 0; y < 768; ++y)
                        for (int x = 0; x < 1024; ++x)
                            clear += (picture.Pixel(x, y) >> 24) != 0xFF;
                    EXPECT_EQ(clear, 0) << path << " is not opaque";
                    for (int y = 0; y < 768 / kCell; ++y)
                        for (int x = 0; x < 1024 / kCell; ++x)
                            sheet.SetPixel(d * 1024 / kCell + x, row * 768 / kCell + y,
                                           picture.Pixel(x * kCell + kCell / 2, y * kCell + kCell / 2));
                }
            }
        }
        // Words differ: hundreds of pixels at least.
        for (int a = 0; a < 2; ++a) {
            for (int b = 0; b < 2; ++b) {
                EXPECT_GT(Differences(pictures[0][a][b], pictures[1][a][b]), 500) << kDesigns[d] << " kind";
                EXPECT_GT(Differences(pictures[a][0][b], pictures[a][1][b]), 500) << kDesigns[d] << " language";
                EXPECT_GT(Differences(pictures[a][b][0], pictures[a][b][1]), 500) << kDesigns[d] << " unit";
            }
        }
    }
    const std::string sheetPath = std::string(TOLVA_ASSET_DIR) + "/../certificate_contact_sheet.png";
    EXPECT_TRUE(platform::WriteSurfacePng(sheet, sheetPath)) << sheetPath;
}

}  // namespace
