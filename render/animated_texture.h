// TAnimatedTexture: a texture made of one image, the atlas, and a list of
// frames: rectangles of the atlas with a registration point (the point placed
// at the drawing position), an optional transform, an alpha factor and named
// points. Drawing it draws its current frame, so a sprite that shows it only
// sets the frame. It also carries the script text that animates it (see
// TAnimatedSprite).
//
// Animation files come in two forms, read by the functions below from bytes
// in memory:
//   - binary (".anm"), little-endian chunks "ANIM" (version, sequence name,
//     source), "IMGN" (image registration and size, image and mask names),
//     "FRMS" (the frames), optionally "SCRP" (the script);
//   - XML (plain or packed), a "sequence" element with "img", "framelist"
//     (of "frame" elements with "anchor" children) and "script".
// An animation without a script gets one that shows every frame once, 60 ms
// apart ("DoAnim").
//
// Animated textures are shared assets, cached under the file name and the two
// image overrides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "render/texture.h"

class TAssetManager;
class TXmlNode;

// A named point of a frame, in frame pixels.
struct TAnimationPoint {
    TSharedString name;
    int32_t x = 0;
    int32_t y = 0;
};

struct TAnimationFrame {
    // The value of `a` that means "no transform".
    static constexpr float kNoTransform = -10000000.0f;

    TSharedString name;
    // Rectangle of the atlas; w = 0 means the whole atlas.
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t regx = 0;
    int32_t regy = 0;
    std::vector<TAnimationPoint> points;
    // Affine transform, rows (a, b), (c, d), (tx, ty).
    float a = kNoTransform;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    float tx = 0.0f;
    float ty = 0.0f;
    float alpha = 1.0f;

    bool HasTransform() const { return a != kNoTransform; }
};

// What an animation file describes.
struct TAnimationData {
    TSharedString sequenceName;
    TSharedString source;
    TSharedString imageName;
    TSharedString maskName;
    TSharedString script;
    int32_t widestFrame = 0;
    int32_t tallestFrame = 0;
    // As read from the file; not used for drawing.
    int32_t imageRegX = 0;
    int32_t imageRegY = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    std::vector<TAnimationFrame> frames;
};

// Readers of the two forms. False when the bytes are not an animation of that
// form (a chunk tag out of place; no "sequence" element; no "img" element, in
// which case the rest is read all the same). A binary file cut short reads
// zeros for what is missing; a frame or point count that is larger than the
// bytes left fails, and a string is cut to the bytes left. In both forms a
// frame whose rectangle has a negative size or reaches beyond the largest
// image an atlas can be is left out, and logged.
bool ReadAnimationBinary(const void* bytes, size_t size, TAnimationData& data);
bool ReadAnimationXml(const TXmlNode& document, TAnimationData& data);
bool ReadAnimationXml(const char* bytes, size_t size, TAnimationData& data);
// The script of an animation without one: "DoAnim" shows frames 1 to
// `frameCount` in order, 60 ms apart.
TSharedString MakeDefaultAnimationScript(int32_t frameCount);

class TAnimatedTexture : public TTexture {
public:
    // A texture for that file name; nothing is loaded yet.
    explicit TAnimatedTexture(const TSharedString& fileName);
    ~TAnimatedTexture() override;

    const char* GetClassName() const override { return "TAnimatedTexture"; }
    bool IsKindOf(const void* classId) const override;
    static const void* ClassId();

    // The current frame of the atlas under the parameters (the frame's
    // registration point at the transform's origin unless the parameters
    // give a centre; its transform before theirs; its alpha times theirs).
    // Nothing while the current frame is -1.
    void Draw(const TDrawParams& params) override;
    // The current frame's size; 0 without frames.
    uint32_t GetWidth() const override;
    uint32_t GetHeight() const override;

    // The animated texture of a file: the live one of the same three strings,
    // or a new one loaded from the file (the name itself, else the name +
    // ".xml", else + ".anm") and its atlas. A non-empty image or mask name
    // replaces the one the file gives. Empty when the file or the atlas does
    // not load.
    static std::shared_ptr<TAnimatedTexture> Get(const TSharedString& name, const TSharedString& image,
                                                 const TSharedString& mask);
    static TSharedString MakeKey(const TSharedString& name, const TSharedString& image, const TSharedString& mask);
    // Registers the loaders of "anm" and "xml" files.
    static void RegisterLoaders(TAssetManager& manager);

    // Reads the animation file (see Get); false when it is missing, has
    // neither form or does not read.
    bool Load(const TSharedString& imageOverride, const TSharedString& maskOverride);

    // A frame below -1 or not below the frame count is ignored.
    void SetFrame(int32_t frame);
    int32_t GetCurrentFrame() const { return m_currentFrame; }
    int32_t GetFrameCount() const { return static_cast<int32_t>(m_data.frames.size()); }
    // The size of a frame (the atlas's for a frame of width 0); false when
    // the frame is out of range (w and h are then 0).
    bool GetFrameSize(int32_t frame, int32_t& w, int32_t& h) const;
    // The registration point of a frame; (0, 0) out of range.
    void GetFrameRegistration(int32_t frame, int32_t& x, int32_t& y) const;
    // The named point of a frame (exact name, the first match); false and
    // the outputs unchanged when the frame is out of range or has no such
    // point. GetPoint asks the current frame.
    bool GetFramePoint(int32_t frame, const TSharedString& name, int32_t& x, int32_t& y) const;
    bool GetPoint(const TSharedString& name, int32_t& x, int32_t& y) const;

    const TSharedString& GetScript() const { return m_data.script; }
    const TSharedString& GetFolder() const { return m_folder; }
    const TSharedString& GetAnimationFileName() const { return m_fileName; }
    const TAnimationData& GetAnimation() const { return m_data; }

private:
    bool LoadAtlas();
    const TAnimationFrame* FrameAt(int32_t frame) const;

    TSharedString m_fileName;
    TSharedString m_folder;
    TAnimationData m_data;
    int32_t m_currentFrame = 0;
};
