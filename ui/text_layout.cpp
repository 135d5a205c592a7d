/*
 * Turns a mark-up string into lines of styled runs for drawing. Positions are measured in quarter
 * pixels while laying out and stored in whole pixels. Relayout walks the text with TMarkupReader:
 * each tag changes a TTextStyleState and ends the current run, and glyphs are taken from the
 * face's font or from a default fallback font, character by character. Lines wrap at the last
 * space, just after the last slash, or before an overflowing character. Relayout then sets each
 * line's horizontal anchor and the block's vertical origin. Each setter that changes text, size,
 * colour or rotation reruns Relayout, and the queries for bounds, links and scrolling read the
 * stored lines, from the first scrolled line where they use FirstLineIndex.
 */
#include "ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "framework/log.h"
#include "framework/settings.h"
#include "render/vec_font.h"
#include "ui/font_cache.h"
#include "ui/text_layout_internal.h"
#include "ui/text_markup.h"

namespace {

// Sizes, pads and tab positions from mark-up are kept within these, so that
// no sum of them can overflow.
constexpr int kMaxFontSize = 4096;
constexpr int kMaxPad = 4096;
constexpr int kMaxTabPosition = 1 << 20;
constexpr int kMaxOutline = 256;

int ClampInt(int value, int low, int high)
{
    // Returns low when value is below it, high when above it, and value otherwise; low must not
    // exceed high.
    return value < low ? low : (value > high ? high : value);
}

// The font of a face, asked of the font cache once per face and layout.
class FaceFonts {
public:
    const std::shared_ptr<TVecFont>& Get(const TSharedString& face)
    {
        // Only the last face is kept, so switching between faces asks the cache again at each
        // switch. The returned reference names the cached member, whose value changes on the next
        // call with another face.
        if (!m_font || face != m_face) {
            m_face = face;
            m_font = GetFont(face);
        }
        return m_font;
    }

private:
    TSharedString m_face;
    std::shared_ptr<TVecFont> m_font;
};

// Where the line may be broken, with everything needed to go back there when
// a later character does not fit: at a space (which is dropped), or just
// after a slash, so that a path too long for a line wraps between its names.
struct BreakPoint {
    bool valid = false;
    size_t end = 0;   // where the line's text ends (the space, or after the slash)
    size_t next = 0;  // where the next line's text starts
    // The line's width in quarter pixels at the break.
    float r = 0.0f;
    float lastOutline = 0.0f;
    size_t runCount = 0;  // runs of the line finished before the break's run
    TTextRun run;         // the break's run as it was there
    // Whether the break's run already had content that gives it height.
    bool runHolds = false;
    bool useFallback = false;
    // The style in force there is kept outside, copied only when it changed
    // since this break point's last copy on the line.
    bool styleSaved = false;
    // Compared with the layout's count of style changes to tell whether the saved style is stale.
    uint64_t styleVersion = 0;
};

}  // namespace

// ---- Style state ---------------------------------------------------------------------------

void TTextStyleState::Reset()
{
    bold = false;
    italic = false;
    underline = false;
    m_fontIndex = 0;
    // -1 at depth 0 means no alignment tag is open.
    m_alignments[0] = -1;
    m_alignmentDepth = 0;
    linkId = TSharedString();
    linkColour = TColorF();
    outlineSize = 0.0f;
    outlineColour = TColorF();
}

TTextFontRecord* TTextStyleState::PushFont()
{
    const TTextFontRecord current = GetFont();
    // The index is counted even past the stack, and a font pushed too deep gets no record, so its
    // attributes are dropped, but each closing font tag still pops one level.
    if (m_fontIndex < INT32_MAX)
        ++m_fontIndex;
    if (m_fontIndex >= kStackSize)
        return nullptr;
    // The new level starts as a copy of the current font, so a tag changes only the attributes it
    // names.
    m_fonts[static_cast<size_t>(m_fontIndex)] = current;
    return &m_fonts[static_cast<size_t>(m_fontIndex)];
}

