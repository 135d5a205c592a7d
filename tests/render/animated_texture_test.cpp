// Animated textures: the binary and XML animation files, the default script,
// the file and image search, the cache, and drawing frames.
#include "render/animated_texture.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset_map.h"
#include "tests/platform/raster_test_util.h"
#include "tests/render/sprite_test_support.h"

namespace {

using sprite_test::AnmFrame;
using sprite_test::Bytes;
using sprite_test::MakeAnm;
using sprite_test::ScreenRig;

// Copies exactly Length() characters instead of stopping at the first zero byte, so a comparison
// sees everything the string holds.
std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// Sets only position, size and registration; alpha, name, points and transform keep AnmFrame's
// defaults, and registration defaults to (0, 0).
AnmFrame Frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t regx = 0, int32_t regy = 0)
{
    AnmFrame f;
    f.x = x;
    f.y = y;
    f.w = w;
    f.h = h;
    f.regx = regx;
    f.regy = regy;
    return f;
}

// --- The binary form -----------------------------------------------------------------------

TEST(AnimationDefaultScript, ShowsEveryFrameOnce)
{
    // Frame numbers are 1-based and run up to the count, after a fixed delay(60). With a count of
    // 0 the frames line is left out altogether.
    EXPECT_EQ(Str(MakeDefaultAnimationScript(2)), "function DoAnim()\n    delay(60);\n    frames{1,2};\nend\n");
    EXPECT_EQ(Str(MakeDefaultAnimationScript(0)), "function DoAnim()\n    delay(60);\nend\n");
    EXPECT_EQ(Str(MakeDefaultAnimationScript(12)),
              "function DoAnim()\n    delay(60);\n    frames{1,2,3,4,5,6,7,8,9,10,11,12};\nend\n");
}

// The sequence name, source and 64 x 32 image size are not passed in here, so the expected values
// are the ones MakeAnm writes itself.
TEST(AnimationBinary, ReadsBothVersions)
{
    AnmFrame first = Frame(0, 0, 16, 8, 3, 4);
    first.alpha = 0.5f;
    first.name = "stand";
    first.points = {{5, 6, "hand"}, {7, 8, "foot"}};
    AnmFrame second = Frame(16, 0, 20, 12);
    // The six floats fill a through ty in order: index 0 is checked as a and index 5 as ty.
    const float transform[6] = {2.0f, 0.0f, 0.0f, 1.0f, 3.0f, -1.0f};
    std::memcpy(second.transform, transform, sizeof transform);

    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        const std::string file = MakeAnm(version, "atlas.png", {first, second}, nullptr, "atlas_mask.png");
        TAnimationData data;
        // ASSERT rather than EXPECT, because the checks below index into frames and would run past
        // the end if the read failed.
        ASSERT_TRUE(ReadAnimationBinary(file.data(), file.size(), data));
        EXPECT_EQ(Str(data.sequenceName), "walk");
        EXPECT_EQ(Str(data.source), "artist");
        EXPECT_EQ(data.imageRegX, 3);
        EXPECT_EQ(data.imageRegY, 4);
        EXPECT_EQ(data.imageWidth, 64);
        EXPECT_EQ(data.imageHeight, 32);
        EXPECT_EQ(Str(data.imageName), "atlas.png");
        EXPECT_EQ(Str(data.maskName), "atlas_mask.png");
        ASSERT_EQ(data.frames.size(), 2u);
        const TAnimationFrame& f = data.frames[0];
        EXPECT_EQ(f.w, 16);
        EXPECT_EQ(f.h, 8);
        EXPECT_EQ(f.regx, 3);
        EXPECT_EQ(f.regy, 4);
        EXPECT_EQ(Str(f.name), "stand");
        // Only version 2 carries an alpha per frame.
        EXPECT_FLOAT_EQ(f.alpha, version == 2 ? 0.5f : 1.0f);
        // The first frame's transform was never set, so it counts as absent; the second frame's
        // was copied in above.
        EXPECT_FALSE(f.HasTransform());
        ASSERT_EQ(f.points.size(), 2u);
        EXPECT_EQ(Str(f.points[1].name), "foot");
        EXPECT_EQ(f.points[1].x, 7);
        EXPECT_TRUE(data.frames[1].HasTransform());
        EXPECT_FLOAT_EQ(data.frames[1].a, 2.0f);
        EXPECT_FLOAT_EQ(data.frames[1].ty, -1.0f);
        // These are maxima over all frames: max(16, 20) = 20 and max(8, 12) = 12.
        EXPECT_EQ(data.widestFrame, 20);
        EXPECT_EQ(data.tallestFrame, 12);
        // MakeAnm was given no script, so the reader supplies the default script for the two
        // frames it read.
        EXPECT_EQ(Str(data.script), "function DoAnim()\n    delay(60);\n    frames{1,2};\nend\n");
    }
}

