/*
 * Turns animation files, binary or XML, into a TAnimationData of frames, and serves them as a
 * texture that draws one frame of an atlas image at a time. The two readers fill the same
 * structure, drop frames that cannot lie in an atlas through KeepFramesThatFit, and give a default
 * script when the file has none. TAnimatedTexture::Get caches instances in the asset manager, then
 * calls Load, which finds and reads the file and keeps its folder, and then LoadAtlas, which loads
 * the image relative to that folder. Draw, GetWidth and GetHeight all work through m_currentFrame,
 * so SetFrame decides what each of them reports.
 */
#include "render/animated_texture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/xml_node.h"
#include "render/byte_reader.h"
#include "render/image_decoder.h"
#include "render/texture_data.h"

namespace {

// A binary string: a byte count, then the bytes. A count of 0 or less is the
// empty string, one beyond the end reads what is there; the text ends at its
// first zero byte.
TSharedString ReadString(TByteReader& reader)
{
    const int32_t count = reader.ReadInt32();
    if (count <= 0)
        return TSharedString();
    // The length is capped by the bytes left, so a count larger than the rest of the data copies
    // only what is there and never reads past the end.
    const size_t length = std::min(static_cast<size_t>(count), reader.Remaining());
    std::string bytes(length, '\0');
    reader.Read(bytes.data(), length);
    // Building from c_str() ends the text at the first zero byte: a count of 5 over "ab\0cd"
    // yields "ab".
    return TSharedString(bytes.c_str());
}

// A count of records that follow: negative reads as 0; false when it is
// larger than the bytes left (no record takes less than one byte).
bool ReadCount(TByteReader& reader, size_t& count)
{
    const int32_t value = reader.ReadInt32();
    count = value > 0 ? static_cast<size_t>(value) : 0;
    // Every record takes at least one byte, so a count above the bytes left cannot be real data;
    // rejecting it here keeps a corrupt count such as 1,000,000 with 200 bytes left from
    // allocating a million frames.
    return count <= reader.Remaining();
}

// A frame's rectangle lies within the largest image an atlas can be, with no
// negative size (a frame of width 0 is the whole atlas, whatever the rest).
bool FitsAnAtlas(const TAnimationFrame& frame)
{
    if (frame.w == 0)
        return true;
    // The sums are taken in 64 bits so that x = INT32_MAX with w = 1 exceeds the limit instead of
    // wrapping negative and passing.
    const int64_t limit = kMaxSlowImageSide;
    return frame.x >= 0 && frame.y >= 0 && frame.w > 0 && frame.h >= 0 && int64_t{frame.x} + frame.w <= limit &&
           int64_t{frame.y} + frame.h <= limit;
}

// Leaves out, and logs, the frames that fit no atlas, then sets the widest
// and tallest frame from the others.
void KeepFramesThatFit(TAnimationData& data)
{
    size_t kept = 0;
    // Compacts in place and keeps order: with four frames where frame 1 fails, frame 2 moves to
    // slot 1, frame 3 to slot 2, and kept ends at 3.
    for (size_t i = 0; i < data.frames.size(); ++i) {
        const TAnimationFrame& frame = data.frames[i];
        if (!FitsAnAtlas(frame)) {
            // The logged frame number is 1-based, matching the numbers used by the default script.
            LogPrintf("Animation \"%s\": frame %d (%d, %d, %d x %d) lies outside any image; left out",
                      data.sequenceName.CStr(), static_cast<int>(i) + 1, frame.x, frame.y, frame.w, frame.h);
            continue;
        }
        if (kept != i)
            data.frames[kept] = std::move(data.frames[i]);
        ++kept;
    }
    data.frames.resize(kept);
    // The extremes are recomputed from the surviving frames only, so a dropped frame never widens
    // them.
    data.widestFrame = 0;
    data.tallestFrame = 0;
    for (const TAnimationFrame& frame : data.frames) {
        data.widestFrame = std::max(data.widestFrame, frame.w);
        data.tallestFrame = std::max(data.tallestFrame, frame.h);
    }
}

int32_t AttributeInt(const TXmlNode& node, const char* name)
{
    return TextToIntSaturating(node.GetAttribute(name).CStr());
}

// A number of the text as a float; beyond the floats' range it is infinite.
float TextToFloat(const char* text)
{
    // atof yields 0 for text that is not a number, so bad input reads as 0 rather than failing.
    const double value = std::atof(text);
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest)
        return std::numeric_limits<float>::infinity();
    if (value < -kLargest)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Up to six numbers separated by blanks: a, b, c, d, tx, ty.
void ReadTransform(const TSharedString& text, TAnimationFrame& frame)
{
    float* values[6] = {&frame.a, &frame.b, &frame.c, &frame.d, &frame.tx, &frame.ty};
    const char* p = text.CStr();
    // Parsing stops at the end of the text, so fewer than six numbers leave the remaining fields
    // unchanged, as the caller left them.
    for (int i = 0; i < 6; ++i) {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        *values[i] = TextToFloat(p);
        // Skips to the next blank; text such as "1.5x" therefore still advances past the whole
        // token.
        while (*p != '\0' && *p != ' ')
            ++p;
    }
}

// Coordinates from a file are added without overflowing.
int32_t Add(int32_t a, int32_t b)
{
    const int64_t sum = static_cast<int64_t>(a) + b;
    // Clamping keeps coordinate sums in range: Add(INT32_MAX, 1) is 2147483648 in 64 bits and
    // comes back as INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

bool ContainsNoCase(const TSharedString& text, const char* needle)
{
    // Find returns a negative index when the needle is absent, so any match position counts.
    return text.Find(needle, TSharedString::kIgnoreCase) >= 0;
}

}  // namespace

// --- Readers ---------------------------------------------------------------------------

TSharedString MakeDefaultAnimationScript(int32_t frameCount)
{
    TSharedString script = "function DoAnim()\n    delay(60);\n";
    if (frameCount > 0) {
        script += "    frames{";
        // For frameCount 3 this produces "frames{1,2,3};"; a count of 0 or less leaves only the
        // delay and "end".
        for (int32_t i = 1; i <= frameCount; ++i)
            script += TSharedString::Format(i == 1 ? "%d" : ",%d", i);
        script += "};\n";
    }
    script += "end\n";
    return script;
}

bool ReadAnimationBinary(const void* bytes, size_t size, TAnimationData& data)
{
    TByteReader reader(bytes, size);
    if (!reader.ReadTag("ANIM"))
        return false;
    reader.ReadInt32();  // not used
    const int32_t version = reader.ReadInt32();
    data.sequenceName = ReadString(reader);
    data.source = ReadString(reader);

    if (!reader.ReadTag("IMGN"))
        return false;
    data.imageRegX = reader.ReadInt32();
    data.imageRegY = reader.ReadInt32();
    data.imageWidth = reader.ReadInt32();
    data.imageHeight = reader.ReadInt32();
    if (version == 1)
        reader.Skip(4 * sizeof(float));
    data.imageName = ReadString(reader);
    data.maskName = ReadString(reader);

    if (!reader.ReadTag("FRMS"))
        return false;
    // Clearing and then resizing gives default frames, so version-1 files, which store no alpha,
    // keep alpha 1 and the default no-transform marker until overwritten.
    data.frames.clear();
    data.widestFrame = 0;
    data.tallestFrame = 0;
    size_t frameCount = 0;
    if (!ReadCount(reader, frameCount))
        return false;
    // ReadCount has already bounded frameCount by the bytes left, which bounds this allocation.
    data.frames.resize(frameCount);
    for (TAnimationFrame& frame : data.frames) {
        frame.regx = reader.ReadInt32();
        frame.regy = reader.ReadInt32();
        frame.x = reader.ReadInt32();
        frame.y = reader.ReadInt32();
        frame.w = reader.ReadInt32();
        frame.h = reader.ReadInt32();
        if (version > 1)
            frame.alpha = reader.ReadFloat();
        frame.a = reader.ReadFloat();
        frame.b = reader.ReadFloat();
        frame.c = reader.ReadFloat();
        frame.d = reader.ReadFloat();
        frame.tx = reader.ReadFloat();
        frame.ty = reader.ReadFloat();
        frame.name = ReadString(reader);
        size_t pointCount = 0;
        if (!ReadCount(reader, pointCount))
            return false;
        frame.points.resize(pointCount);
        for (TAnimationPoint& point : frame.points) {
            point.x = reader.ReadInt32();
            point.y = reader.ReadInt32();
            point.name = ReadString(reader);
        }
    }
    // Filtering runs after every frame is read so that the byte stream stays aligned even for
    // frames that are dropped.
    KeepFramesThatFit(data);

    // The default script is built from the count after filtering, so it numbers only the frames
    // that survive.
    if (reader.ReadTag("SCRP"))
        data.script = ReadString(reader);
    else
        data.script = MakeDefaultAnimationScript(static_cast<int32_t>(data.frames.size()));
    return true;
}

bool ReadAnimationXml(const TXmlNode& document, TAnimationData& data)
{
    TXmlNode* sequence = document.FindChild("sequence");
    if (!sequence)
        return false;
    data.sequenceName = sequence->GetAttribute("name");
    data.source = sequence->GetAttribute("source");

    // A missing img element makes the result false, but reading goes on so the caller still gets
    // the frames and script.
    bool complete = true;
    if (const TXmlNode* image = sequence->FindChild("img")) {
        // Registration is read only when regx is present; otherwise imageRegX and imageRegY keep
        // the values they had.
        if (!image->GetAttribute("regx").IsEmpty()) {
            data.imageRegX = AttributeInt(*image, "regx");
            data.imageRegY = AttributeInt(*image, "regy");
        }
        data.imageWidth = AttributeInt(*image, "w");
        data.imageHeight = AttributeInt(*image, "h");
        data.imageName = image->GetAttribute("name");
        data.maskName = image->GetAttribute("mask");
    } else {
        complete = false;
    }

    if (TXmlNode* list = sequence->FindChild("framelist")) {
        std::vector<TXmlNode*> frameNodes;
        TSharedString name;
        TXmlNode* child = nullptr;
        list->ResetChildIterator();
        while (list->NextChild(name, child))
            if (name == "frame")
                frameNodes.push_back(child);
        // With no frame elements, data.frames is left as the caller passed it and no filtering is
        // done.
        if (!frameNodes.empty())
            data.frames.assign(frameNodes.size(), TAnimationFrame());
        for (size_t i = 0; i < frameNodes.size(); ++i) {
            TXmlNode& node = *frameNodes[i];
            TAnimationFrame& frame = data.frames[i];
            // The pointer stays valid because the vector was sized before the loop and never grows
            // inside it; it refers to the previous node's frame even if that frame is dropped
            // later.
            const TAnimationFrame* previous = i > 0 ? &data.frames[i - 1] : nullptr;
            frame.x = AttributeInt(node, "x");
            frame.y = AttributeInt(node, "y");
            frame.w = AttributeInt(node, "w");
            frame.h = AttributeInt(node, "h");
            frame.name = node.GetAttribute("name");
            const TSharedString alpha = node.GetAttribute("alpha");
            frame.alpha = alpha.IsEmpty() ? 1.0f : TextToFloat(alpha.CStr());
            // A frame without regx inherits the previous frame's registration, so a list can state
            // it once; the first frame falls back to 0.
            if (!node.GetAttribute("regx").IsEmpty()) {
                frame.regx = AttributeInt(node, "regx");
                frame.regy = AttributeInt(node, "regy");
            } else if (previous) {
                frame.regx = previous->regx;
                frame.regy = previous->regy;
            }
            const TSharedString transform = node.GetAttribute("xform");
            // Likewise the transform carries over from the previous frame when xform is absent,
            // and otherwise stays at the no-transform marker.
            if (!transform.IsEmpty()) {
                ReadTransform(transform, frame);
            } else if (previous) {
                frame.a = previous->a;
                frame.b = previous->b;
                frame.c = previous->c;
                frame.d = previous->d;
                frame.tx = previous->tx;
                frame.ty = previous->ty;
            }
            // Each frame node's iterator is reset before use, and name and child are reused from
            // the outer loop, which has already finished with them.
            node.ResetChildIterator();
            while (node.NextChild(name, child)) {
                if (name != "anchor")
                    continue;
                TAnimationPoint point;
                point.name = child->GetAttribute("name");
                point.x = AttributeInt(*child, "x");
                point.y = AttributeInt(*child, "y");
                frame.points.push_back(point);
            }
        }
        if (!frameNodes.empty())
            KeepFramesThatFit(data);
    }

    if (const TXmlNode* script = sequence->FindChild("script")) {
        // A luascript attribute takes precedence; the element's text is used only when that
        // attribute is empty.
        data.script = script->GetAttribute("luascript");
        if (data.script.IsEmpty())
            data.script = script->GetText();
    } else {
        data.script = MakeDefaultAnimationScript(static_cast<int32_t>(data.frames.size()));
    }
    return complete;
}

bool ReadAnimationXml(const char* bytes, size_t size, TAnimationData& data)
{
    TXmlNode document;
    document.ParseString(bytes, size);
    // Parses the bytes and delegates; the result is whatever the node-based reader returns.
    return ReadAnimationXml(document, data);
}

// --- TAnimatedTexture ------------------------------------------------------------------

TAnimatedTexture::TAnimatedTexture(const TSharedString& fileName) : m_fileName(fileName)
{
}

TAnimatedTexture::~TAnimatedTexture() = default;

const void* TAnimatedTexture::ClassId()
{
    // The address of this function serves as a unique class identity, needing no registry.
    return reinterpret_cast<const void*>(&TAnimatedTexture::ClassId);
}

bool TAnimatedTexture::IsKindOf(const void* classId) const
{
    // Falls back to the base class so a query for a TTexture identity also succeeds.
    return classId == ClassId() || TTexture::IsKindOf(classId);
}

TSharedString TAnimatedTexture::MakeKey(const TSharedString& name, const TSharedString& image,
                                        const TSharedString& mask)
{
    // Overrides are part of the key, so the same file with another image gets its own cached
    // instance.
    return name + ":" + image + ":" + mask;
}

std::shared_ptr<TAnimatedTexture> TAnimatedTexture::Get(const TSharedString& name, const TSharedString& image,
                                                        const TSharedString& mask)
{
    TAssetManager* manager = TAssetManager::Get();
    const TSharedString key = MakeKey(name, image, mask);
    if (manager) {
        std::shared_ptr<TAsset> live = manager->Find(key);
        // The kind check keeps the static cast sound when another asset type was stored under the
        // same key.
        if (live && live->IsKindOf(ClassId()))
            return std::static_pointer_cast<TAnimatedTexture>(live);
    }
    auto texture = std::make_shared<TAnimatedTexture>(name);
    // The new texture is added under the key before it loads; without a manager nothing is cached
    // and every call loads anew.
    if (manager)
        manager->Add(key, texture);
    if (!texture->Load(image, mask) || !texture->LoadAtlas())
        return nullptr;
    return texture;
}

void TAnimatedTexture::RegisterLoaders(TAssetManager& manager)
{
    auto loader = [](const TSharedString& name) -> std::shared_ptr<TAsset> {
        // Files loaded by extension get no image or mask override.
        return Get(name, TSharedString(), TSharedString());
    };
    manager.RegisterLoader("anm", loader);
    manager.RegisterLoader("xml", loader);
}

bool TAnimatedTexture::Load(const TSharedString& imageOverride, const TSharedString& maskOverride)
{
    TSharedString path = m_fileName;
    // Tries the name as given, then with ".xml", then with ".anm"; for "hero", "hero.xml" is
    // preferred over "hero.anm".
    if (!FileExists(path)) {
        path = m_fileName + ".xml";
        if (!FileExists(path)) {
            path = m_fileName + ".anm";
            if (!FileExists(path))
                return false;
        }
    }

    TAnimationData data;
    bool read = false;
    // The form is picked by a case-insensitive substring anywhere in the path, checked for ".xml"
    // first: "a.xml.anm" is read as XML, and a path with neither reads nothing.
    if (ContainsNoCase(path, ".xml")) {
        TXmlNode document;
        document.ParseFile(path);
        read = ReadAnimationXml(document, data);
    } else if (ContainsNoCase(path, ".anm")) {
        std::string bytes;
        read = ReadFileBytes(path, bytes) && ReadAnimationBinary(bytes.data(), bytes.size(), data);
    }
    // What was read stays, as far as it goes.
    m_data = std::move(data);
    // Keeps the current frame valid for the new data; -1 stays -1 because it is below any count.
    if (m_currentFrame >= GetFrameCount())
        m_currentFrame = 0;
    if (!read)
        return false;

    // The last separator of either kind ends the folder: "anims\\hero.xml" gives "anims\\", and a
    // bare "hero.xml" gives an empty folder.
    const int slash = std::max(path.FindChar('/', TSharedString::kBackwards),
                               path.FindChar('\\', TSharedString::kBackwards));
    m_folder = slash >= 0 ? path.Substring(0, slash + 1) : TSharedString();
    if (!imageOverride.IsEmpty())
        m_data.imageName = imageOverride;
    if (!maskOverride.IsEmpty())
        m_data.maskName = maskOverride;
    return true;
}

bool TAnimatedTexture::LoadAtlas()
{
    TTextureData* store = GetData();
    // Forces the alpha flag on and clears the from-file alpha flag, leaving other flags as they
    // were.
    store->SetFlags(static_cast<uint8_t>((store->GetFlags() | kTextureAlpha) & ~kTextureAlphaFromFile));
    const TSharedString& image = m_data.imageName;
    const TSharedString& mask = m_data.maskName;
    // An empty mask stays empty; prefixing it would pass the folder alone as a mask name.
    if (store->Load(m_folder + image, mask.IsEmpty() ? TSharedString() : m_folder + mask))
        return true;
    // Falls back to the names as given, for images that are not beside the animation file.
    return store->Load(image, mask);
}

const TAnimationFrame* TAnimatedTexture::FrameAt(int32_t frame) const
{
    if (frame < 0 || frame >= GetFrameCount())
        return nullptr;
    return &m_data.frames[static_cast<size_t>(frame)];
}

void TAnimatedTexture::SetFrame(int32_t frame)
{
    // -1 is accepted and means no frame, so Draw draws nothing and the size queries report 0.
    if (frame < -1 || frame >= GetFrameCount())
        return;
    m_currentFrame = frame;
}

bool TAnimatedTexture::GetFrameSize(int32_t frame, int32_t& w, int32_t& h) const
{
    const TAnimationFrame* f = FrameAt(frame);
    if (!f) {
        w = h = 0;
        return false;
    }
    if (f->w == 0) {
        // The whole atlas.
        w = static_cast<int32_t>(TTexture::GetWidth());
        h = static_cast<int32_t>(TTexture::GetHeight());
    } else {
        w = f->w;
        h = f->h;
    }
    return true;
}

uint32_t TAnimatedTexture::GetWidth() const
{
    int32_t w = 0, h = 0;
    GetFrameSize(m_currentFrame, w, h);
    // std::max keeps a negative height or width from wrapping to a huge unsigned value.
    return static_cast<uint32_t>(std::max(w, 0));
}

uint32_t TAnimatedTexture::GetHeight() const
{
    int32_t w = 0, h = 0;
    GetFrameSize(m_currentFrame, w, h);
    return static_cast<uint32_t>(std::max(h, 0));
}

void TAnimatedTexture::GetFrameRegistration(int32_t frame, int32_t& x, int32_t& y) const
{
    const TAnimationFrame* f = FrameAt(frame);
    x = f ? f->regx : 0;
    y = f ? f->regy : 0;
}

bool TAnimatedTexture::GetFramePoint(int32_t frame, const TSharedString& name, int32_t& x, int32_t& y) const
{
    const TAnimationFrame* f = FrameAt(frame);
    if (!f)
        return false;
    for (const TAnimationPoint& point : f->points) {
        if (point.name == name) {
            x = point.x;
            y = point.y;
            return true;
        }
    }
    return false;
}

bool TAnimatedTexture::GetPoint(const TSharedString& name, int32_t& x, int32_t& y) const
{
    return GetFramePoint(m_currentFrame, name, x, y);
}

void TAnimatedTexture::Draw(const TDrawParams& given)
{
    const TAnimationFrame* frame = FrameAt(m_currentFrame);
    if (!frame)
        return;
    TDrawParams params = given;
    if (!(params.flags & TDrawParams::kUseCentre)) {
        int32_t w = 0, h = 0;
        GetFrameSize(m_currentFrame, w, h);
        params.flags |= TDrawParams::kUseCentre;
        params.centre = TVec2(static_cast<float>(frame->regx), static_cast<float>(frame->regy));
        // Flipping mirrors the registration point inside the frame: w = 64 with regx = 10 gives
        // centre.x = 54.
        if (params.flags & TDrawParams::kFlipHorizontal)
            params.centre.x = static_cast<float>(w) - static_cast<float>(frame->regx);
        if (params.flags & TDrawParams::kFlipVertical)
            params.centre.y = static_cast<float>(h) - static_cast<float>(frame->regy);
    }
    if (frame->HasTransform()) {
        const TMat3 own(frame->a, frame->b, 0.0f, frame->c, frame->d, 0.0f, frame->tx, frame->ty, 1.0f);
        // The frame's transform is applied before the caller's.
        params.transform = own * params.transform;
    }
    if (frame->w != 0) {
        // Ends are computed with Add so that a frame near the top of the int range cannot
        // overflow.
        const TRect rect(frame->x, frame->y, Add(frame->x, frame->w), Add(frame->y, frame->h));
        if (params.flags & TDrawParams::kUseSourceRect) {
            // A caller's source rectangle is relative to the frame: (0, 0, 8, 8) on a frame at
            // (32, 0) becomes (32, 0, 40, 8), then it is intersected with the frame's own
            // rectangle.
            const TRect moved(Add(params.sourceRect.left, frame->x), Add(params.sourceRect.top, frame->y),
                              Add(params.sourceRect.right, frame->x), Add(params.sourceRect.bottom, frame->y));
            params.sourceRect.Intersect(moved, rect);
        } else {
            params.flags |= TDrawParams::kUseSourceRect;
            params.sourceRect = rect;
        }
    }
    // Alphas combine by product: a caller's 0.5 on a frame of 0.5 draws at 0.25.
    params.alpha *= frame->alpha;
    TTexture::Draw(params);
}
