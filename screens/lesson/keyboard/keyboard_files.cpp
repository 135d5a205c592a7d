// The keyboard's two data files: the layout file with its keys and caps, and
// the hands file with its poses.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/xml_node.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/lesson/keyboard/key_text.h"
#include "screens/lesson/keyboard/keyboard_base.h"

namespace {

// The colours of the caps: white; black on the undersea keyboard (the up
// caps half faded); opaque black in report mode.
const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const TColorF kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const TColorF kFadedBlack(0.0f, 0.0f, 0.0f, 0.5f);

// The font size of a cap whose "text" element has no "fontsize" child.
constexpr int32_t kDefaultCapFontSize = 13;

// Offsets added to positions read from a file, saturated to the int32 range.
int32_t Add(int32_t a, int32_t b)
{
    // The sum is taken in 64 bits and then clamped, so INT32_MAX + 1 gives INT32_MAX instead of
    // wrapping to a negative value.
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

int32_t ReadInt(const TXmlNode& element)
{
    // The element's text converted by ToInt. Every number in both files is read this way.
    return element.GetText().ToInt();
}

// The children of an element, in document order, to a reader of (name, node).
template <class Read> void ForEachElement(TXmlNode& element, Read read)
{
    // Resetting the iterator first means a node that was walked before is walked again from its
    // first child.
    TSharedString name;
    TXmlNode* child = nullptr;
    element.ResetChildIterator();
    while (element.NextChild(name, child)) {
        if (child != nullptr)
            read(name, *child);
    }
}

// One "text" element of a key.
struct CapRecord {
    // Missing children leave these values: position 0,0, no rotation, the default font size.
    int32_t x = 0;
    int32_t y = 0;
    TSharedString text;
    int32_t rotate = 0;
    int32_t fontSize = kDefaultCapFontSize;
};

CapRecord ReadCap(TXmlNode& element)
{
    CapRecord cap;
    // Unknown names are ignored. A repeated child overwrites the value an earlier one set.
    ForEachElement(element, [&](const TSharedString& name, TXmlNode& child) {
        if (name == "x")
            cap.x = ReadInt(child);
        else if (name == "y")
            cap.y = ReadInt(child);
        else if (name == "t")
            cap.text = child.GetText();
        else if (name == "rotate")
            cap.rotate = ReadInt(child);
        else if (name == "fontsize")
            cap.fontSize = ReadInt(child);
    });
    return cap;
}

// A picture by name; none for an empty name.
std::shared_ptr<TTexture> LoadPicture(const TSharedString& folder, const TSharedString& name)
{
    // An empty name gives no texture instead of loading the folder path itself.
    if (name.IsEmpty())
        return nullptr;
    return TTexture::Get(folder + name);
}

// The size of the picture a sprite shows: its texture's, or for an animated
// sprite the size of its frame; 0 x 0 without a picture.
void PictureSize(const TSprite& sprite, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    // An animated sprite returns from here even when it has no animated texture, so its size stays
    // 0 x 0 and its plain texture is never checked.
    if (sprite.IsKindOf(TAnimatedSprite::ClassId())) {
        const auto& animated = static_cast<const TAnimatedSprite&>(sprite);
        if (const std::shared_ptr<TAnimatedTexture>& texture = animated.GetAnimatedTexture())
            texture->GetFrameSize(animated.GetCurrentFrame(), width, height);
        return;
    }
    if (const std::shared_ptr<TTexture>& texture = sprite.GetTexture()) {
        width = static_cast<int32_t>(texture->GetWidth());
        height = static_cast<int32_t>(texture->GetHeight());
    }
}

void Place(TSprite& sprite, int32_t x, int32_t y)
{
    // Writes only the m[2] row, as (x, y, 1). The other rows of the transform are left as they
    // were.
    sprite.GetDrawParams().transform.m[2] = TVec3(static_cast<float>(x), static_cast<float>(y), 1.0f);
}

std::shared_ptr<TSprite> MakeFrameSprite(const std::shared_ptr<TAnimatedTexture>& texture, int32_t frame)
{
    // The "graphic" branch calls this twice with the same texture, once with its "up" frame and
    // once with its "down" frame.
    std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
    sprite->SetTexture(texture);
    sprite->SetCurrentFrame(frame);
    return sprite;
}

}  // namespace

// Builds a key from its element in four steps: read the children, fill in missing pictures,
// measure the up picture, and make the caps. regX and regY are added to the key's own x and y.
// colourA colours the up caps and cap templates; colourB colours the down caps.
std::shared_ptr<BKeyboardKey> BKeyboardKey::Create(TXmlNode& element, int32_t regX, int32_t regY,
                                                   const BKeyboardBase& keyboard, const TColorF& colourA,
                                                   const TColorF& colourB)
{
    auto key = std::make_shared<BKeyboardKey>();
    // At most two cap records are kept, but capCount counts every "text" element.
    CapRecord caps[2];
    int capCount = 0;
    // Moves only the down caps sideways.
    int32_t offset = 0;

    // 1. The children, in document order.
    ForEachElement(element, [&](const TSharedString& name, TXmlNode& child) {
        if (name == "name") {
            key->name = child.GetText();
        } else if (name == "up") {
            key->upImageName = child.GetText();
        } else if (name == "down") {
            key->downImageName = child.GetText();
        } else if (name == "id") {
            key->id = ReadInt(child);
        } else if (name == "id2") {
            key->id2 = ReadInt(child);
        } else if (name == "x") {
            key->x = ReadInt(child);
        } else if (name == "y") {
            key->y = ReadInt(child);
        } else if (name == "text") {
            // The first cap fills the first record, every later one the second.
            caps[capCount == 0 ? 0 : 1] = ReadCap(child);
            ++capCount;
        } else if (name == "offset") {
            offset = ReadInt(child);
        } else if (name == "graphic") {
            const TSharedString file = child.GetAttribute("file");
            // Returning here skips only this "graphic" child; the children after it are still
            // read.
            if (file.IsEmpty())
                return;
            const std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(keyboard.GetKeyImageFolder() + file,
                                                                                    TSharedString(), TSharedString());
            // When no texture is found, both pictures stay empty, so step 2 falls back to the "up"
            // and "down" names.
            if (!texture)
                return;
            // A "graphic" wins over the "up" and "down" names wherever it stands in the element,
            // because step 2 only fills pictures that are still empty.
            key->upImage = MakeFrameSprite(texture, child.GetAttribute("up").ToInt());
            key->downImage = MakeFrameSprite(texture, child.GetAttribute("down").ToInt());
        }
    });

    // 2. Plain pictures for what no animation gave; both pictures at the
    // key's place, alpha-blended.
    if (!key->upImage)
        key->upImage = TSprite::Create(0, LoadPicture(keyboard.GetKeyImageFolder(), key->upImageName));
    if (!key->downImage)
        key->downImage = TSprite::Create(0, LoadPicture(keyboard.GetKeyImageFolder(), key->downImageName));
    for (TSprite* picture : {key->upImage.get(), key->downImage.get()}) {
        // For example, regX 100 and a key x of 20 put the picture at 120.
        Place(*picture, Add(regX, key->x), Add(regY, key->y));
        picture->GetDrawParams().blendMode = 0;
    }

    // 3, 4.
    key->current = key->upImage;
    int32_t width = 0;
    int32_t height = 0;
    // The up picture's size sets both the radius and the box every cap is laid out in.
    PictureSize(*key->upImage, width, height);
    // Half the picture's diagonal. For example, a 40 x 30 picture gives hypot(20, 15) = 25.
    key->radius = std::hypot(static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f);
    key->isLeftShift = key->name == "left_shift";
    key->isRightShift = key->name == "right_shift";

    // 5. The caps: the first record; the second too when there are exactly
    // two "text" elements.
    const double scale = keyboard.GetScale();
    // Three or more "text" elements give only the first cap, even though the second record then
    // holds the last of them. For example, 3 elements give 1 cap.
    const int records = capCount == 2 ? 2 : (capCount > 0 ? 1 : 0);
    for (int i = 0; i < records; ++i) {
        const CapRecord& cap = caps[i];
        // The cap templates are a second copy of the up caps. SetKeyCap rebuilds the up caps from
        // them.
        key->upTexts.push_back(
            BKeyText::Create(cap.x, cap.y, cap.text, width, height, cap.fontSize, cap.rotate, 0, colourA, scale));
        key->capTemplates.push_back(
            BKeyText::Create(cap.x, cap.y, cap.text, width, height, cap.fontSize, cap.rotate, 0, colourA, scale));
        // For example, an offset of 2 moves a cap at x 10 to 12 on the down picture.
        key->downTexts.push_back(BKeyText::Create(Add(cap.x, offset), cap.y, cap.text, width, height, cap.fontSize,
                                                  cap.rotate, 0, colourB, scale));
    }
    return key;
}

void BKeyboardBase::LoadLayout(const TSharedString& fileName)
{
    // Reset here, so keys read before any background, or in a layout without "regx" and "regy",
    // are placed at their file positions.
    regX = 0;
    regY = 0;
    TColorF colourA = kWhite;
    TColorF colourB = kWhite;
    // Report mode is checked first, so it wins over the undersea colours.
    if (inReportMode) {
        colourA = kBlack;
        colourB = kBlack;
    } else if (mode == kModeUndersea) {
        colourA = kFadedBlack;
        colourB = kBlack;
    }

    TXmlNode document;
    document.ParseFile(fileName);
    // Only top-level "keyboard" elements are read; if there are several, each one adds its keys.
    ForEachElement(document, [&](const TSharedString& name, TXmlNode& keyboard) {
        if (name != "keyboard")
            return;
        // Each key takes regX and regY as they are when it is read, so a background must come
        // before the keys it offsets.
        ForEachElement(keyboard, [&](const TSharedString& childName, TXmlNode& child) {
            if (childName == "background")
                ReadBackground(child);
            else if (childName == "key")
                EnterKey(BKeyboardKey::Create(child, regX, regY, *this, colourA, colourB));
        });
    });
}

void BKeyboardBase::ReadBackground(TXmlNode& element)
{
    ForEachElement(element, [&](const TSharedString& name, TXmlNode& child) {
        // The other names set only regX, regY and the key image folder, which the keys and hand
        // poses read later.
        if (name == "image")
            backgroundImage = child.GetText();
        else if (name == "x")
            backgroundX = ReadInt(child);
        else if (name == "y")
            backgroundY = ReadInt(child);
        else if (name == "regx")
            regX = ReadInt(child);
        else if (name == "regy")
            regY = ReadInt(child);
        else if (name == "directory")
            keyImageFolder = child.GetText();
    });
}

void BKeyboardBase::EnterKey(const std::shared_ptr<BKeyboardKey>& key)
{
    // A key whose id or id2 is already in the map replaces the key stored there. The id2 entry is
    // added only when id2 is above 0.
    keys[key->id] = key;
    if (key->id2 > 0)
        keys[key->id2] = key;
    // When several keys have the same shift name, the last one read becomes the shift key.
    if (key->isLeftShift)
        leftShiftKey = key;
    if (key->isRightShift)
        rightShiftKey = key;
}

void BKeyboardBase::LoadHands(const TSharedString& fileName)
{
    TXmlNode document;
    document.ParseFile(fileName);
    ForEachElement(document, [&](const TSharedString& name, TXmlNode& hands) {
        if (name != "hands")
            return;
        ForEachElement(hands, [&](const TSharedString& childName, TXmlNode& child) {
            if (childName == "directory") {
                // Each pose builds its paths when it is read, so the folder applies only to the
                // "key" elements that follow it.
                handImageFolder = child.GetText();
                return;
            }
            if (childName != "key")
                return;
            // Every "key" element makes a pose, even one with no "id" or "left" or "right"
            // children.
            auto pose = std::make_unique<BHandPose>();
            TSharedString leftImage;
            TSharedString rightImage;
            int32_t leftX = 0;
            int32_t leftY = 0;
            int32_t rightX = 0;
            int32_t rightY = 0;
            ForEachElement(child, [&](const TSharedString& field, TXmlNode& value) {
                if (field == "name") {
                    pose->name = value.GetText();
                } else if (field == "id") {
                    pose->id = ReadInt(value);
                } else if (field == "left" || field == "right") {
                    const bool left = field == "left";
                    ForEachElement(value, [&](const TSharedString& part, TXmlNode& partValue) {
                        if (part == "image")
                            (left ? leftImage : rightImage) = partValue.GetText();
                        else if (part == "x")
                            (left ? leftX : rightX) = ReadInt(partValue);
                        else if (part == "y")
                            (left ? leftY : rightY) = ReadInt(partValue);
                    });
                }
            });
            // Uses the regX and regY that the last LoadLayout left, so the layout is loaded before
            // the hands.
            pose->leftX = Add(leftX, regX);
            pose->leftY = Add(leftY, regY);
            pose->rightX = Add(rightX, regX);
            pose->rightY = Add(rightY, regY);
            // A side without an "image" child gets the folder alone as its path.
            pose->leftImagePath = handImageFolder + leftImage;
            pose->rightImagePath = handImageFolder + rightImage;
            // The id is taken before the move empties the pointer. A later pose with the same id
            // replaces this one.
            const int32_t id = pose->id;
            handPoses[id] = std::move(pose);
        });
    });
}