// Every broken variant starts from one valid file. It is either truncated, has a 4-byte tag
// swapped, or keeps a prefix and appends hand-written sections after it.
TEST(AnimationBinary, ByteFixtures)
{
    const std::string script = "function DoAnim() frames{2} end";
    const std::string good = MakeAnm(2, "atlas.png", {Frame(0, 0, 8, 8)}, &script);
    // These offsets mark where each section begins, so substr(0, framesAt) keeps everything before
    // the frames and substr(0, scriptAt) everything before the script.
    const size_t framesAt = good.find("FRMS");
    const size_t scriptAt = good.find("SCRP");
    // Tags are four bytes long, so replacing four bytes at the first match swaps one tag for
    // another of the same length.
    auto replaced = [&](const std::string& tag, const char* with) {
        std::string bytes = good;
        bytes.replace(bytes.find(tag), 4, with);
        return bytes;
    };
    // A string of 100 bytes of which only "cut" is there.
    Bytes longName;
    // The declared length of 100 runs past the end of the bytes. The reader clips the string to
    // the 3 bytes left, giving "cut".
    longName.Raw(good.substr(0, scriptAt)).Tag("SCRP").Int(100).Raw("cut");
    Bytes zeroInName;
    // The explicit length of 7 keeps the embedded zero in the string. The reader stops at that
    // zero and keeps "one".
    zeroInName.Raw(good.substr(0, scriptAt)).Tag("SCRP").Str(std::string("one\0two", 7));
    Bytes negativeCount;
    // A count of -3 is read as no frames at all, and reading goes on to the script section, which
    // yields "x".
    negativeCount.Raw(good.substr(0, framesAt)).Tag("FRMS").Int(-3).Tag("SCRP").Str("x");
    Bytes hugeCount;
    // A count of 0x7FFFFFFF with only 64 bytes behind it makes the read fail instead of allocating
    // that many frames.
    hugeCount.Raw(good.substr(0, framesAt)).Tag("FRMS").Int(0x7FFFFFFF).Raw(std::string(64, '\0'));
    Bytes countTooLarge;
    // Five frames cannot fit in the 4 bytes that follow, so the read fails.
    countTooLarge.Raw(good.substr(0, framesAt)).Tag("FRMS").Int(5).Raw("1234");
    Bytes hugePoints;
    // One frame made of six ints, seven floats and an empty name, followed by a point count of
    // 1000000 backed by only 40 bytes.
    hugePoints.Raw(good.substr(0, framesAt)).Tag("FRMS").Int(1);
    for (int i = 0; i < 6; ++i)
        hugePoints.Int(1);
    for (int i = 0; i < 7; ++i)
        hugePoints.Float(1.0f);
    hugePoints.Str("").Int(1000000).Raw(std::string(40, '\0'));
    Bytes negativeString;
    // A string length of -40 where the sequence name sits. The read fails and, as checked at the
    // end, leaves the name empty.
    negativeString.Tag("ANIM").Int(0).Int(2).Int(-40).Str("src").Tag("IMGN");

    // frames is checked even when ok is false, because a failed read may keep frames it had
    // already read; script is checked only for successful reads.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        int frames;
        std::string script;
    };
    const std::string defaultOne = "function DoAnim()\n    delay(60);\n    frames{1};\nend\n";
    // A missing or unknown section where the script belongs falls back to the default script. A
    // wrong ANIM, IMGN or FRMS tag, or an empty or truncated header, fails the read.
    const Case cases[] = {
        {"whole", good, true, 1, script},
        {"no SCRP", good.substr(0, scriptAt), true, 1, defaultOne},
        {"something else than SCRP", replaced("SCRP", "SCRX"), true, 1, defaultOne},
        {"no frames", MakeAnm(2, "a.png", {}), true, 0, "function DoAnim()\n    delay(60);\nend\n"},
        {"wrong ANIM", replaced("ANIM", "ANIN"), false, 0, ""},
        {"wrong IMGN", replaced("IMGN", "IMGX"), false, 0, ""},
        {"wrong FRMS", replaced("FRMS", "FRMZ"), false, 0, ""},
        {"empty", "", false, 0, ""},
        {"cut short before FRMS", good.substr(0, framesAt), false, 0, ""},
        // A frame cut in the middle reads zeros for the rest.
        {"cut short in FRMS", good.substr(0, framesAt + 8 + 12), true, 1, defaultOne},
        {"string cut to the bytes left", longName.Get(), true, 1, "cut"},
        {"text ends at a zero byte", zeroInName.Get(), true, 1, "one"},
        {"negative frame count", negativeCount.Get(), true, 0, "x"},
        {"frame count beyond the end", hugeCount.Get(), false, 0, ""},
        {"frame count larger than the bytes left", countTooLarge.Get(), false, 0, ""},
        {"point count beyond the end", hugePoints.Get(), false, 1, ""},
        {"negative string length", negativeString.Get(), false, 0, ""},
        {"a frame of negative width is left out",
         MakeAnm(2, "a.png", {Frame(0x7FFFFFFF, 0, INT32_MIN, 4), Frame(0, 0, 8, 8)}), true, 1, defaultOne},
        {"a frame near the 32-bit limits is left out",
         MakeAnm(2, "a.png", {Frame(INT32_MIN, INT32_MIN, 0x7FFFFFFF, 0x7FFFFFFF)}), true, 0,
         "function DoAnim()\n    delay(60);\nend\n"},
    };
    // The frame count is compared on failure too; for "point count beyond the end" the one frame
    // read before the bad count stays in data.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAnimationData data;
        EXPECT_EQ(ReadAnimationBinary(c.bytes.data(), c.bytes.size(), data), c.ok);
        EXPECT_EQ(static_cast<int>(data.frames.size()), c.frames);
        if (c.ok) {
            EXPECT_EQ(Str(data.script), c.script);
        }
    }

    // The frame cut short: what was read, then zeros.
    TAnimationData cut;
    // The 8 covers the "FRMS" tag and the frame count, leaving 12 bytes of the first frame. The
    // width comes back as 0 even though 8 was written, so it lies beyond those 12 bytes.
    const std::string bytes = good.substr(0, framesAt + 8 + 12);
    ASSERT_TRUE(ReadAnimationBinary(bytes.data(), bytes.size(), cut));
    EXPECT_EQ(cut.frames[0].x, 0);
    EXPECT_EQ(cut.frames[0].w, 0);
    EXPECT_FLOAT_EQ(cut.frames[0].a, 0.0f);
    // A transform of all zeros is not the identity, so it counts as present.
    EXPECT_TRUE(cut.frames[0].HasTransform()) << "a transform of zeros, as the file says";

    TAnimationData negative;
    // The return value is already covered in the table. This only checks that nothing of the bad
    // name is kept.
    ReadAnimationBinary(negativeString.Get().data(), negativeString.Size(), negative);
    EXPECT_EQ(Str(negative.sequenceName), "");
}

