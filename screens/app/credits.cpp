/*
 * Scrolls credits in three aligned columns. Init reads the style, and ReadColumns turns each file
 * line into one line of every column: "|" splits a line into left and right, other lines go to the
 * centre, and "[" and "]" open and close the header colour. BuildLayouts lays each column out
 * twice over, so the second copy continues where the first ends. The scroll offset depends only on
 * the time since the first Draw, less an intro pause, and it cycles through one copy every loop
 * time. OnTimer redraws only when the pixel offset has changed, and reschedules itself for the
 * next change.
 */
#include "screens/app/credits.h"

#include <algorithm>
#include <cstdio>

#include "framework/file_handle.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "render/renderer.h"
#include "ui/style_lookup.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"

namespace {

// An empty line of a column: a blank, since a line without characters would
// be laid out 0 pixels tall and the columns would drift apart.
constexpr char kEmptyLine[] = " \n";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Reads one whole line, whatever its length; its line end is removed. False
// at the end of the file.
bool ReadWholeLine(TFileHandle& file, std::string& line)
{
    // Lines longer than the buffer arrive in pieces and are joined. A last line without a line end
    // still counts, and only one trailing '\n' or '\r' is removed.
    line.clear();
    char buffer[1024];
    bool any = false;
    while (FileGets(&file, buffer, static_cast<int>(sizeof buffer)) != nullptr) {
        any = true;
        line += buffer;
        if (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
            return true;
        }
    }
    return any;
}

TSharedString ToShared(const std::string& text)
{
    return TSharedString(text.data(), static_cast<int>(text.size()));
}

}  // namespace

TCredits::TCredits() = default;

TCredits::~TCredits() = default;

std::unique_ptr<TWindow> TCredits::Create()
{
    return std::make_unique<TCredits>();
}

TClassId TCredits::GetClassId()
{
    return reinterpret_cast<TClassId>(&TCredits::Create);
}

const char* TCredits::GetClassName() const
{
    return "TCredits";
}

bool TCredits::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

std::string TCredits::FormatHeaderColor(const TColorF& colour)
{
    const auto byte = [](float component) {
        // NaN counts as 0; the clamp keeps every component to two digits.
        const float clamped = component > 0.0f ? std::min(component, 1.0f) : 0.0f;
        return static_cast<unsigned>(clamped * 255.0f);
    };
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", byte(colour.r), byte(colour.g), byte(colour.b),
                  byte(colour.a));
    return text;
}

std::string TCredits::ConvertText(std::string_view text, const std::string& headerColor)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // Blanks are trimmed only at the ends. Each "[" opens and each "]" closes a font tag, balanced
    // or not. Example: "  [Music]  " with "ff7f00ff" becomes "<font
    // color='ff7f00ff'>Music</font>\n".
    std::string markup;
    bool shows = false;
    for (const char c : text) {
        if (c == '[') {
            markup += "<font color='" + headerColor + "'>";
        } else if (c == ']') {
            markup += "</font>";
        } else {
            markup += c;
            shows = true;
        }
    }
    // A line of brackets alone gets a space, for the same reason as kEmptyLine.
    if (!shows)
        markup += ' ';
    markup += '\n';
    return markup;
}

