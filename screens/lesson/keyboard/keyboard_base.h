// BKeyboardBase: the on-screen keyboard ("BKeyboard"), a window that shows a
// picture of a keyboard: a background picture with one sprite per key, the
// key caps on the keys and, with the hands guide on, a left and a right hand
// showing which finger types a character. Everything it shows comes from two
// data files chosen by its mode: a layout file (background, key pictures,
// key positions, key caps) and a hands file (a pair of hand pictures and
// positions per character).
//
// Window attributes: "mode" ("ergonomic", "numeric", "undersea",
// "reportkey", "current" for the user's keyboard; anything else, compared
// exactly, is the standard keyboard), "DefaultPos" (the mode's own place and
// size), "ReportMode" (the keyboard faded to 0.2 with opaque black caps),
// "scale" (the drawing and the caps' font sizes; a value that is not finite
// reads 1), "showHands" (default true: hands when the user's keyboard guide
// is on too) and "forceGhostHands" (hands whatever those say).
//
// Layout file: top-level "keyboard" elements holding a "background" (image,
// x, y, regx, regy, directory) and "key" elements (name, up, down, id, id2,
// x, y, up to two "text" caps of x, y, t, rotate and fontsize, offset, and a
// "graphic" with the attributes file, up and down). Hands file: top-level
// "hands" elements holding a "directory" and "key" poses (name, id, "left"
// and "right" with image, x and y). Poses -10 (both hands at rest), -100
// (left hand on the left shift key) and -101 (right hand on the right shift
// key) are reserved; a character's pose is under its code, Enter's under 10.
// Numbers read as atoi does, sign included.
//
// Keys are kept under their codes: a printable key's id is its unshifted
// character, its id2 the shifted one; a later key under a code replaces the
// earlier one, which is then not drawn.
//
// At run time the keyboard presses one key at a time for a character (its
// down picture in place of the up one, with the shift key the other hand
// holds), shows the hands' pose for it, finds the key under a point, puts a
// coloured glow over a key and replaces a key's cap. Characters are bytes:
// 128 to 255 are codes of their own, never the negative codes of keys
// without an id or of the reserved poses. The hand table, the keyboard
// style and the typing mode are the current user's; without a user, style
// 1 and the standard keyboard.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "render/draw_params.h"
#include "ui/window.h"

class BKeyText;
class BKeyboardBase;
class TSprite;
class TStyleLookup;
class TTexture;
class TXmlNode;

// One pose of the hands file. Positions include the layout's registration
// offset; image paths the hands file's folder.
struct BHandPose {
    TSharedString name;
    int32_t id = 0;
    int32_t rightX = 0;
    int32_t rightY = 0;
    int32_t leftX = 0;
    int32_t leftY = 0;
    TSharedString rightImagePath;
    TSharedString leftImagePath;
};

// One key of the layout, held by shared pointers.
class BKeyboardKey {
public:
    // A key from a "key" element of the layout file, placed by the layout's
    // registration offset, its caps coloured A (up caps and templates) and
    // B (down caps).
    static std::shared_ptr<BKeyboardKey> Create(TXmlNode& element, int32_t regX, int32_t regY,
                                                const BKeyboardBase& keyboard, const TColorF& colourA,
                                                const TColorF& colourB);

    // Caps shown on the up picture (its children).
    std::vector<std::shared_ptr<BKeyText>> upTexts;
    // Caps shown on the down picture, moved right by the key's "offset".
    std::vector<std::shared_ptr<BKeyText>> downTexts;
    // Copies of the file's caps, never shown: the place, size, font size and
    // rotation of caps that replace them.
    std::vector<std::shared_ptr<BKeyText>> capTemplates;
    TSharedString name;
    TSharedString upImageName;
    TSharedString downImageName;
    int32_t x = 0;
    int32_t y = 0;
    int32_t id = -1;
    int32_t id2 = -1;
    // The picture shown now: the up or the down picture.
    std::shared_ptr<TSprite> current;
    std::shared_ptr<TSprite> upImage;
    std::shared_ptr<TSprite> downImage;
    bool isLeftShift = false;
    bool isRightShift = false;
    // Half the diagonal of the up picture.
    float radius = 0.0f;
    // The tinted glow over the current picture; empty when none.
    std::shared_ptr<TSprite> highlight;

    // Whether the point (truncated toward zero; a point that is not a
    // number, or outside the integers, hits nothing) is over a pixel of the
    // current picture drawn under `params` whose alpha is not 0.
    bool HitTest(float x, float y, const TDrawParams& params) const;
    // A glow of the colour over the current picture, drawn additively: a
    // white silhouette of the up picture, tinted. The glow it had goes,
    // wherever it hangs. A key without an up picture gets no glow.
    void SetHighlight(const TColorF& colour);
    // Takes the glow off and forgets it.
    void ClearHighlight();
};