// --- The XML form --------------------------------------------------------------------------

TEST(AnimationXml, FramesInheritRegistrationAndTransform)
{
    // The second frame omits regx, regy and xform, so it inherits them. <other/> sits inside
    // framelist but is not a frame. The third frame's xform has seven numbers, and the script has
    // both a luascript attribute and text.
    const char* text = "<sequence name=\"jump\" source=\"pens\">\n"
                       "  <img regx=\"1\" regy=\"2\" w=\"64\" h=\"32\" name=\"jump.png\" mask=\"jump_a.png\"/>\n"
                       "  <framelist>\n"
                       "    <frame x=\"0\" y=\"0\" w=\"10\" h=\"20\" regx=\"5\" regy=\"6\" xform=\"2 0 0 3\" "
                       "name=\"a\" alpha=\"0.25\">\n"
                       "      <anchor name=\"hand\" x=\"1\" y=\"2\"/><anchor name=\"hand\" x=\"9\" y=\"9\"/>\n"
                       "    </frame>\n"
                       "    <frame x=\"10\" y=\"0\" w=\"30\" h=\"8\"/>\n"
                       "    <other/>\n"
                       "    <frame x=\"40\" regx=\"7\" regy=\"8\" xform=\"1 0 0 1 4 5 99\"/>\n"
                       "  </framelist>\n"
                       "  <script luascript=\"function DoAnim() frames{3} end\">ignored</script>\n"
                       "</sequence>\n";
    TAnimationData data;
    // strlen gives the length without the terminating zero, which matches how the binary reader is
    // called with an exact size.
    ASSERT_TRUE(ReadAnimationXml(text, std::strlen(text), data));
    EXPECT_EQ(Str(data.sequenceName), "jump");
    EXPECT_EQ(Str(data.source), "pens");
    EXPECT_EQ(data.imageRegX, 1);
    EXPECT_EQ(data.imageRegY, 2);
    EXPECT_EQ(Str(data.imageName), "jump.png");
    EXPECT_EQ(Str(data.maskName), "jump_a.png");
    // Three frames, not four: the <other/> element is skipped.
    ASSERT_EQ(data.frames.size(), 3u);
    const TAnimationFrame& a = data.frames[0];
    EXPECT_FLOAT_EQ(a.alpha, 0.25f);
    // Four numbers fill a, b, c and d, and tx and ty stay 0.
    EXPECT_FLOAT_EQ(a.a, 2.0f);
    EXPECT_FLOAT_EQ(a.d, 3.0f);
    EXPECT_FLOAT_EQ(a.tx, 0.0f);
    // Both anchors named "hand" are kept; a duplicate name does not replace the earlier one.
    ASSERT_EQ(a.points.size(), 2u);
    const TAnimationFrame& b = data.frames[1];
    EXPECT_EQ(b.regx, 5) << "the previous frame's registration";
    EXPECT_EQ(b.regy, 6);
    EXPECT_FLOAT_EQ(b.a, 2.0f) << "the previous frame's transform";
    EXPECT_FLOAT_EQ(b.d, 3.0f);
    // Alpha is not inherited: frame a had 0.25, yet frame b is back at 1.
    EXPECT_FLOAT_EQ(b.alpha, 1.0f);
    const TAnimationFrame& c = data.frames[2];
    EXPECT_EQ(c.regx, 7);
    EXPECT_FLOAT_EQ(c.tx, 4.0f);
    // Only the first six numbers are used, so 5 becomes ty and the trailing 99 is dropped.
    EXPECT_FLOAT_EQ(c.ty, 5.0f) << "six numbers at most";
    // The third frame has no w or h, so 30 comes from frame b and 20 from frame a.
    EXPECT_EQ(data.widestFrame, 30);
    EXPECT_EQ(data.tallestFrame, 20);
    // The luascript attribute is used verbatim, and the element's text "ignored" is not.
    EXPECT_EQ(Str(data.script), "function DoAnim() frames{3} end");
}

