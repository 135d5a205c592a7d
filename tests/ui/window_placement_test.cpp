// Placement of windows from the "x", "y", "w", "h" and "align" codes of
// their style.
#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/window_placement.h"

namespace {

// Each case's code reaches the same path: a fresh 1024 x 768 parent, then Init on a new child.
// Worked examples: 80000 centres, so x = (1024 - 200) / 2 = 412. 80010 adds an offset of 10,
// giving 422. 40001 is an offset of -39999 from centre: 507 - 39999 = -39492. With align 2 the x
// is the right edge, so 160000 - 10 ends at 1014.
TEST(WindowPlacement, CodesResolveAgainstTheParent)
{
    struct Case {
        const char* what;
        MapStyle style;
        TRect expected;  // in the 1024 x 768 parent
    };
    const Case cases[] = {
        {"plain pixels", {{"x", 10}, {"y", 20}, {"w", 30}, {"h", 40}}, TRect(10, 20, 40, 60)},
        {"negative x without align: from the right edge", {{"x", -20}, {"w", 100}, {"h", 10}},
         TRect(1004, 0, 1104, 10)},
        {"negative width extends backward", {{"x", -20}, {"w", -100}, {"h", 10}}, TRect(904, 0, 1004, 10)},
        {"centred", {{"x", 80000}, {"w", 200}, {"y", 80000}, {"h", 100}}, TRect(412, 334, 612, 434)},
        {"centred with an offset", {{"x", 80010}, {"w", 200}, {"h", 10}}, TRect(422, 0, 622, 10)},
        {"far edge with the right edge as anchor", {{"x", 160000}, {"align", 2}, {"w", 50}, {"h", 10}},
         TRect(974, 0, 1024, 10)},
        {"10 from the right edge", {{"x", 160000 - 10}, {"align", 2}, {"w", 50}, {"h", 10}},
         TRect(964, 0, 1014, 10)},
        {"bottom anchor", {{"y", 700}, {"align", 8}, {"w", 10}, {"h", 50}}, TRect(0, 650, 10, 700)},
        {"centre anchor", {{"x", 512}, {"align", 1}, {"w", 100}, {"h", 10}}, TRect(462, 0, 562, 10)},
        {"negative x with align is plain", {{"x", -20}, {"align", 0}, {"w", 100}, {"h", 10}},
         TRect(-20, 0, 80, 10)},
        {"relative width up to the far edge", {{"x", 24}, {"w", 160000}, {"h", 10}}, TRect(24, 0, 1024, 10)},
        {"relative width, 10 short", {{"x", 24}, {"w", 160000 - 10}, {"h", 10}}, TRect(24, 0, 1014, 10)},
        {"centred with a relative width", {{"x", 80010}, {"w", 160000}, {"h", 10}}, TRect(20, 0, 1024, 10)},
        {"40000 is still pixels", {{"x", 40000}, {"w", 10}, {"h", 10}}, TRect(40000, 0, 40010, 10)},
        {"40001 is centred", {{"x", 40001}, {"w", 10}, {"h", 10}}, TRect(-39492, 0, -39482, 10)},
        {"relative width backwards to the near edge", {{"x", 300}, {"w", -160000}, {"h", 10}},
         TRect(0, 0, 300, 10)},
        {"relative width backwards, 10 short", {{"x", 300}, {"w", -(160000 - 10)}, {"h", 10}},
         TRect(10, 0, 300, 10)},
    };
    for (const Case& c : cases) {
        // Labels the failing case, since every case shares one EXPECT.
        SCOPED_TRACE(c.what);
        // A new parent per case, so no placement carries over between cases.
        TWindow parent;
        parent.SetSize(1024, 768);
        TWindow* child = parent.AttachChild(std::make_unique<TWindow>(), false);
        child->Init(c.style);
        EXPECT_EQ(RectText(child->GetRect()), RectText(c.expected));
    }
}

TEST(WindowPlacement, OnlyWhatIsStillZeroIsFilledIn)
{
    TWindow parent;
    parent.SetSize(1024, 768);
    TWindow* child = parent.AttachChild(std::make_unique<TWindow>(), false);
    child->SetPosition(5, 0);
    child->SetSize(0, 8);
    // Only fields still zero take their codes. x stays 5 and height stays 8, while y becomes 200
    // and width becomes 300, so the right edge is 5 + 300 = 305.
    child->ApplyPlacement(MapStyle{{"x", 100}, {"y", 200}, {"w", 300}, {"h", 400}});
    EXPECT_EQ(RectText(child->GetRect()), "5,200,305,208");
}

TEST(WindowPlacement, WaitsForTheParentsSize)
{
    TWindow parent;
    TWindow* child = parent.AttachChild(std::make_unique<TWindow>(), false);
    const MapStyle style{{"x", -10}, {"w", 100}, {"h", 10}};
    // The parent has no size yet, so the child stays all zero rather than resolving -10 against a
    // zero width.
    child->ApplyPlacement(style);
    EXPECT_EQ(RectText(child->GetRect()), "0,0,0,0");

    parent.SetSize(1024, 768);
    // Applying the same style again once the parent is 1024 wide gives x = 1024 - 10 = 1014.
    child->ApplyPlacement(style);
    EXPECT_EQ(RectText(child->GetRect()), "1014,0,1114,10");
}

TEST(WindowPlacement, ACentredWindowIsPlacedOnceItFitsItsChildren)
{
    TWindow parent;
    parent.SetSize(1024, 768);
    TWindow* dialog = parent.AttachChild(std::make_unique<TWindow>(), false);
    MapStyle style{{"x", 80000}, {"y", 80000}};
    style.bools["fit"] = true;
    style.strings["name"] = "dialog";

    // Centring needs a size, and with "fit" that size comes from the children, which don't exist
    // yet.
    dialog->Init(style);  // no size yet: not placed
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(RectText(dialog->GetRect()), "0,0,0,0");

    TWindow* content = dialog->AttachChild(std::make_unique<TWindow>(), false);
    content->SetSize(200, 100);
    // PostInit fits the dialog to its 200 x 100 child, then centres it: (1024 - 200) / 2 = 412 and
    // (768 - 100) / 2 = 334.
    dialog->PostInit(style);
    EXPECT_EQ(RectText(dialog->GetRect()), "412,334,612,434");
}

TEST(WindowPlacement, AModalLayerAlwaysFitsItsChildren)
{
    TModalWindow dialog;
    TWindow* content = dialog.AttachChild(std::make_unique<TWindow>(), false);
    content->SetSize(120, 80);
    // Even an empty style fits the modal window to its 120 x 80 child.
    dialog.PostInit(MapStyle{});
    EXPECT_EQ(dialog.GetWidth(), 120);
    EXPECT_EQ(dialog.GetHeight(), 80);
}

TEST(WindowPlacement, WithoutAParentOnlyTheAnchorsApply)
{
    TWindow window;
    // With no parent there is nothing to resolve codes against. Align 2 still makes 300 the right
    // edge, so the left edge is 300 - 100 = 200.
    window.ApplyPlacement(MapStyle{{"x", 300}, {"align", 2}, {"w", 100}, {"h", 10}});
    EXPECT_EQ(RectText(window.GetRect()), "200,0,300,10");
}

TEST(WindowPlacement, ResolveAxisForScriptPositions)
{
    int32_t pos = 80000;
    int32_t size = 100;
    // A centre code resolves against the given length: (1024 - 100) / 2 = 462, and the size is
    // left unchanged.
    ResolveAxis(pos, size, 1024, false, false, false);
    EXPECT_EQ(pos, 462);
    EXPECT_EQ(size, 100);

    pos = 160000;
    size = 100;
    // With these flags the far-edge code resolves to the length itself, 768, and is not shifted
    // back by the size.
    ResolveAxis(pos, size, 768, false, false, false);
    EXPECT_EQ(pos, 768);
}

TEST(WindowPlacement, HugeCodesFromAStyleStayWithinRange)
{
    TWindow parent;
    parent.SetSize(1024, 768);
    TWindow* child = parent.AttachChild(std::make_unique<TWindow>(), false);
    // The codes are far beyond the int range, and the test only checks that the resulting edges
    // stay within plus or minus 2^29.
    child->ApplyPlacement(MapStyle{{"x", 1e12}, {"w", -1e12}, {"y", -1e300}, {"h", 1e300}});
    const TRect& rect = child->GetRect();
    EXPECT_LE(rect.right, 1 << 29);
    EXPECT_GE(rect.left, -(1 << 29));
}

}  // namespace