class BKeyboardBase : public TWindow {
public:
    enum : int32_t {
        kModeStandard = 0,
        kModeErgonomic = 1,
        kModeNumeric = 2,
        kModeUndersea = 3,
        kModeReport = 4,
        kModeCount = 5,
    };
    // Reserved pose ids.
    enum : int32_t {
        kRestPose = -10,
        kLeftShiftPose = -100,
        kRightShiftPose = -101,
    };
    // Alpha of the hand pictures.
    static constexpr float kHandAlpha = 0.6f;
    // The keyboard's and its caps' alpha factor in report mode.
    static constexpr float kReportAlpha = 0.2f;

    // A row of the mode table.
    struct ModeInfo {
        // The "mode" value that selects it; null for the standard keyboard,
        // which every other value selects.
        const char* attribute;
        const char* layoutFile;
        const char* handsFile;
        // Whether "DefaultPos" places the window, and where.
        bool placesWindow;
        int32_t x;
        int32_t y;
        int32_t width;
        int32_t height;
    };
    // The row of a mode, 0 to 4.
    static const ModeInfo& GetModeInfo(int32_t mode);
    // The mode a "mode" value selects. "current" asks the current user: the
    // ten-key typing mode, or keyboard style 3, gives the numeric keyboard,
    // style 2 the ergonomic one; without a user the standard keyboard.
    static int32_t ChooseMode(const TSharedString& attribute);

    BKeyboardBase();
    ~BKeyboardBase() override;

    // The creator of the type "BKeyboard" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    // --- TWindow operations ---
    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The window's own finishing step, then the attributes, the layout with
    // its sprites and, with hands, the hands file and the rest pose.
    void PostInit(const TStyleLookup& style) override;
    // The background with the keys, caps and glows under the keyboard's draw
    // parameters, then the hands in the background's place.
    void Draw() override;

    // --- Operations of the keyboard, in slot order after TWindow's ---
    // Releases the key pressed last, then shows the character's key down (a
    // capital letter's is the small letter's) with the shift key its hand
    // table entry asks for, and the hands; false, with no key pressed, when
    // the character has no key. The result is then whether it has a pose.
    virtual bool PressChar(char c);
    // Shows the key up, and the shift keys shown down with it; true.
    virtual bool ReleaseKey(const std::shared_ptr<BKeyboardKey>& key);
    // Releases the character's key (no case folding) and shows the rest
    // pose; false without a key.
    virtual bool ReleaseChar(char c);
    // Shows every key and both shift keys up and the rest pose; the key
    // pressed last stays known.
    virtual bool ReleaseAllKeys();
    // Releases the key pressed last, again if it was released already; true.
    virtual bool ReleaseLastKey();
    // Shows the pose of the character: a shifted character's unshifted key
    // (on the ten-key pad the character itself) with the resting hand on its
    // shift key; a carriage return shows Enter's pose (10). False without a
    // pose.
    virtual bool ShowHandsForChar(char c);
    // Shows the rest pose; false without one.
    virtual bool ShowRestHands();

    // --- Keys ---
    // The key under a point of the window (ascending code order: the lowest
    // code wins where keys overlap); empty when none.
    std::shared_ptr<BKeyboardKey> GetKeyAt(float x, float y) const;
    // The key of a code; empty when none.
    std::shared_ptr<BKeyboardKey> GetKey(int32_t code) const;
    // Puts a glow of the colour over the character's key (no case folding);
    // false without a key.
    bool HighlightChar(char c, const TColorF& colour);
    // Replaces the up caps of the character's key (no case folding) by one
    // cap: the first character of its first cap as the file had it, or of
    // its last cap when shifted, turned to that shift's character of the key
    // rows (on the numeric keyboard it stays as it is); a backslash or "|"
    // gives an empty cap. Opaque black in report mode, else the colour.
    // False, nothing changed, without a key or caps.
    bool SetKeyCap(char c, bool shifted, const TColorF& colour);