void TTextStyleState::PopFont()
{
    // Extra closing tags stop at the base level.
    if (m_fontIndex > 0)
        --m_fontIndex;
}

void TTextStyleState::PushAlignment(int alignment)
{
    if (m_alignmentDepth < INT32_MAX)
        ++m_alignmentDepth;
    // Depth is counted as with fonts; alignments beyond the stack are not stored.
    if (m_alignmentDepth < kStackSize)
        m_alignments[static_cast<size_t>(m_alignmentDepth)] = alignment;
}

void TTextStyleState::PopAlignment()
{
    if (m_alignmentDepth > 0)
        --m_alignmentDepth;
}

// ---- Layout --------------------------------------------------------------------------------

TTextLayout::TTextLayout(const TSharedString& text, int width, int height, int flags, const TSharedString& face,
                         int size, const TColorF& colour)
    : m_text(text), m_style(std::make_unique<TTextStyleState>()), m_width(width), m_height(height),
      m_face(face.IsEmpty() ? TSharedString("__DEFAULT") : face), m_size(ClampInt(size, 0, kMaxFontSize)),
      m_colour(colour), m_flags(flags)
{
    // Sprite rendering is on when the "textspriterender" setting is positive. An empty face has
    // already become "__DEFAULT", and the size has been clamped to 0..4096.
    m_spriteMode = GetConfig("textspriterender").ToFloat() > 0.0f;
    Relayout();
}

TTextLayout::~TTextLayout() = default;

std::unique_ptr<TTextLayout> CreateTextLayout(const TSharedString& text, int width, int height, int flags,
                                              const TSharedString& face, int size, const TColorF& colour)
{
    return std::make_unique<TTextLayout>(text, width, height, flags, face, size, colour);
}

void DestroyTextLayout(std::unique_ptr<TTextLayout> layout)
{
    // Resetting the owned pointer destroys the layout here.
    layout.reset();
}

void TTextLayout::SetText(const TSharedString& text)
{
    // Equal text skips the relayout, as in the size and colour setters.
    if (text == m_text)
        return;
    m_text = text;
    Relayout();
}

void TTextLayout::SetSize(int width, int height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    Relayout();
}

void TTextLayout::SetColor(const TColorF& colour)
{
    // Written with operator!= alone; equal colours skip the relayout.
    if (!(colour != m_colour))
        return;
    m_colour = colour;
    Relayout();
}

void TTextLayout::SetRotation(float degrees, int originX, int originY)
{
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    m_cos = static_cast<float>(std::cos(radians));
    m_sin = static_cast<float>(std::sin(radians));
    // Whole turns come out of cos and sin slightly off, so near-identity values are snapped to
    // exactly 1 and 0.
    if (std::fabs(m_cos - 1.0f) < 0.0001f && std::fabs(m_sin) < 0.0001f) {
        m_cos = 1.0f;
        m_sin = 0.0f;
    }
    m_rotationX = originX;
    m_rotationY = originY;
    // Relayout runs even when only the origin changed.
    Relayout();
}

void TTextLayout::SetReplaceMode()
{
    // Sets replace mode and clears accumulate without a relayout.
    m_replace = true;
    m_accumulate = false;
}

int TTextLayout::FirstLineIndex() const
{
    // The negated comparison also catches NaN, which fails every ordered comparison.
    if (!(m_firstLine > 0.0f))
        return 0;  // a negative scroll position (or NaN) is the top
    const int count = GetLineCount();
    // With 5 lines, 2.7 gives 2, and 9.0 gives 5, past every line, so the line loops below find
    // nothing.
    return m_firstLine >= static_cast<float>(count) ? count : static_cast<int>(m_firstLine);
}

namespace {
// Shared by all layouts, so each revision number is unique across layouts.
uint64_t g_relayoutCount = 0;
uint64_t g_lastRevision = 0;
}  // namespace

uint64_t TTextLayout::GetRelayoutCount()
{
    return g_relayoutCount;
}