TEST(AnimationXml, Fixtures)
{
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        int frames;
        std::string script;
        int firstRegX;
        bool firstHasTransform;
    };
    // In script text, each newline together with the indentation after it becomes a single space.
    // A missing img makes the read return false, yet the frames and default script are still
    // filled in. A root other than sequence reads nothing, and even a one-number xform counts as a
    // transform.
    const Case cases[] = {
        {"script as the element's text",
         "<sequence><img name=\"a.png\"/><framelist><frame w=\"4\"/></framelist>"
         "<script>function DoAnim()\n  frames{1}\nend</script></sequence>",
         true, 1, "function DoAnim() frames{1} end", 0, false},
        {"no img: failed, the rest read", "<sequence><framelist><frame regx=\"3\"/><frame/></framelist></sequence>",
         false, 2, "function DoAnim()\n    delay(60);\n    frames{1,2};\nend\n", 3, false},
        {"no sequence", "<animation><img name=\"a.png\"/></animation>", false, 0, "", 0, false},
        {"no framelist", "<sequence><img name=\"a.png\"/></sequence>", true, 0,
         "function DoAnim()\n    delay(60);\nend\n", 0, false},
        {"first frame without regx and xform", "<sequence><img/><framelist><frame/></framelist></sequence>", true, 1,
         "function DoAnim()\n    delay(60);\n    frames{1};\nend\n", 0, false},
        {"a short transform", "<sequence><img/><framelist><frame xform=\"0.5\"/></framelist></sequence>", true, 1,
         "function DoAnim()\n    delay(60);\n    frames{1};\nend\n", 0, true},
        // Left out: a negative size, coordinates beyond any image (saturated
        // from 99999999999), a frame reaching past the largest image. What
        // the next frame inherits is still the file's previous frame.
        {"frames that fit no image are left out",
         "<sequence><img/><framelist><frame x=\"2147483647\" w=\"-2147483648\" h=\"4\" regx=\"9\"/>"
         "<frame x=\"99999999999\" w=\"4\"/><frame w=\"4\" h=\"-1\"/><frame x=\"4093\" w=\"4\"/>"
         "<frame x=\"4092\" y=\"4095\" w=\"4\" h=\"1\"/></framelist></sequence>",
         true, 1, "function DoAnim()\n    delay(60);\n    frames{1};\nend\n", 9, false},
    };
    // ASSERT on the count because frames[0] is read below. An empty expected script means the
    // script is not checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAnimationData data;
        EXPECT_EQ(ReadAnimationXml(c.text.data(), c.text.size(), data), c.ok);
        ASSERT_EQ(static_cast<int>(data.frames.size()), c.frames);
        if (!c.script.empty()) {
            EXPECT_EQ(Str(data.script), c.script);
        }
        if (c.frames > 0) {
            EXPECT_EQ(data.frames[0].regx, c.firstRegX);
            EXPECT_EQ(data.frames[0].HasTransform(), c.firstHasTransform);
        }
    }
}

