/*
 * Sets up the on-screen keyboard window and shows hand poses on it. PostInit picks a row of a
 * fixed mode table and reads the window's attributes. It sets the text alpha factor and the scale
 * before the layout is loaded and BuildSprites hangs the keys and caps under a root sprite. When
 * hands are shown, it then loads the poses, makes both hand sprites with the rest pose and reads
 * ahead every hand picture into a map that HandPicture fills. The numeric mode, set first, leaves
 * the left hand out everywhere.
 */
#include "screens/lesson/keyboard/keyboard_base.h"

#include <cmath>

#include "render/sprite.h"
#include "render/texture.h"
#include "screens/lesson/keyboard/key_rows.h"
#include "screens/lesson/keyboard/key_text.h"
#include "tutor/settings.h"
#include "tutor/tutor_context.h"
#include "tutor/user_profile.h"
#include "ui/style_lookup.h"

namespace {

// Indexed by the mode enum, so the rows must stay in its order; the report row places no window.
constexpr BKeyboardBase::ModeInfo kModes[BKeyboardBase::kModeCount] = {
    {nullptr, "keyboards/standard/standard.xml", "keyboards/standard/hands.xml", true, 0, 21, 950, 445},
    {"ergonomic", "keyboards/ergonomic/ergonomic.xml", "keyboards/ergonomic/hands.xml", true, -10, 21, 980, 590},
    {"numeric", "keyboards/numeric/numeric.xml", "keyboards/numeric/hands.xml", true, 0, 18, 950, 445},
    {"undersea", "keyboards/undersea/undersea.xml", "keyboards/standard/hands.xml", true, 0, 328, 950, 445},
    {"reportkey", "keyboards/reports/reportkey.xml", "keyboards/standard/hands.xml", false, 0, 0, 0, 0},
};

// The user's typing mode and keyboard styles that choose a keyboard.
constexpr int kTenKeyTypingMode = 1;
constexpr int kErgonomicStyle = 2;
constexpr int kTenKeyStyle = 3;

// Whether the current user has the keyboard guide on; without a user the
// setting's default, on.
bool IsKeyboardGuideOn()
{
    // With no document the guide counts as on, so hands are then governed by the attributes alone.
    CTutorDocument* document = GetTutorDocument();
    return document == nullptr || document->GetSettings().IsKeyboardGuideShown();
}

// The scale a "scale" value gives: a value that is not finite, or too large
// for the drawing's single precision, reads 1.
double ReadScale(double value)
{
    // A double can be finite yet overflow a float: 1e300 is finite, its float is infinite, so it
    // reads 1.
    if (!std::isfinite(value) || !std::isfinite(static_cast<float>(value)))
        return 1.0;
    return value;
}

}  // namespace

const BKeyboardBase::ModeInfo& BKeyboardBase::GetModeInfo(int32_t mode)
{
    // An out-of-range mode, such as 7 or -1, yields the standard row.
    return kModes[mode >= 0 && mode < kModeCount ? mode : kModeStandard];
}

int32_t BKeyboardBase::ChooseMode(const TSharedString& attribute)
{
    for (int32_t mode = 0; mode < kModeCount; ++mode) {
        // The standard row's null attribute is skipped, so only the four named values match here;
        // "current" matches none and falls through.
        if (kModes[mode].attribute != nullptr && attribute == kModes[mode].attribute)
            return mode;
    }
    if (attribute != "current")
        return kModeStandard;
    CTutorDocument* document = GetTutorDocument();
    if (document == nullptr)
        return kModeStandard;
    const CUserProfile& profile = document->GetProfile();
    // The ten-key typing mode wins over any keyboard style.
    if (profile.GetMode() == kTenKeyTypingMode)
        return kModeNumeric;
    switch (profile.GetKeyboardStyle()) {
    case kErgonomicStyle:
        return kModeErgonomic;
    case kTenKeyStyle:
        return kModeNumeric;
    default:
        return kModeStandard;
    }
}

BKeyboardBase::BKeyboardBase() = default;

BKeyboardBase::~BKeyboardBase() = default;

std::unique_ptr<TWindow> BKeyboardBase::Create()
{
    return std::make_unique<BKeyboardBase>();
}

TClassId BKeyboardBase::GetClassId()
{
    return reinterpret_cast<TClassId>(&BKeyboardBase::Create);
}

const char* BKeyboardBase::GetClassName() const
{
    return "BKeyboardBase";
}