void TTextLayout::SetFirstLine(float line)
{
    m_firstLine = line;
    // A scroll gets a new revision without a relayout.
    m_revision = ++g_lastRevision;
}

void TTextLayout::Relayout()
{
    ++g_relayoutCount;
    m_revision = ++g_lastRevision;
    m_lines.clear();
    TTextStyleState& style = *m_style;
    style.Reset();
    // Level 0 of the font stack holds the layout's own face, size and colour, which the first font
    // tag copies.
    TTextFontRecord& base = style.GetFontRecord(0);
    base.face = m_face;
    base.size = m_size;
    base.colour = m_colour;
    int64_t total = 0;
    int lineAlignment = -1;
    const std::shared_ptr<TVecFont> fallback = GetFont("fonts/default.mvec");
    bool useFallback = false;
    const bool legacyWrap = IsLegacyLineWrap();
    // Widths are compared in quarter pixels: a 100-pixel box gives a limit of 400, kept in int64.
    const int64_t widthLimit = int64_t{m_width} * 4;

    const std::string_view text(m_text.CStr(), static_cast<size_t>(m_text.Length()));
    TMarkupReader reader(text);
    FaceFonts faces;
    // The styles at the last space and after the last slash, and a count of
    // the changes of the style, which tells when they must be copied again.
    TTextStyleState spaceStyle;
    TTextStyleState slashStyle;
    uint64_t styleVersion = 0;
    bool loggedMissingFont = false;
    size_t p = 0;

    // Each pass builds one line. A line ends at a break tag, a paragraph end, an alignment tag, a
    // newline, a wrap or the end of the text.
    while (p < text.size()) {
        TTextLine line;
        float r = 0.0f;
        bool firstGlyph = true;
        float firstOutline = 0.0f;
        float lastOutline = 0.0f;
        // A negative correction carried over from a glyph whose ink runs past its advance; it is
        // added to the next glyph's position.
        float pending = 0.0f;
        float firstAdjust = 0.0f;
        bool previousItalic = false;
        int pad = 0;
        bool alignmentEnded = false;
        bool lineEnded = false;
        BreakPoint spaceBreak;
        BreakPoint slashBreak;
        // Snapshots the line at a break point. The style is copied only when styleVersion has
        // moved since this point's last copy, so several spaces with no tag between them cost one
        // copy.
        const auto remember = [&](BreakPoint& point, TTextStyleState& saved, size_t end, size_t next, float atR,
                                  float atLastOutline, const TTextRun& atRun, bool atHolds) {
            point.valid = true;
            point.end = end;
            point.next = next;
            point.r = atR;
            point.lastOutline = atLastOutline;
            point.runCount = line.runs.size();
            point.run = atRun;
            point.runHolds = atHolds;
            point.useFallback = useFallback;
            if (!point.styleSaved || point.styleVersion != styleVersion) {
                saved = style;
                point.styleSaved = true;
                point.styleVersion = styleVersion;
            }
        };

        while (!lineEnded) {
            // i. A run in the style at p.
            const TTextFontRecord& record = style.GetFont();
            TTextRun run;
            const std::shared_ptr<TVecFont>& faceFont = faces.Get(record.face);
            // In fallback mode the run draws with the fallback font and keeps the face's font in
            // normalFont, which the character loop checks to switch back.
            if (useFallback) {
                run.font = fallback;
                run.normalFont = faceFont;
            } else {
                run.font = faceFont;
            }
            run.size = record.size;
            run.colour = record.colour;
            run.glyphScale = TextGlyphScale(run.font.get(), run.size);
            run.baseline = TextBaseline(run.font.get(), run.glyphScale);
            run.bold = style.bold;
            run.italic = style.italic;
            run.underline = style.underline;
            run.linkId = style.linkId;
            run.linkColour = style.linkColour;
            run.outlineSize = style.outlineSize;
            run.outlineColour = style.outlineColour;
            run.start = static_cast<int>(p);
            // Run positions are stored in whole pixels: quarter units divided by four.
            run.xStart = RoundToInt(r) / 4;
            // ii. Slanted text leans over its neighbours.
            if (run.italic != previousItalic && run.font)
                r += run.glyphScale / 3.0f * (run.italic ? run.font->GetAscent() : run.font->GetDescent());
            previousItalic = run.italic;

            // iii. Characters and tags until the run ends.
            bool holds = false;
            bool runEnded = false;
            while (!runEnded) {
                if (p >= text.size()) {
                    lineEnded = true;
                    break;
                }
                TMarkupTag tag;
                size_t next = 0;
                // A '<' that does not read as a tag is handled below as an ordinary character.
                if (text[p] == '<' && reader.ReadTag(p, tag, next)) {
                    run.end = static_cast<int>(p);
                    p = next;
                    runEnded = true;
                    // Every tag, recognised or not, counts as a style change, so the next break
                    // point copies the style again.
                    ++styleVersion;
                    const std::string_view t = tag.View();
                    std::string_view value;
                    switch (RecognizeTag(t)) {
                    case TMarkupTagKind::kBreak:
                        // pad is added to this line's height, clamped to ±4096: pad 6 on a 20-high
                        // line gives 26.
                        pad = ClampInt(GetTagInt(t, "pad", 0), -kMaxPad, kMaxPad);
                        lineEnded = holds = true;
                        break;
                    case TMarkupTagKind::kEndParagraph:
                        lineEnded = holds = true;
                        break;
                    case TMarkupTagKind::kLink:
                        if (GetTagAttribute(t, "id", value))
                            style.linkId = TSharedString(value.data(), static_cast<int>(value.size()));
                        // Without a colour attribute, the link takes the current font's colour.
                        style.linkColour = GetTagAttribute(t, "color", value) ? ParseMarkupColor(value, false)
                                                                              : style.GetFont().colour;
                        break;
                    case TMarkupTagKind::kEndLink:
                        style.linkId = TSharedString();
                        style.linkColour = style.GetFont().colour;
                        break;
                    case TMarkupTagKind::kBold:
                        style.bold = true;
                        break;
                    case TMarkupTagKind::kEndBold:
                        style.bold = false;
                        break;
                    case TMarkupTagKind::kItalic:
                        style.italic = true;
                        break;
                    case TMarkupTagKind::kEndItalic:
                        style.italic = false;
                        break;
                    case TMarkupTagKind::kUnderline:
                        style.underline = true;
                        break;
                    case TMarkupTagKind::kEndUnderline:
                        style.underline = false;
                        break;
                    case TMarkupTagKind::kCursor:
                        // The cursor tag makes the run count as content, so an edit with an empty
                        // text still gets a line height.
                        run.cursor = true;
                        holds = true;
                        break;
                    case TMarkupTagKind::kCenter:
                    case TMarkupTagKind::kLeft:
                    case TMarkupTagKind::kRight: {
                        const TMarkupTagKind kind = RecognizeTag(t);
                        // Alignment codes: centre 1, left 0, right 2. The tag ends the line.
                        style.PushAlignment(kind == TMarkupTagKind::kCenter ? 1
                                                                            : (kind == TMarkupTagKind::kLeft ? 0 : 2));
                        lineEnded = holds = alignmentEnded = true;
                        break;
                    }
                    case TMarkupTagKind::kEndCenter:
                    case TMarkupTagKind::kEndLeft:
                    case TMarkupTagKind::kEndRight:
                        style.PopAlignment();
                        lineEnded = holds = alignmentEnded = true;
                        break;
                    case TMarkupTagKind::kFont:
                        if (TTextFontRecord* pushed = style.PushFont()) {
                            if (GetTagAttribute(t, "size", value))
                                pushed->size = ClampInt(GetTagInt(t, "size", 0), 0, kMaxFontSize);
                            if (GetTagAttribute(t, "color", value))
                                pushed->colour = ParseMarkupColor(value, true);
                            if (GetTagAttribute(t, "face", value))
                                pushed->face = TSharedString(value.data(), static_cast<int>(value.size()));
                        }
                        break;
                    case TMarkupTagKind::kEndFont:
                        style.PopFont();
                        break;
                    case TMarkupTagKind::kOutline:
                        if (GetTagAttribute(t, "color", value))
                            style.outlineColour = ParseMarkupColor(value, false);
                        // The size defaults to 2 and is clamped to 0..256.
                        style.outlineSize = static_cast<float>(ClampInt(GetTagInt(t, "size", 2), 0, kMaxOutline));
                        break;
                    case TMarkupTagKind::kEndOutline:
                        style.outlineSize = 0.0f;
                        style.outlineColour = TColorF();
                        break;
                    case TMarkupTagKind::kTab: {
                        // Positions are given in pixels and kept in quarter units. r jumps there
                        // absolutely, backwards or forwards, and pending is dropped.
                        const int position = ClampInt(GetTagInt(t, "pos", 0), -kMaxTabPosition, kMaxTabPosition) * 4;
                        r = static_cast<float>(position);
                        pending = 0.0f;
                        run.tabPosition = position;
                        break;
                    }
                    case TMarkupTagKind::kOther:
                        break;
                    }
                    break;
                }

                size_t after = p;
                char32_t code = 0;
                bool escaped = false;
                // after moves past the character or its escape; escaped reports a backslash
                // escape, which makes a newline, space or slash an ordinary character.
                if (!DecodeUtf8(text, after, code, escaped)) {
                    p = after;  // a backslash at the very end
                    continue;
                }
                if (code == '\n' && !escaped) {
                    run.end = static_cast<int>(p);
                    p = after;
                    lineEnded = holds = true;
                    runEnded = true;
                    break;
                }
                // The fallback font stands in only for what the face lacks.
                if (run.normalFont && FindTextGlyph(run.normalFont.get(), code) >= 0) {
                    useFallback = false;
                    run.end = static_cast<int>(p);
                    runEnded = true;
                    break;
                }
                const TVecFont* font = run.font.get();
                const int glyph = FindTextGlyph(font, code);
                // A face run ends before a character that only the fallback font has, and the next
                // run starts in fallback mode.
                if (glyph < 0 && !run.normalFont && FindTextGlyph(fallback.get(), code) >= 0 &&
                    font != fallback.get()) {
                    useFallback = true;
                    run.end = static_cast<int>(p);
                    runEnded = true;
                    break;
                }
                // Logged once per relayout.
                if (!font && !loggedMissingFont) {
                    LogPrintf("ERROR: FONT missing in text when attempting to render string %s.", m_text.CStr());
                    loggedMissingFont = true;
                }
                if (glyph < 0) {
                    p = after;  // neither font has it: it takes no space
                    // The line still counts as holding content, so it keeps its height.
                    holds = true;
                    continue;
                }

                // The character's place.
                const float gs = run.glyphScale;
                const float advance = font->GetGlyphAdvance(glyph);
                const float right = font->GetGlyphRight(glyph);
                // Example in glyph units at scale 1: advance 10 and right edge 12 grow r by 12 and
                // set pending to −2, so the next glyph starts 10 past this one.
                float newR = r + pending + std::max(advance, right) * gs;
                const float newPending = advance < right ? (advance - right) * gs : 0.0f;
                float adjust = 0.0f;
                if (firstGlyph) {
                    // The first glyph is shifted so that its left edge sits 4 quarter units, one
                    // pixel, from the line start; the shift is kept in firstAdjust for the line's
                    // xShift.
                    adjust = 4.0f - font->GetGlyphLeft(glyph) * gs;
                    newR += adjust;
                }
                const float newFirstOutline = firstGlyph ? run.outlineSize : firstOutline;
                const float newLastOutline = run.outlineSize;

                // A space is where the line may break.
                if (code == ' ' && !escaped && !firstGlyph)
                    remember(spaceBreak, spaceStyle, p, p + 1, r, lastOutline, run, holds);

                // Both end outlines plus one pixel count against the width: with a limit of 400
                // and no outlines, a character ending past 396 overflows.
                const bool overflow = RoundToInt64((newFirstOutline + 1.0f + newLastOutline) * 4.0f + newR) >
                                      widthLimit;
                if (overflow && (spaceBreak.valid || slashBreak.valid)) {
                    // Back to the last space, which is dropped; on a line
                    // without one, to just after the last slash rather than
                    // into a name. The next line starts there, in the style
                    // in force there.
                    const bool atSpace = spaceBreak.valid;
                    const BreakPoint& point = atSpace ? spaceBreak : slashBreak;
                    // Truncating the runs and restoring the break's run, width, style and font
                    // mode undoes everything laid after the break. p goes back, so those
                    // characters are laid again on the next line.
                    line.runs.resize(point.runCount);
                    run = point.run;
                    run.end = static_cast<int>(point.end);
                    holds = point.runHolds;
                    r = point.r;
                    lastOutline = point.lastOutline;
                    useFallback = point.useFallback;
                    style = atSpace ? spaceStyle : slashStyle;
                    ++styleVersion;
                    p = point.next;
                    lineEnded = runEnded = true;
                    break;
                }
                // The last resort: a word too long for a line (a single name
                // of a path too) is cut before the character that overflows.
                if (overflow && !firstGlyph && !legacyWrap) {
                    run.end = static_cast<int>(p);  // the line ends before this character
                    lineEnded = runEnded = true;
                    break;
                }
                // Just after a slash is where a path may break.
                const bool slash = code == '/' && !escaped && !firstGlyph;
                r = newR;
                pending = newPending;
                if (firstGlyph) {
                    firstAdjust = adjust;
                    firstOutline = newFirstOutline;
                    firstGlyph = false;
                }
                lastOutline = newLastOutline;
                p = after;
                holds = true;
                // An overflow that reaches here is a first glyph or legacy wrapping. The character
                // is kept and ends the line, so each such line takes at least one character and p
                // advances.
                if (overflow) {
                    run.end = static_cast<int>(p);  // a character alone on its line, or legacy wrapping
                    lineEnded = runEnded = true;
                } else if (slash) {
                    // end and next both sit just after the slash, so the slash stays at the end of
                    // the line and nothing is dropped.
                    remember(slashBreak, slashStyle, p, p, r, lastOutline, run, holds);
                }
            }
            // A run that stopped at the end of the text ends at p.
            if (!runEnded)
                run.end = static_cast<int>(p);

            // iv. The run joins the line.
            run.xEnd = RoundToInt(r) / 4;
            // A run without content gets zero size and baseline, so it does not raise the line's
            // height or baseline.
            if (!holds) {
                run.size = 0;
                run.baseline = 0;
            }
            line.runs.push_back(std::move(run));
        }

        // c - f. Height, horizontal placement, the alignment of the next line.
        for (const TTextRun& run : line.runs) {
            // The line's height and baseline are the largest among its runs; the pad is added
            // afterwards and may be negative.
            line.height = std::max(line.height, run.size);
            line.baseline = std::max(line.baseline, run.baseline);
        }
        line.height += pad;
        // An alignment set by an earlier alignment tag takes over from the layout flags.
        const int alignment = lineAlignment != -1 ? lineAlignment : m_flags;
        const int w = RoundToInt(r) / 4;
        if (alignment & kTextCenter) {
            line.x = m_width / 2;
            line.xShift = static_cast<float>(-w) / 2.0f;
        } else if (alignment & kTextRight) {
            // A right-aligned line ends one pixel plus its last outline inside the box.
            line.x = m_width - RoundToInt(lastOutline) - 1;
            line.xShift = static_cast<float>(-w);
        } else {
            line.x = RoundToInt(firstOutline);
            line.xShift = 0.0f;
        }
        // The first glyph's adjustment is turned from quarter pixels into pixels.
        line.xShift += firstAdjust / 4.0f + 0.5f;
        if (alignmentEnded)
            lineAlignment = style.GetAlignment();
        total += line.height;
        m_lines.push_back(std::move(line));
    }

    // 3. Vertical placement.
    m_totalHeight = static_cast<int>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    // Height 100 and a total of 60 with middle placement give origin 50 and shift −30.
    if (m_flags & kTextMiddle) {
        m_yOrigin = m_height / 2;
        m_yShift = static_cast<float>(-m_totalHeight) / 2.0f;
    } else if (m_flags & kTextBottom) {
        m_yOrigin = m_height;
        m_yShift = static_cast<float>(-m_totalHeight);
    } else {
        m_yOrigin = 0;
        m_yShift = 0.0f;
    }
}

