// TVecFont: a vector font read from a ".mvec" file: glyph lookup by character
// code, glyph metrics, the glyph programs that TBkMiniVecDraw draws, and the
// line metrics the text engine lays text out with.
//
// The file (little-endian): "MVC4", a 16-bit glyph count N, 6 bytes not read,
// N records of 18 bytes sorted by code (code uint32; left, right, top, bottom
// and advance int16; program offset uint32 from the start of the file), then
// the glyph programs. Font units are 1/128 of the design grid, y downwards,
// baseline at 0; every metric is returned in font units / 128.
//
// A file that is not of this format, or whose records run past its end, are
// not sorted or point outside the program area, gives an empty font (logged).
// A program that runs to the end of the data without its end command ends
// there: the font then hands out a terminated copy of it, so that a drawer
// never reads past the data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Glyph program commands: 1 new group, 2 left fill style, 3 right fill
// style, 4 move, 5 line, 6 quadratic curve, 7 colour, 8 end. The number of
// operand bytes that follow a command byte, or -1 for a byte that is not a
// command.
int GetVecCommandOperandSize(uint8_t command);

// The share of a line box that the glyphs take (1 - 0.15 above - 0.05 below).
float GetVecFontSpacingFactor();

class TVecFont {
public:
    // Takes the whole file.
    explicit TVecFont(std::vector<uint8_t> data);
    // Also empties every drawer's glyph cache: cached runs are keyed by the
    // addresses of glyph programs, which another font may reuse.
    ~TVecFont();
    TVecFont(const TVecFont&) = delete;
    TVecFont& operator=(const TVecFont&) = delete;

    int GetGlyphCount() const { return static_cast<int>(m_codes.size()); }
    // The glyph index of a character code, or -1.
    int FindGlyph(uint32_t code) const;
    // The glyph's program; null for an index outside 0..N-1.
    const uint8_t* GetGlyphStrokes(int index) const;
    // Font units / 128; 0 for a bad index.
    float GetGlyphAdvance(int index) const;
    float GetGlyphLeft(int index) const;
    float GetGlyphRight(int index) const;
    // The factor that shrinks a glyph into the line box; 1.0 for a bad index.
    float GetGlyphScale(int index) const;

    float GetAscent() const { return m_ascent; }
    float GetDescent() const { return m_descent; }
    // The space above (top) or below the glyphs in a line box.
    float GetLineMetric(bool top) const;
    bool IsFixedPitch() const { return m_fixedPitch; }
    float GetScale() const { return m_fontScale; }

private:
    struct Record {
        int16_t left, right, top, bottom, advance;
        uint32_t offset;
    };
    const Record* GetRecord(int index) const;
    bool Read();
    void TerminatePrograms();

    std::vector<uint8_t> m_data;
    std::vector<uint32_t> m_codes;
    std::vector<Record> m_records;
    std::vector<float> m_scales;
    std::vector<const uint8_t*> m_programs;
    // Terminated copies of programs cut short by the end of the data.
    std::vector<std::unique_ptr<uint8_t[]>> m_repaired;
    float m_ascent = 0.0f;
    float m_descent = 0.0f;
    bool m_fixedPitch = false;
    float m_fontScale = 1.0f;
};
