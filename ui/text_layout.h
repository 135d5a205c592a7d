// TTextLayout: a mark-up text (ui/text_markup.h) laid out in vector fonts in a
// box: cut into lines that fit its width (at the last space that fits; on a
// line without one, just after the last slash, so that a path wraps between
// its names; else before the character that overflows), each line into runs
// of one style, lines aligned horizontally and the whole vertically. The
// layout is redone whenever the text, the box, the colour or the rotation
// changes; Draw draws it through the platform's vector-font drawer, on the
// screen or into a texture.
//
// Units: positions inside a line are accumulated in quarter pixels; line
// heights and line positions are pixels; glyph metrics are font units.
//
// Tags: br (pad), /p, a (id, color), /a, b, /b, i, /i, u, /u, cursor,
// center, left, right and their closing tags, font (size, color, face),
// /font, outline (color, size), /outline, tab (pos). The font and the
// alignment stacks hold 32 entries; deeper pushes are counted, and while the
// depth is beyond the last entry that entry is read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class TTexture;
class TVecFont;

// One entry of the font stack.
struct TTextFontRecord {
    TSharedString face;
    int size = 16;
    TColorF colour;
};

// The state of the tag interpreter.
class TTextStyleState {
public:
    static constexpr int kStackSize = 32;

    // Bold, italic, underline and the font index off; the alignment stack
    // back to its first entry (-1: the layout's flags); no link, no outline.
    void Reset();

    // The current font record (the last stored one while the index is beyond).
    TTextFontRecord& GetFont() { return m_fonts[Clamp(m_fontIndex)]; }
    const TTextFontRecord& GetFont() const { return m_fonts[Clamp(m_fontIndex)]; }
    TTextFontRecord& GetFontRecord(int index) { return m_fonts[Clamp(index)]; }
    // Pushes a copy of the current record and returns it to be changed; null
    // when the stack is full (the push is counted, not stored).
    TTextFontRecord* PushFont();
    void PopFont();
    int GetFontIndex() const { return m_fontIndex; }

    // The alignment in force: -1 (the layout's flags), 0 left, 1 centre, 2 right.
    int GetAlignment() const { return m_alignments[Clamp(m_alignmentDepth)]; }
    void PushAlignment(int alignment);
    void PopAlignment();
    int GetAlignmentDepth() const { return m_alignmentDepth; }

    bool bold = false;
    bool italic = false;
    bool underline = false;
    TSharedString linkId;
    TColorF linkColour;
    float outlineSize = 0.0f;
    TColorF outlineColour;

private:
    static int Clamp(int index) { return index < 0 ? 0 : (index >= kStackSize ? kStackSize - 1 : index); }

    std::array<TTextFontRecord, kStackSize> m_fonts{};
    int m_fontIndex = 0;
    std::array<int, kStackSize> m_alignments{};
    int m_alignmentDepth = 0;
};

// One stretch of a line in one style.
struct TTextRun {
    // The font the run is drawn in: the face's, or the fallback font while
    // the face lacks the characters (normalFont then holds the face's).
    std::shared_ptr<TVecFont> font;
    std::shared_ptr<TVecFont> normalFont;
    // Quarter pixels per font unit (0 for a font without usable metrics).
    float glyphScale = 0.0f;
    // Pixels; 0 for a run that holds nothing.
    int size = 0;
    // Quarter pixels from the line's top to the baseline; 0 for a run that
    // holds nothing.
    int baseline = 0;
    TColorF colour;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // A cursor mark follows the run.
    bool cursor = false;
    // Byte range of the text, end exclusive (no tags inside).
    int start = 0;
    int end = 0;
    // Pixels within the line.
    int xStart = 0;
    int xEnd = 0;
    TSharedString linkId;
    TColorF linkColour;
    float outlineSize = 0.0f;
    TColorF outlineColour;
    // Quarter pixels from the start of the line the pen moves to after the
    // run; 0 for none.
    int tabPosition = 0;
};

struct TTextLine {
    // Pixels: the largest size of its runs, plus the pad of a br tag.
    int height = 0;
    // Quarter pixels: the largest baseline of its runs.
    int baseline = 0;
    // Pixels.
    int x = 0;
    float xShift = 0.0f;
    std::vector<TTextRun> runs;
};

// What a drawing of a layout lit on the screen.
struct TTextInk {
    // False when it cannot be told: drawn into a texture, or scaled for the
    // display.
    bool known = false;
    // The pixels the glyphs lit, whatever the clip, from the top left of the
    // viewport the text was drawn in (empty: none).
    TRect rect;
};

