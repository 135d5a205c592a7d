// The keyboard at run time: pressing and releasing keys for characters,
// the hands' poses, drawing, finding the key under a point, glows and caps.
#include <cmath>
#include <cstdint>

#include "render/renderer.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/lesson/keyboard/key_rows.h"
#include "screens/lesson/keyboard/key_text.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "screens/lesson/keyboard/silhouette.h"
#include "tutor/key_tables.h"
#include "tutor/tutor_context.h"
#include "tutor/user_profile.h"

namespace {

constexpr int kTenKeyTypingMode = 1;
constexpr int kErgonomicStyle = 2;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kEnterPose = 10;
// Characters of the hand table: below 128.
constexpr unsigned char kHandTableEnd = 128;
// The least alpha of a pixel that a point hits.
constexpr int32_t kHitAlpha = 1;
// Glows are added onto the keys.
constexpr int32_t kAdditiveBlend = 2;
const TColorF kBlack(0.0f, 0.0f, 0.0f, 1.0f);

const CKeyTable& HandTable()
{
    const CTutorDocument* document = GetTutorDocument();
    return document != nullptr ? document->GetHandTable() : GetStyle1KeyTable();
}

int KeyboardStyle()
{
    CTutorDocument* document = GetTutorDocument();
    return document != nullptr ? document->GetProfile().GetKeyboardStyle() : 1;
}

bool IsTenKeyTyping()
{
    CTutorDocument* document = GetTutorDocument();
    return document != nullptr && document->GetProfile().GetMode() == kTenKeyTypingMode;
}

// A coordinate truncated toward zero, when it is an integer's.
bool TruncateCoordinate(float value, int32_t& out)
{
    if (!std::isfinite(value) || value <= -2147483648.0f || value >= 2147483648.0f)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

// --- Keys ------------------------------------------------------------------------

bool BKeyboardKey::HitTest(float x, float y, const TDrawParams& params) const
{
    int32_t px = 0;
    int32_t py = 0;
    if (!current || !TruncateCoordinate(x, px) || !TruncateCoordinate(y, py))
        return false;
    // The picture alone: caps and glows are not the key.
    return current->HitTestPixel(px, py, params, 0, kHitAlpha);
}

void BKeyboardKey::SetHighlight(const TColorF& colour)
{
    // The silhouette is found before the old glow lets go of it, so that
    // glows of one picture keep sharing it.
    const std::shared_ptr<TTexture> silhouette = upImage ? GetWhiteSilhouette(upImage->GetTexture()) : nullptr;
    ClearHighlight();
    if (!silhouette || !current)
        return;
    highlight = TSprite::Create(0, silhouette);
    TDrawParams params;
    params.tint = colour;
    params.blendMode = kAdditiveBlend;
    highlight->SetDrawParams(params);
    // It stays with this picture: a key pressed later shows its down picture
    // without it.
    current->AddChild(highlight);
}

void BKeyboardKey::ClearHighlight()
{
    if (!highlight)
        return;
    // From the picture that holds it, which need not be the current one.
    if (TSprite* holder = highlight->GetParent())
        holder->RemoveChild(highlight);
    highlight.reset();
}

std::shared_ptr<BKeyboardKey> BKeyboardBase::GetKey(int32_t code) const
{
    const auto found = keys.find(code);
    return found != keys.end() ? found->second : nullptr;
}

std::shared_ptr<BKeyboardKey> BKeyboardBase::GetKeyAt(float x, float y) const
{
    if (!root)
        return nullptr;
    const TDrawParams params = GetHandDrawParams();
    for (const auto& [code, key] : keys) {
        if (key && key->HitTest(x, y, params))
            return key;
    }
    return nullptr;
}

bool BKeyboardBase::HighlightChar(char c, const TColorF& colour)
{
    const std::shared_ptr<BKeyboardKey> key = GetKey(static_cast<unsigned char>(c));
    if (!key)
        return false;
    key->SetHighlight(colour);
    return true;
}

bool BKeyboardBase::SetKeyCap(char c, bool shifted, const TColorF& colour)
{
    const std::shared_ptr<BKeyboardKey> key = GetKey(static_cast<unsigned char>(c));
    if (!key || key->capTemplates.empty() || !key->upImage)
        return false;
    const BKeyText& source = shifted ? *key->capTemplates.back() : *key->capTemplates.front();
    char shown = source.GetText().CharAt(0);
    // The keypad's "*" and "+" are keys of their own, not the shifted "8"
    // and "=" of the key rows: its caps stay as they are.
    if (mode != kModeNumeric)
        shown = shifted ? ToShiftedKeyRowChar(shown) : ToUnshiftedChar(shown);
    TSharedString text;
    if (shown != 0 && shown != '\\' && shown != '|')
        text = TSharedString::Format("%c", shown);

    key->upTexts.clear();
    key->upImage->RemoveAllChildren();
    std::shared_ptr<BKeyText> cap = BKeyText::Create(source.GetX(), source.GetY(), text, source.GetWidth(),
                                                     source.GetHeight(), source.GetFontSize(), source.GetRotation(), 0,
                                                     inReportMode ? kBlack : colour, scale);
    if (inReportMode)
        cap->GetDrawParams().alpha = 1.0f / textAlphaFactor;
    key->upTexts.push_back(cap);
    key->upImage->AddChild(cap);
    return true;
}

// --- Pressing keys for characters -----------------------------------------------

void BKeyboardBase::ShowKeyPicture(BKeyboardKey& key, const std::shared_ptr<TSprite>& picture)
{
    if (root && key.current)
        root->RemoveChild(key.current);
    key.current = picture;
    if (root && key.current)
        root->AddChild(key.current);
}

void BKeyboardBase::ShowShiftDown(BKeyboardKey& key)
{
    key.current = key.downImage;
    if (root && key.current)
        root->AddChild(key.current);
}

bool BKeyboardBase::PressChar(char c)
{
    if (lastKey) {
        const std::shared_ptr<BKeyboardKey> previous = lastKey;
        ReleaseKey(previous);
        lastKey.reset();
    }
    const unsigned char byte = static_cast<unsigned char>(c);
    const int32_t code = byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
    const std::shared_ptr<BKeyboardKey> key = GetKey(code);
    if (!key)
        return false;
    ShowKeyPicture(*key, key->downImage);

    // The shift key of the character itself: held by the other hand than the
    // one that types it. On keyboard style 2 "^" is typed with the left hand.
    if (byte < kHandTableEnd) {
        const CKeyEntry& entry = HandTable()[byte];
        if (entry.IsShifted()) {
            const bool leftShift = !(KeyboardStyle() == kErgonomicStyle && byte == '^') && entry.IsRightHand();
            const std::shared_ptr<BKeyboardKey>& shift = leftShift ? leftShiftKey : rightShiftKey;
            if (shift) {
                ShowShiftDown(*shift);
                (leftShift ? leftShiftDown : rightShiftDown) = true;
            }
        }
    }
    lastKey = key;
    return ShowHandsForChar(c);
}

bool BKeyboardBase::ReleaseKey(const std::shared_ptr<BKeyboardKey>& key)
{
    if (key)
        ShowKeyPicture(*key, key->upImage);
    if (leftShiftDown) {
        if (leftShiftKey)
            ShowKeyPicture(*leftShiftKey, leftShiftKey->upImage);
        leftShiftDown = false;
    }
    if (rightShiftDown) {
        if (rightShiftKey)
            ShowKeyPicture(*rightShiftKey, rightShiftKey->upImage);
        rightShiftDown = false;
    }
    return true;
}

bool BKeyboardBase::ReleaseLastKey()
{
    if (!lastKey)
        return true;
    const std::shared_ptr<BKeyboardKey> key = lastKey;
    return ReleaseKey(key);
}

bool BKeyboardBase::ReleaseChar(char c)
{
    const std::shared_ptr<BKeyboardKey> key = GetKey(static_cast<unsigned char>(c));
    if (!key)
        return false;
    ReleaseKey(key);
    return ShowRestHands();
}

bool BKeyboardBase::ReleaseAllKeys()
{
    for (const auto& [code, key] : keys) {
        if (key)
            ShowKeyPicture(*key, key->upImage);
    }
    for (const std::shared_ptr<BKeyboardKey>& shift : {leftShiftKey, rightShiftKey}) {
        if (shift)
            ShowKeyPicture(*shift, shift->upImage);
    }
    leftShiftDown = false;
    rightShiftDown = false;
    return ShowRestHands();
}

// --- Hands -----------------------------------------------------------------------

bool BKeyboardBase::ShowHandsForChar(char c)
{
    unsigned char byte = static_cast<unsigned char>(c);
    const int shiftedAt = FindInKeyRow(kShiftedKeyRow, c);
    const bool shifted = shiftedAt >= 0;
    // The pose of the key that types it; the ten-key pad's poses are under
    // the characters themselves.
    if (shifted && !IsTenKeyTyping())
        byte = static_cast<unsigned char>(kUnshiftedKeyRow[shiftedAt]);
    if (byte == kCarriageReturn)
        byte = kEnterPose;
    const auto pose = handPoses.find(byte);
    if (pose == handPoses.end())
        return false;
    ShowHandPose(*pose->second, shifted);
    return true;
}

bool BKeyboardBase::ShowRestHands()
{
    const auto rest = handPoses.find(kRestPose);
    if (rest == handPoses.end())
        return false;
    ShowHandPose(*rest->second, false);
    return true;
}

// --- Drawing ---------------------------------------------------------------------

TDrawParams BKeyboardBase::GetHandDrawParams() const
{
    return root ? root->GetDrawParams().Combine(drawParams) : drawParams;
}

void BKeyboardBase::Draw()
{
    if (!root)
        return;
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = !renderer->IsIn2d() && renderer->Begin2d();
    root->Draw(drawParams, -1);
    if (showHands) {
        const TDrawParams hands = GetHandDrawParams();
        if (leftHand)
            leftHand->Draw(hands, -1);
        if (rightHand)
            rightHand->Draw(hands, -1);
    }
    if (began)
        renderer->End2d();
}