TEST(AnimationXml, ReadsThePackedForm)
{
    const std::string text = "<sequence name=\"packed\"><img name=\"p.png\"/><framelist><frame w=\"3\" h=\"4\"/>"
                             "<frame w=\"5\" h=\"6\"/></framelist></sequence>";
    // compressBound gives the worst-case packed size. compress then lowers packedSize to the real
    // size, and that real size is what the header records.
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
                       static_cast<uLong>(text.size())),
              Z_OK);
    Bytes file;
    // The packed form is a "ZXML" tag, the packed size, the unpacked size, and then the zlib
    // stream.
    file.Tag("ZXML").Int(static_cast<int32_t>(packedSize)).Int(static_cast<int32_t>(text.size()));
    file.Raw(std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    TAnimationData data;
    ASSERT_TRUE(ReadAnimationXml(file.Get().data(), file.Size(), data));
    EXPECT_EQ(Str(data.sequenceName), "packed");
    ASSERT_EQ(data.frames.size(), 2u);
    EXPECT_EQ(data.frames[1].h, 6);
}

// --- Textures: files, images, the cache ---------------------------------------------------

class AnimatedTextureTest : public ::testing::Test {
protected:
    // A w x h picture of one colour.
    void AddImage(const std::string& name, uint32_t w, uint32_t h, uint32_t argb)
    {
        // Writes the PNG into the rig's file set, which is where TAnimatedTexture::Get looks for
        // files.
        rig.files.Add(name, image_test::WriteRgbaPng(w, h, std::vector<uint32_t>(w * h, argb)));
    }

    // Each test gets its own 64 x 48 screen and file set.
    ScreenRig rig{64, 48};
};

// walk.xml and walk.anm both exist, so the script shows which one was loaded. The folder is the
// path up to and including its last slash, and atlas.png is resolved inside it.
TEST_F(AnimatedTextureTest, LooksForTheNameThenXmlThenAnm)
{
    AddImage("anims/atlas.png", 8, 8, 0xFFFF0000);
    const std::string xmlScript = "function DoAnim() end -- xml";
    const std::string anmScript = "function DoAnim() end -- anm";
    rig.files.Add("anims/walk.xml",
                  "<sequence><img name=\"atlas.png\"/><script luascript=\"" + xmlScript + "\"/></sequence>");
    rig.files.Add("anims/walk.anm", MakeAnm(2, "atlas.png", {Frame(0, 0, 8, 8)}, &anmScript));
    rig.files.Add("anims/run.anm", MakeAnm(2, "atlas.png", {Frame(0, 0, 8, 8)}, &anmScript));

    auto walk = TAnimatedTexture::Get("anims/walk", "", "");
    ASSERT_TRUE(walk);
    EXPECT_EQ(Str(walk->GetScript()), xmlScript);
    EXPECT_EQ(Str(walk->GetFolder()), "anims/");
    // Given "walk.anm", the exact name is tried before any .xml or .anm is appended, so the binary
    // file wins here.
    auto named = TAnimatedTexture::Get("anims/walk.anm", "", "");
    ASSERT_TRUE(named);
    EXPECT_EQ(Str(named->GetScript()), anmScript) << "the name itself comes first";
    auto run = TAnimatedTexture::Get("anims/run", "", "");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->GetFrameCount(), 1);

    // No file matches the name, the name plus .xml, or the name plus .anm, so Get returns null.
    EXPECT_FALSE(TAnimatedTexture::Get("anims/missing", "", ""));
    // A file that is neither form.
    rig.files.Add("anims/notes.txt", "ANIM");
    // Four bytes that start like the binary tag but hold nothing more are read as neither form, so
    // Get returns null.
    EXPECT_FALSE(TAnimatedTexture::Get("anims/notes.txt", "", ""));
    // An XML file without "img" fails.
    rig.files.Add("anims/noimg.xml", "<sequence/>");
    // The XML reader fails without an img element, and so does Get.
    EXPECT_FALSE(TAnimatedTexture::Get("anims/noimg", "", ""));
}

TEST_F(AnimatedTextureTest, ImagesAreLookedForInTheAnimationsFolderFirst)
{
    rig.files.Add("games/pond/frog.anm", MakeAnm(2, "frog.png", {Frame(0, 0, 4, 4)}));
    AddImage("games/pond/frog.png", 4, 4, 0xFF00FF00);
    AddImage("frog.png", 4, 4, 0xFFFF0000);
    AddImage("other.png", 4, 4, 0xFF0000FF);

    auto texture = TAnimatedTexture::Get("games/pond/frog", "", "");
    ASSERT_TRUE(texture);
    // Green comes only from the copy in the animation's folder, so the red top-level frog.png was
    // not used.
    EXPECT_EQ(texture->GetData()->GetSurface()->Pixel(1, 1), 0xFF00FF00u);

    // An override found only at the top.
    auto overridden = TAnimatedTexture::Get("games/pond/frog", "other.png", "");
    ASSERT_TRUE(overridden);
    EXPECT_NE(overridden, texture);
    EXPECT_EQ(overridden->GetData()->GetSurface()->Pixel(1, 1), 0xFF0000FFu);

    // Without any image the texture does not load.
    rig.files.Add("games/pond/toad.anm", MakeAnm(2, "toad.png", {Frame(0, 0, 4, 4)}));
    // toad.png exists neither in the folder nor at the top level.
    EXPECT_FALSE(TAnimatedTexture::Get("games/pond/toad", "", ""));
}