int TTextLayout::GetScrollLimit(float scale, int padding) const
{
    double sum = 0.0;
    // Sums scaled line heights from the last line upwards. With height 100, scale 1, padding 0 and
    // lines of 40, 40 and 40, the sums are 40, 80 and 120, so it returns 1. It returns 0 when
    // every line fits.
    for (int i = GetLineCount() - 1; i >= 0; --i) {
        sum += static_cast<double>(scale) * (static_cast<double>(padding) + m_lines[static_cast<size_t>(i)].height);
        if (sum > m_height)
            return i + 1;
    }
    return 0;
}

TRect TTextLayout::GetBounds(float scale) const
{
    bool any = false;
    float left = 0.0f;
    float right = 0.0f;
    // The horizontal extent comes from the lines from the first scrolled one on, skipping lines
    // without runs. With none, both edges stay 0.
    for (size_t i = static_cast<size_t>(FirstLineIndex()); i < m_lines.size(); ++i) {
        const TTextLine& line = m_lines[i];
        if (line.runs.empty())
            continue;
        const float shift = static_cast<float>(line.x) + scale * line.xShift;
        const float l = scale * static_cast<float>(line.runs.front().xStart) + shift;
        const float r = scale * static_cast<float>(line.runs.back().xEnd) + shift;
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, r) : r;
        any = true;
    }
    TRect bounds;
    bounds.left = TruncToInt(left);
    bounds.right = TruncToInt(right);
    // The vertical extent covers the whole text, whatever the scroll position.
    bounds.top = m_yOrigin + TruncToInt(scale * m_yShift);
    bounds.bottom = bounds.top + TruncToInt(scale * static_cast<float>(m_totalHeight));
    return bounds;
}

