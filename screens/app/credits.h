// TCredits: the credits screen's roll. It reads a text file once, when it is
// set up from its style, and scrolls it upwards in an endless loop. A line
// holding "|" is a pair of texts shown side by side in a left and a right
// column (split at its first "|"); any other line is one text centred across
// the window. Text between "[" and "]" is shown in the header colour. The
// file is UTF-8 and reaches the text engine as it stands. Scripts create it
// with the window type "TCredits".
//
// The roll is drawn again where it is, when it has moved, at most every
// kFrameDelay ms; a roll that never moves is drawn once.
//
// Style: "font", "fontsize" (16; below 1 counts as 16), "columngap",
// "columnwidth", "time" (ms a pass takes; 0 or less: the roll stands still),
// "intropause" (ms the roll stands still after it first appears),
// "fontcolor", "headercolor" ({r, g, b, a}, 0 to 1), "file". A file that
// cannot be opened gives empty columns and a log line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class TTextLayout;

class TCredits : public TWindow {
public:
    // The animation task's shortest tick, ms: the shipped roll moves some
    // four pixels a frame, 12.5 frames a second. Every frame draws the whole
    // roll anew, so the pace is what its cost follows; this one keeps the
    // roll readable and the screen under 2 % of a core.
    static constexpr int32_t kFrameDelay = 80;
    // GetNextChangeDelay of a roll that never moves.
    static constexpr uint32_t kStill = UINT32_MAX;
    static constexpr int32_t kDefaultFontSize = 16;

    TCredits();
    ~TCredits() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Names and places the window, reads the style, builds the columns and
    // starts the redraw task.
    void Init(const TStyleLookup& style) override;
    void Draw() override;
    // Marks the roll's part of the screen for redrawing when the roll has
    // moved since it was drawn (or has not been drawn yet), then comes back
    // when it next moves, no sooner than kFrameDelay ms; a roll that never
    // moves stops the task. Handled.
    bool OnTimer() override;

    // One text of the file as mark-up: blanks and tabs trimmed from both
    // ends, "[" and "]" turned into a font tag of the header colour text, a
    // line break at the end. A text that would show nothing carries a blank,
    // so that its line is as tall as the others.
    static std::string ConvertText(std::string_view text, const std::string& headerColor);
    // "rrggbbaa" of a colour, each component clamped to 0..1 and times 255
    // truncated.
    static std::string FormatHeaderColor(const TColorF& colour);

    // The column texts (one copy, before they were doubled).
    const std::string& GetLeftText() const { return m_leftText; }
    const std::string& GetRightText() const { return m_rightText; }
    const std::string& GetCentreText() const { return m_centreText; }
    const std::string& GetHeaderColorText() const { return m_headerColorText; }
    const TTextLayout* GetLeftLayout() const { return m_left.get(); }
    const TTextLayout* GetRightLayout() const { return m_right.get(); }
    const TTextLayout* GetCentreLayout() const { return m_centre.get(); }
    int32_t GetScrollDistance() const { return m_scrollDistance; }
    int32_t GetFontSize() const { return m_fontSize; }
    int32_t GetLoopTime() const { return m_loopTime; }
    // The scroll offset in lines that the layouts were given at the last
    // draw.
    float GetLineOffset() const { return m_lineOffset; }
    // The phase (ms into the pass) at a time of the framework clock; the
    // start time must have been set by a draw.
    uint32_t GetPhase(uint32_t now) const;
    // The roll's offset in pixels at a time of the framework clock (the start
    // time set by a draw).
    int64_t GetPixelOffset(uint32_t now) const;
    // Milliseconds from `now` until the offset next changes (at the end of
    // the intro pause and of a pass included); kStill when it never does.
    uint32_t GetNextChangeDelay(uint32_t now) const;

private:
    // Reads the file into the three column texts.
    void ReadColumns();
    void BuildLayouts();

    std::unique_ptr<TTextLayout> m_left;
    std::unique_ptr<TTextLayout> m_right;
    std::unique_ptr<TTextLayout> m_centre;
    uint32_t m_startTime = 0;
    bool m_started = false;
    int32_t m_scrollDistance = 0;
    TSharedString m_font;
    int32_t m_fontSize = kDefaultFontSize;
    int32_t m_columnGap = 0;
    int32_t m_columnWidth = 0;
    int32_t m_loopTime = 0;
    int32_t m_introPause = 0;
    TColorF m_fontColor{1.0f, 1.0f, 1.0f, 1.0f};
    TColorF m_headerColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::string m_headerColorText;
    TSharedString m_fileName;
    std::string m_leftText;
    std::string m_rightText;
    std::string m_centreText;
    float m_lineOffset = 0.0f;
    int64_t m_drawnPixels = 0;  // the offset of the last draw
};