TEST_F(AnimatedTextureTest, TheMaskImageGivesTheAlpha)
{
    rig.files.Add("fx/glow.anm", MakeAnm(2, "glow.png", {Frame(0, 0, 4, 4)}, nullptr, "glow_a.png"));
    AddImage("fx/glow.png", 4, 4, 0xFFFFFFFF);
    // The mask is an RGB image with no alpha of its own; its grey level of 0x40 becomes the
    // texture's alpha, checked in the top byte.
    rig.files.Add("fx/glow_a.png", image_test::WriteRgbPng(4, 4, std::vector<uint32_t>(16, 0x404040)));
    auto texture = TAnimatedTexture::Get("fx/glow", "", "");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetData()->GetSurface()->Pixel(0, 0) >> 24, 0x40u);
}

TEST_F(AnimatedTextureTest, TheCacheSharesOneTexturePerNameAndOverrides)
{
    rig.files.Add("a.anm", MakeAnm(2, "a.png", {Frame(0, 0, 4, 4)}));
    AddImage("a.png", 4, 4, 0xFFFFFFFF);
    AddImage("b.png", 4, 4, 0xFFFFFFFF);
    auto first = TAnimatedTexture::Get("a", "", "");
    ASSERT_TRUE(first);
    // Getting the same name with the same overrides returns the very same object.
    EXPECT_EQ(TAnimatedTexture::Get("a", "", ""), first);
    // A different mask override is a different cache entry, even though the animation file is the
    // same.
    auto masked = TAnimatedTexture::Get("a", "", "b.png");
    ASSERT_TRUE(masked);
    EXPECT_NE(masked, first);
    EXPECT_EQ(TAnimatedTexture::Get("a", "", "b.png"), masked);

    // The asset map finds "a.anm" and loads it as an animation, kept alive
    // by the map.
    TAnimatedTexture::RegisterLoaders(*rig.manager);
    TAssetMap map;
    std::weak_ptr<TAsset> kept = map.AddAsset("a");
    ASSERT_FALSE(kept.expired());
    EXPECT_TRUE(kept.lock()->IsKindOf(TAnimatedTexture::ClassId()));
    EXPECT_EQ(kept.lock(), std::static_pointer_cast<TAsset>(TAnimatedTexture::Get("a.anm", "", "")));
}

TEST_F(AnimatedTextureTest, FramesAndPoints)
{
    AnmFrame frame = Frame(0, 0, 40, 10, 10, 2);
    // Two points share the name "eye" to show that lookups return the first one.
    frame.points = {{1, 2, "eye"}, {3, 4, "eye"}, {5, 6, "tail"}};
    rig.files.Add("f.anm", MakeAnm(2, "f.png", {frame, Frame(0, 0, 0, 0)}));
    AddImage("f.png", 48, 16, 0xFFFFFFFF);
    auto texture = TAnimatedTexture::Get("f", "", "");
    ASSERT_TRUE(texture);

    EXPECT_EQ(texture->GetCurrentFrame(), 0);
    EXPECT_EQ(texture->GetWidth(), 40u);
    // The sentinel -7 reveals whether a failed lookup wrote to x and y.
    int32_t x = -7, y = -7;
    EXPECT_TRUE(texture->GetPoint("eye", x, y));
    EXPECT_EQ(x, 1) << "the first match";
    EXPECT_TRUE(texture->GetFramePoint(0, "tail", x, y));
    EXPECT_EQ(y, 6);
    x = y = -7;
    // Names match case-sensitively, and frame indexes 2 and -1 lie outside the two frames. None of
    // these failures touch x or y.
    EXPECT_FALSE(texture->GetFramePoint(0, "Tail", x, y));
    EXPECT_FALSE(texture->GetFramePoint(2, "eye", x, y));
    EXPECT_FALSE(texture->GetFramePoint(-1, "eye", x, y));
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
    texture->GetFrameRegistration(0, x, y);
    EXPECT_EQ(x, 10);

    // A frame of width 0 is the whole atlas.
    texture->SetFrame(1);
    EXPECT_EQ(texture->GetWidth(), 48u);
    EXPECT_EQ(texture->GetHeight(), 16u);
    // Indexes above the last frame and below -1 are ignored. -1 itself is accepted and selects no
    // frame, which reports width 0.
    texture->SetFrame(2);
    texture->SetFrame(-2);
    EXPECT_EQ(texture->GetCurrentFrame(), 1) << "out of range: ignored";
    texture->SetFrame(-1);
    EXPECT_EQ(texture->GetCurrentFrame(), -1);
    EXPECT_EQ(texture->GetWidth(), 0u);
}