TSharedString TTextLayout::LinkAt(const TWindowPoint& point, int padding) const
{
    // y starts at the block's top and grows by padding plus height per line from the first
    // scrolled line on.
    float y = static_cast<float>(m_yOrigin) + m_yShift;
    const float px = static_cast<float>(point.x);
    const float py = static_cast<float>(point.y);
    for (size_t i = static_cast<size_t>(FirstLineIndex()); i < m_lines.size(); ++i) {
        const TTextLine& line = m_lines[i];
        const float height = static_cast<float>(line.height);
        // Each line's band also takes in the padding just above it.
        if (y - static_cast<float>(padding) <= py && py < y + height) {
            const float shift = static_cast<float>(line.x) + line.xShift;
            for (const TTextRun& run : line.runs) {
                if (static_cast<float>(run.xStart) + shift <= px && px < static_cast<float>(run.xEnd) + shift)
                    return run.linkId;
            }
            // A point on a line's row but outside its runs finds no link, and later lines are not
            // tried.
            return TSharedString();
        }
        y += static_cast<float>(padding) + height;
    }
    return TSharedString();
}

bool TTextLayout::SetHoverLink(const TWindowPoint* point, int padding)
{
    // A null point clears the hover link; the result is true only when the link changed.
    const TSharedString link = point ? LinkAt(*point, padding) : TSharedString();
    if (link == m_hoverLink)
        return false;
    m_hoverLink = link;
    return true;
}