// What TTextLayout::Draw draws into.
struct TTextDrawParams {
    TRect rect;
    float scale = 1.0f;
    // Pixels added after every line.
    int padding = 0;
    // Multiplies every colour's alpha.
    float opacity = 1.0f;
    // Null: the screen (the renderer's current viewport).
    std::shared_ptr<TTexture> target;
    // Set: receives what the drawing lit.
    TTextInk* ink = nullptr;
};

// Horizontal and vertical placement flags of a layout.
enum : int {
    kTextCenter = 1,
    kTextRight = 2,
    kTextMiddle = 4,
    kTextBottom = 8,
};

class TTextLayout {
public:
    // Prefer CreateTextLayout. An empty face means "__DEFAULT".
    TTextLayout(const TSharedString& text, int width, int height, int flags, const TSharedString& face, int size,
                const TColorF& colour);
    ~TTextLayout();
    TTextLayout(const TTextLayout&) = delete;
    TTextLayout& operator=(const TTextLayout&) = delete;

    // Each setter lays the text out again when the value changed.
    void SetText(const TSharedString& text);
    void SetSize(int width, int height);
    void SetColor(const TColorF& colour);
    // Degrees about the origin (pixels of the drawing rectangle); always
    // lays out again.
    void SetRotation(float degrees, int originX, int originY);
    // Drawing into a texture writes the colours instead of blending them.
    void SetReplaceMode();

    const TSharedString& GetText() const { return m_text; }
    const TColorF& GetColor() const { return m_colour; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetFlags() const { return m_flags; }
    const TSharedString& GetFace() const { return m_face; }
    int GetFontSize() const { return m_size; }
    bool IsReplaceMode() const { return m_replace; }
    bool IsAccumulateMode() const { return m_accumulate; }
    float GetRotationCos() const { return m_cos; }
    float GetRotationSin() const { return m_sin; }
    int GetRotationOriginX() const { return m_rotationX; }
    int GetRotationOriginY() const { return m_rotationY; }

    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const std::vector<TTextLine>& GetLines() const { return m_lines; }
    int GetTotalHeight() const { return m_totalHeight; }
    int GetYOrigin() const { return m_yOrigin; }
    float GetYShift() const { return m_yShift; }

    // The scroll position in lines: its whole part is the first line drawn
    // and hit-tested; a negative value counts as 0.
    void SetFirstLine(float line);
    float GetFirstLine() const { return m_firstLine; }

    // The first line from which the end of the text fills the box: 0 when
    // every line fits, the line count when not even the last line does.
    int GetScrollLimit(float scale, int padding) const;
    // The box around the lines from the first line on.
    TRect GetBounds(float scale) const;
    // The link id of the run under the point (box pixels, no rotation or
    // scale), or empty.
    TSharedString LinkAt(const TWindowPoint& point, int padding) const;
    // The hovered link becomes the link under the point (empty without one);
    // true when that changed it.
    bool SetHoverLink(const TWindowPoint* point, int padding);
    const TSharedString& GetHoverLink() const { return m_hoverLink; }

    // Draws the lines that fit the rectangle (text drawing).
    void Draw(const TTextDrawParams& params) const;

    // Changes whenever the lines are laid out or scrolled: while it stays,
    // a drawing at the same size and scale lights the same pixels, whatever
    // the colours. No two layouts ever share a value.
    uint64_t GetRevision() const { return m_revision; }

    // How many times any layout was laid out since the program started
    // (benchmarks count the layouts a screen does per frame).
    static uint64_t GetRelayoutCount();

private:
    void Relayout();
    int FirstLineIndex() const;

    TSharedString m_text;
    std::unique_ptr<TTextStyleState> m_style;
    int m_yOrigin = 0;
    int m_totalHeight = 0;
    int m_width = 0;
    int m_height = 0;
    float m_cos = 1.0f;
    float m_sin = 0.0f;
    int m_rotationX = 0;
    int m_rotationY = 0;
    bool m_replace = false;
    bool m_accumulate = false;
    std::vector<TTextLine> m_lines;
    TSharedString m_face;
    int m_size = 16;
    TColorF m_colour;
    float m_firstLine = 0.0f;
    uint64_t m_revision = 0;
    float m_yShift = 0.0f;
    TSharedString m_hoverLink;
    int m_flags = 0;
    // "textspriterender" was on when the layout was made: drawing measures
    // lines from the scaled base size.
    bool m_spriteMode = false;
};

// A new layout of the text; an empty face means "__DEFAULT".
std::unique_ptr<TTextLayout> CreateTextLayout(const TSharedString& text, int width, int height, int flags,
                                              const TSharedString& face, int size, const TColorF& colour);
// Deletes a layout (null allowed).
void DestroyTextLayout(std::unique_ptr<TTextLayout> layout);