// A 32 x 8 atlas of four 8 x 8 frames, each with a coloured corner that shows
// flips: frame k has colour k and a white top-left 3 x 3 corner.
std::string FourFrameAtlas()
{
    // For example, pixel (10, 1) has x % 8 = 2 and y = 1, so it is white, while (13, 1) takes
    // colours[1].
    const uint32_t colours[4] = {0xFFFF4040, 0xFF40FF40, 0xFF4040FF, 0xFFFFFF40};
    std::vector<uint32_t> pixels(32 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[y * 32 + x] = (x % 8 < 3 && y < 3) ? 0xFFFFFFFF : colours[x / 8];
    return image_test::WriteRgbaPng(32, 8, pixels);
}

TEST_F(AnimatedTextureTest, DrawsFramesWithFlipsAndTheirTransforms)
{
    AnmFrame sheared = Frame(24, 0, 8, 8, 4, 4);
    const float shear[6] = {1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f};
    std::memcpy(sheared.transform, shear, sizeof shear);
    AnmFrame faded = Frame(8, 0, 8, 8, 0, 0);
    faded.alpha = 0.5f;
    rig.files.Add("strip.anm", MakeAnm(2, "strip.png",
                                       {Frame(0, 0, 8, 8, 2, 2), Frame(8, 0, 8, 8, 4, 4), Frame(16, 0, 8, 8, 4, 4),
                                        sheared, faded, Frame(0, 0, 0, 0, 0, 0)}));
    rig.files.Add("strip.png", FourFrameAtlas());
    auto texture = TAnimatedTexture::Get("strip", "", "");
    ASSERT_TRUE(texture);

    rig.Frame([&] {
        texture->SetFrame(0);
        // Registration (2, 2) placed at (6, 6) puts the frame's top-left at (4, 4), so its white
        // corner covers 4..6 and (7, 7) is already red.
        texture->Draw(TDrawParams(TVec2(6, 6), 1.0f, 1.0f, 0));  // registration (2, 2) at (6, 6)
        texture->SetFrame(1);
        // Registration (4, 4) at (20, 8) gives x 16..23. Flipped horizontally, the corner lands on
        // columns 21..23, so (23, 5) is white and (17, 5) is green.
        texture->Draw(TDrawParams(TVec2(20, 8), 1.0f, 1.0f, TDrawParams::kFlipHorizontal));
        texture->SetFrame(2);
        texture->Draw(TDrawParams(TVec2(32, 8), 1.0f, 1.0f, TDrawParams::kFlipVertical));
        texture->SetFrame(3);
        texture->Draw(TDrawParams(TVec2(46, 8), 1.0f, 1.0f, 0));
        texture->SetFrame(4);
        texture->Draw(TDrawParams(TVec2(4, 36), 1.0f, 1.0f, 0));
        // The whole atlas, flipped both ways, and a source rectangle inside
        // a frame.
        texture->SetFrame(5);
        texture->Draw(
            TDrawParams(TVec2(40, 24), 1.0f, 1.0f, TDrawParams::kFlipHorizontal | TDrawParams::kFlipVertical));
        texture->SetFrame(1);
        // kUseSourceRect makes Draw use part.sourceRect, here the top-left 4 x 4 of frame 1.
        TDrawParams part(TVec2(56, 36), 1.0f, 2.0f, TDrawParams::kUseSourceRect);
        part.sourceRect = TRect(0, 0, 4, 4);
        texture->Draw(part);
        // With no frame selected, this draw's effect is judged only through the golden image.
        texture->SetFrame(-1);
        texture->Draw(TDrawParams(TVec2(50, 30), 1.0f, 1.0f, 0));
    });
    EXPECT_EQ(rig.Pixel(4, 4), 0xFFFFFFFFu) << "frame 0's corner at its registration offset";
    EXPECT_EQ(rig.Pixel(7, 7), 0xFFFF4040u);
    EXPECT_EQ(rig.Pixel(23, 5), 0xFFFFFFFFu) << "flipped: the corner on the right";
    EXPECT_EQ(rig.Pixel(17, 5), 0xFF40FF40u);
    // Compares the whole frame with the stored golden image "animated_frames" in the "sprites"
    // set.
    EXPECT_TRUE(raster_test::MatchesGolden(rig.LastFrame(), "animated_frames", "sprites"));
}

TEST_F(AnimatedTextureTest, ExtremeNumbersDrawNothingOutsideTheClip)
{
    // The fixture's frames that fit an image: huge, mirrored huge, infinite
    // and NaN transforms, infinite and NaN alphas, a registration point at
    // the 32-bit limits, a translation near the floats' limit. Each drawn at
    // (20, 12) inside the clip (8, 4)-(40, 28) of a white atlas.
    rig.files.Add("anims/extreme.xml", file_test::ReadBytes(TOLVA_TEST_DATA "/fuzz/anm/extreme_numbers.xml"));
    AddImage("anims/atlas.png", 8, 4, 0xFFFFFFFF);
    auto texture = TAnimatedTexture::Get("anims/extreme", "", "");
    ASSERT_TRUE(texture);
    // Eight frames fit the 8 x 4 image, and the loader logs a message naming each of frames 1 to
    // 4.
    ASSERT_EQ(texture->GetFrameCount(), 8);
    for (int frame : {1, 2, 3, 4})
        EXPECT_TRUE(rig.Logged("Animation \"extreme\": frame " + std::to_string(frame))) << frame;
    EXPECT_EQ(texture->GetAnimation().widestFrame, 4);

    const TRect clip(8, 4, 40, 28);
    // drawn is a half-open rectangle clipped to clip. Every pixel outside it must stay the black
    // background.
    struct Case {
        const char* what;
        TRect drawn;  // within the clip; empty for nothing
    } const cases[] = {
        {"scaled by 1e37: right of and below the position", TRect(20, 12, 40, 28)},
        {"mirrored, scaled by 1e37: left of and below it", TRect(8, 12, 20, 28)},
        {"an infinite scale", TRect()},
        {"a NaN transform", TRect()},
        {"an infinite alpha: opaque", TRect(20, 12, 24, 16)},
        {"a NaN alpha: transparent", TRect()},
        {"a registration point at the 32-bit limits", TRect()},
        {"moved by 3e38", TRect()},
    };
    // Case i describes frame i, so the table order must follow the frames in the fixture file.
    for (int i = 0; i < 8; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        texture->SetFrame(i);
        rig.Frame([&] {
            // Only the draw is clipped; the scan below covers the whole 64 x 48 screen, so
            // anything drawn outside the clip is counted as wrong.
            rig.renderer->PushClipRect(clip);
            texture->Draw(TDrawParams(TVec2(20, 12), 1.0f, 1.0f, 0));
            rig.renderer->PopClipRect();
        });
        int wrong = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // Right and bottom are exclusive, so TRect(20, 12, 24, 16) covers a 4 x 4 block.
                const bool in = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
                wrong += rig.Pixel(x, y) != (in ? 0xFFFFFFFFu : 0xFF000000u);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(AnimatedTextureTest, FlippingPlacesTheRegistrationPointMirrored)
{
    // A frame 40 wide with regx 10: drawn at x = 32 it spans 22..61, and
    // flipped 2..41 (its centre at x = 30 of the frame).
    rig.files.Add("wide.anm", MakeAnm(2, "wide.png", {Frame(0, 0, 40, 4, 10, 0)}));
    // One white 40 x 4 image with no flip-revealing corner, so only each edge's position is
    // tested.
    rig.files.Add("wide.png", image_test::WriteRgbaPng(40, 4, std::vector<uint32_t>(160, 0xFFFFFFFF)));
    auto texture = TAnimatedTexture::Get("wide", "", "");
    ASSERT_TRUE(texture);
    for (int32_t flags : {0, static_cast<int>(TDrawParams::kFlipHorizontal)}) {
        SCOPED_TRACE(flags);
        // Flipping horizontally mirrors the registration to 40 - 10 = 30 from the frame's left, so
        // the left edge moves from 32 - 10 = 22 to 32 - 30 = 2.
        rig.Frame([&] { texture->Draw(TDrawParams(TVec2(32, 10), 1.0f, 1.0f, flags)); });
        // Checks one pixel on each side of both edges: the frame covers left..left+39 on the row y
        // = 12.
        const int left = flags ? 2 : 22;
        EXPECT_EQ(rig.Pixel(left - 1, 12), 0xFF000000u);
        EXPECT_EQ(rig.Pixel(left, 12), 0xFFFFFFFFu);
        EXPECT_EQ(rig.Pixel(left + 39, 12), 0xFFFFFFFFu);
        EXPECT_EQ(rig.Pixel(left + 40, 12), 0xFF000000u);
    }
}

}  // namespace