bool BKeyboardBase::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void BKeyboardBase::PostInit(const TStyleLookup& style)
{
    TWindow::PostInit(style);

    // ChooseMode returns only 0 to 4, so the table is indexed directly.
    mode = ChooseMode(style.GetString("mode", TSharedString()));
    const ModeInfo& info = kModes[mode];
    if (style.GetBool("DefaultPos", false) && info.placesWindow) {
        SetPosition(info.x, info.y);
        SetSize(info.width, info.height);
    }

    // Set before BuildSprites, which gives caps the reciprocal: in report mode 1 / 0.2 = 5, and 5
    // × 0.2 brings caps back to 1.
    textAlphaFactor = 1.0f;
    inReportMode = style.GetBool("ReportMode", false);
    if (inReportMode)
        textAlphaFactor = kReportAlpha;
    drawParams.alpha = textAlphaFactor;

    scale = ReadScale(style.GetNumber("scale", 1.0));
    if (scale != 1.0)
        drawParams.transform.Scale(static_cast<float>(scale), static_cast<float>(scale));

    LoadLayout(info.layoutFile);
    BuildSprites();

    // forceGhostHands overrides both the attribute and the user's guide setting.
    showHands = style.GetBool("showHands", true) && IsKeyboardGuideOn();
    if (style.GetBool("forceGhostHands", false))
        showHands = true;
    // mode is already set, so the rest pose and the picture preload both leave the left hand out
    // on the numeric pad.
    if (showHands) {
        LoadHands(info.handsFile);
        CreateHandSprites();
        ReadHandPictures();
    }
}

void BKeyboardBase::BuildSprites()
{
    std::shared_ptr<TTexture> background;
    if (!backgroundImage.IsEmpty())
        background = TTexture::Get(keyImageFolder + backgroundImage);
    // Without a background name the root still exists, with no texture; its translation is the
    // background's place.
    root = TSprite::Create(0, background);
    root->GetDrawParams().transform.m[2] = TVec3(static_cast<float>(backgroundX), static_cast<float>(backgroundY),
                                                 1.0f);

    const float capAlpha = 1.0f / textAlphaFactor;
    // The map is walked in ascending code order, and null entries are skipped.
    for (const auto& [code, key] : keys) {
        if (!key)
            continue;
        root->AddChild(key->current);
        // Caps hang under both pictures, so swapping the current picture carries the right caps
        // with it.
        for (const std::shared_ptr<BKeyText>& cap : key->upTexts) {
            cap->GetDrawParams().alpha = capAlpha;
            key->upImage->AddChild(cap);
        }
        for (const std::shared_ptr<BKeyText>& cap : key->downTexts) {
            cap->GetDrawParams().alpha = capAlpha;
            key->downImage->AddChild(cap);
        }
    }
}

void BKeyboardBase::CreateHandSprites()
{
    leftHand = TSprite::Create(0);
    rightHand = TSprite::Create(0);
    const auto rest = handPoses.find(kRestPose);
    if (rest != handPoses.end())
        ShowHandPose(*rest->second, false);
}

void BKeyboardBase::ReadHandPictures()
{
    // On the numeric pad left-hand pictures are never read.
    const bool leftShown = mode != kModeNumeric;
    for (const auto& [id, pose] : handPoses) {
        if (leftShown && !pose->leftImagePath.IsEmpty())
            HandPicture(pose->leftImagePath);
        if (!pose->rightImagePath.IsEmpty())
            HandPicture(pose->rightImagePath);
    }
    // Shift pictures use fixed names, read only when their reserved pose is present.
    if (leftShown && handPoses.count(kLeftShiftPose) != 0)
        HandPicture(handImageFolder + "lleftshift");
    if (handPoses.count(kRightShiftPose) != 0)
        HandPicture(handImageFolder + "rrightshift");
}

void BKeyboardBase::ShowHandPose(const BHandPose& pose, bool shifted)
{
    if (mode != kModeNumeric && leftHand)
        ShowHand(*leftHand, pose, shifted, true);
    if (rightHand)
        ShowHand(*rightHand, pose, shifted, false);
}

void BKeyboardBase::ShowHand(TSprite& hand, const BHandPose& pose, bool shifted, bool left) const
{
    TSharedString picture = left ? pose.leftImagePath : pose.rightImagePath;
    int32_t x = left ? pose.leftX : pose.rightX;
    int32_t y = left ? pose.leftY : pose.rightY;
    // A hand at rest holds its shift key.
    if (shifted && picture.Find(left ? "lrest" : "rrest", TSharedString::kIgnoreCase, 1) > 0) {
        picture = handImageFolder + (left ? "lleftshift" : "rrightshift");
        // Without the shift pose, the hand keeps the original pose's position.
        const auto shift = handPoses.find(left ? kLeftShiftPose : kRightShiftPose);
        if (shift != handPoses.end()) {
            x = left ? shift->second->leftX : shift->second->rightX;
            y = left ? shift->second->leftY : shift->second->rightY;
        }
    }
    // An empty path clears the hand's texture.
    hand.SetTexture(picture.IsEmpty() ? nullptr : HandPicture(picture));
    TDrawParams& params = hand.GetDrawParams();
    params.alpha = kHandAlpha;
    params.transform.m[2] = TVec3(static_cast<float>(x), static_cast<float>(y), 1.0f);
}

std::shared_ptr<TTexture> BKeyboardBase::HandPicture(const TSharedString& path) const
{
    const auto kept = handPictures.find(path);
    if (kept != handPictures.end())
        return kept->second;
    std::shared_ptr<TTexture> texture = TTexture::Get(path);
    // A failed load is not kept, so the same path is tried again on its next use.
    if (texture != nullptr)
        handPictures.emplace(path, texture);
    return texture;
}

char BKeyboardBase::ToShiftedChar(char c)
{
    return ToShiftedKeyRowChar(c);
}