void TCredits::Init(const TStyleLookup& style)
{
    TWindow::Init(style);
    m_font = style.GetString("font", TSharedString());
    m_fontSize = style.GetInt("fontsize", kDefaultFontSize);
    if (m_fontSize < 1)
        m_fontSize = kDefaultFontSize;  // it divides the height and the offset
    m_columnGap = style.GetInt("columngap", 0);
    m_columnWidth = style.GetInt("columnwidth", 0);
    m_loopTime = style.GetInt("time", 0);
    m_introPause = style.GetInt("intropause", 0);
    m_fontColor = style.GetColor("fontcolor", TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_headerColor = style.GetColor("headercolor", TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    m_headerColorText = FormatHeaderColor(m_headerColor);
    m_fileName = style.GetString("file", TSharedString());
    // ReadColumns needs the height set by TWindow::Init and the header colour text made just
    // above. BuildLayouts needs the finished columns.
    ReadColumns();
    BuildLayouts();
    StartAnim(kFrameDelay, true, true, false);
}

void TCredits::ReadColumns()
{
    // Each column opens with one empty line, and every file line below adds exactly one line to
    // all three, so the columns stay in step line for line.
    m_leftText = kEmptyLine;
    m_rightText = kEmptyLine;
    m_centreText = kEmptyLine;
    // Text mode: a file written with CR LF reads as its LF twin.
    TFileHandle file;
    if (m_fileName.IsEmpty() || !file.Open(m_fileName, 1)) {
        LogPrintf("TCredits: cannot open the credits file \"%s\"", m_fileName.CStr());
    } else {
        std::string line;
        while (ReadWholeLine(file, line)) {
            const size_t bar = line.find('|');
            // Only the first "|" splits; any later one stays in the right column's text.
            if (bar != std::string::npos) {
                const std::string_view whole(line);
                m_leftText += ConvertText(whole.substr(0, bar), m_headerColorText);
                m_rightText += ConvertText(whole.substr(bar + 1), m_headerColorText);
                m_centreText += kEmptyLine;
            } else {
                m_leftText += kEmptyLine;
                m_rightText += kEmptyLine;
                m_centreText += ConvertText(line, m_headerColorText);
            }
        }
        file.Close();
    }
    // A screenful of empty lines ends every pass.
    const int32_t screenLines = GetHeight() > 0 ? GetHeight() / m_fontSize : 0;
    for (int32_t i = 0; i < screenLines; ++i) {
        m_leftText += kEmptyLine;
        m_rightText += kEmptyLine;
        m_centreText += kEmptyLine;
    }
}

void TCredits::BuildLayouts()
{
    const int32_t height = GetHeight();
    // Each column's text is doubled: as the offset nears the end of the first copy, the second
    // copy shows the beginning again, and the wrap back to 0 looks seamless. The centre column
    // spans both columns and the gap.
    m_left = CreateTextLayout(ToShared(m_leftText + m_leftText), m_columnWidth, height, 0, m_font, m_fontSize,
                              m_fontColor);
    m_right = CreateTextLayout(ToShared(m_rightText + m_rightText), m_columnWidth, height, 0, m_font, m_fontSize,
                               m_fontColor);
    m_centre = CreateTextLayout(ToShared(m_centreText + m_centreText), m_columnGap + 2 * m_columnWidth, height,
                                kTextCenter, m_font, m_fontSize, m_fontColor);
    const TRect bounds = m_left->GetBounds(1.0f);
    // Half the doubled layout's height is one copy's height, the distance scrolled per pass. Only
    // the left column is measured.
    m_scrollDistance = (bounds.bottom - bounds.top) / 2;
}

uint32_t TCredits::GetPhase(uint32_t now) const
{
    // Unsigned subtraction keeps the elapsed time right across a wrap of the timer, and the phase
    // stays 0 until the intro pause is over. Example: start 1000, now 8500, pause 2000 and loop
    // 5000 give 5500 elapsed and phase 500.
    uint32_t elapsed = now - m_startTime;
    const uint32_t pause = m_introPause > 0 ? static_cast<uint32_t>(m_introPause) : 0u;
    elapsed = elapsed < pause ? 0u : elapsed - pause;
    if (m_loopTime <= 0)
        return 0;  // no loop time: the roll stands still
    return elapsed % static_cast<uint32_t>(m_loopTime);
}

int64_t TCredits::GetPixelOffset(uint32_t now) const
{
    if (m_loopTime <= 0)
        return 0;
    // In 64 bits: a long roll times a long pass overflows 32.
    return int64_t{m_scrollDistance} * GetPhase(now) / m_loopTime;
}

uint32_t TCredits::GetNextChangeDelay(uint32_t now) const
{
    if (m_loopTime <= 0 || m_scrollDistance <= 0)
        return kStill;
    const int64_t loop = m_loopTime;
    const int64_t distance = m_scrollDistance;
    const uint32_t elapsed = now - m_startTime;
    const uint32_t pause = m_introPause > 0 ? static_cast<uint32_t>(m_introPause) : 0u;
    const uint32_t intro = elapsed < pause ? pause - elapsed : 0u;
    const int64_t phase = GetPhase(now);
    // The first phase at which the offset has grown by a pixel; the end of
    // the pass brings it back to 0.
    const int64_t pixels = distance * phase / loop;
    // The rounded-up smallest phase at which the pixel count passes the current one. Example:
    // distance 3000, loop 5000 and phase 500 give 300 pixels and next 502 (3000 * 502 / 5000 =
    // 301), so the wait is 2 ms. During the intro the rest of the pause is added.
    const int64_t next = ((pixels + 1) * loop + distance - 1) / distance;
    const int64_t wait = (next < loop ? next : loop) - phase;
    return intro + static_cast<uint32_t>(wait);
}

void TCredits::Draw()
{
    const uint32_t now = TPlatform::Get()->GetTimer();
    // The clock starts at the first Draw, so the intro pause and the roll count from when the
    // credits are first shown.
    if (!m_started) {
        m_startTime = now;
        m_started = true;
    }
    // Kept for OnTimer to compare against; it is updated even when a layout is missing.
    m_drawnPixels = GetPixelOffset(now);
    m_lineOffset = static_cast<float>(m_drawnPixels) / static_cast<float>(m_fontSize);
    if (!m_left || !m_right || !m_centre)
        return;
    m_left->SetFirstLine(m_lineOffset);
    m_right->SetFirstLine(m_lineOffset);
    m_centre->SetFirstLine(m_lineOffset);

    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // The rectangles reach one line above and two below the window, so lines partly scrolled in at
    // either edge are still drawn. Example: width 800 and gap 40 give left 40–380, right 420–760
    // and centre 40–760.
    const int32_t top = -m_fontSize;
    const int32_t bottom = h + 2 * m_fontSize;
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = renderer->Begin2d();
    TTextDrawParams params;
    params.rect = TRect(m_columnGap, top, w / 2 - m_columnGap / 2, bottom);
    m_left->Draw(params);
    params.rect = TRect(w / 2 + m_columnGap / 2, top, w - m_columnGap, bottom);
    m_right->Draw(params);
    params.rect = TRect(m_columnGap, top, w - m_columnGap, bottom);
    m_centre->Draw(params);
    // End2d pairs only a Begin2d that succeeded.
    if (began)
        renderer->End2d();
}

bool TCredits::OnTimer()
{
    TPlatform* platform = TPlatform::Get();
    if (!m_started || platform == nullptr) {
        InvalidateArea();  // not drawn yet: tick on until it is
        return true;
    }
    const uint32_t now = platform->GetTimer();
    // Redraws only when the pixel offset has moved since the last Draw.
    if (GetPixelOffset(now) != m_drawnPixels)
        InvalidateArea();
    const uint32_t wait = GetNextChangeDelay(now);
    if (wait == kStill) {
        if (TWindowAnim* task = GetWindowAnim())
            task->Stop();
    } else {
        // The delay is at least kFrameDelay and fits the int32_t that StartAnim takes. kStill
        // stops the animation task instead.
        StartAnim(static_cast<int32_t>(std::clamp<uint32_t>(wait, kFrameDelay, INT32_MAX)), false, true, false);
    }
    return true;
}