    // --- Files and sprites ---
    // Fills the key table, the background, the key picture folder, the
    // registration offset and the shift keys from a layout file. A file that
    // cannot be read adds nothing.
    void LoadLayout(const TSharedString& fileName);
    // Makes the background sprite and hangs every key of the table and its
    // caps under it, in ascending code order.
    void BuildSprites();
    // Fills the poses and the hand picture folder from a hands file.
    void LoadHands(const TSharedString& fileName);
    // Two hand sprites without pictures, then the rest pose when there is one.
    void CreateHandSprites();
    // Reads every hand picture the poses may show (the left hand's only off
    // the numeric pad; the shift keys' when their poses are given), so that
    // no key typed waits for a picture to be decoded.
    void ReadHandPictures();
    // Shows the pose's hand pictures. With `shifted`, a hand at rest in the
    // pose ("lrest", "rrest" in its picture's name after the first character,
    // any case) holds its shift key instead ("lleftshift", "rrightshift", at
    // pose -100 or -101 when they exist). The numeric keyboard moves no left
    // hand.
    void ShowHandPose(const BHandPose& pose, bool shifted);

    // The shifted character of the key rows, or the character itself.
    static char ToShiftedChar(char c);

    // --- State ---
    int32_t GetMode() const { return mode; }
    double GetScale() const { return scale; }
    const TDrawParams& GetDrawParams() const { return drawParams; }
    float GetTextAlphaFactor() const { return textAlphaFactor; }
    bool IsInReportMode() const { return inReportMode; }
    bool IsShowingHands() const { return showHands; }
    const std::shared_ptr<TSprite>& GetRoot() const { return root; }
    const std::shared_ptr<TSprite>& GetLeftHand() const { return leftHand; }
    const std::shared_ptr<TSprite>& GetRightHand() const { return rightHand; }
    const std::map<int32_t, std::shared_ptr<BKeyboardKey>>& GetKeys() const { return keys; }
    const std::map<int32_t, std::unique_ptr<BHandPose>>& GetHandPoses() const { return handPoses; }
    const std::shared_ptr<BKeyboardKey>& GetLeftShiftKey() const { return leftShiftKey; }
    const std::shared_ptr<BKeyboardKey>& GetRightShiftKey() const { return rightShiftKey; }
    const TSharedString& GetBackgroundImage() const { return backgroundImage; }
    int32_t GetBackgroundX() const { return backgroundX; }
    int32_t GetBackgroundY() const { return backgroundY; }
    const TSharedString& GetKeyImageFolder() const { return keyImageFolder; }
    const TSharedString& GetHandImageFolder() const { return handImageFolder; }
    int32_t GetRegX() const { return regX; }
    int32_t GetRegY() const { return regY; }
    const std::shared_ptr<BKeyboardKey>& GetLastKey() const { return lastKey; }
    bool IsLeftShiftDown() const { return leftShiftDown; }
    bool IsRightShiftDown() const { return rightShiftDown; }
    // The root's draw parameters placed under the keyboard's: where the
    // hands are drawn and keys are hit.
    TDrawParams GetHandDrawParams() const;

protected:
    std::shared_ptr<TSprite> root;
    std::shared_ptr<TSprite> leftHand;
    std::shared_ptr<TSprite> rightHand;
    bool showHands = false;
    bool leftShiftDown = false;
    bool rightShiftDown = false;
    std::map<int32_t, std::unique_ptr<BHandPose>> handPoses;
    TSharedString backgroundImage;
    int32_t backgroundX = 0;
    int32_t backgroundY = 0;
    std::map<int32_t, std::shared_ptr<BKeyboardKey>> keys;
    std::shared_ptr<BKeyboardKey> lastKey;
    std::shared_ptr<BKeyboardKey> leftShiftKey;
    std::shared_ptr<BKeyboardKey> rightShiftKey;
    double scale = 1.0;
    TDrawParams drawParams;
    int32_t mode = kModeStandard;
    TSharedString keyImageFolder;
    TSharedString handImageFolder;
    float textAlphaFactor = 1.0f;
    bool inReportMode = false;
    int32_t regX = 0;
    int32_t regY = 0;

private:
    // The "background" element of a layout file.
    void ReadBackground(TXmlNode& element);
    // Enters a key under its id and its second id.
    void EnterKey(const std::shared_ptr<BKeyboardKey>& key);
    // One hand of a pose (the left one or the right one), faded to the
    // hands' alpha.
    void ShowHand(TSprite& hand, const BHandPose& pose, bool shifted, bool left) const;
    // A hand picture, kept once read: each key typed swaps the hands'
    // pictures, and one that nothing held would be read and decoded again.
    std::shared_ptr<TTexture> HandPicture(const TSharedString& path) const;
    // The key's up or down picture shown in place of its current one.
    void ShowKeyPicture(BKeyboardKey& key, const std::shared_ptr<TSprite>& picture);
    // A shift key's down picture over its up picture.
    void ShowShiftDown(BKeyboardKey& key);

    mutable std::map<TSharedString, std::shared_ptr<TTexture>> handPictures;
};
