/*
 * Reads a vector font from a byte blob tagged "MVC4". The blob has a 12-byte header with a
 * little-endian 16-bit glyph count at byte 4, then one 18-byte record per glyph: its 32-bit code,
 * five signed 16-bit metrics in 1/128 units, and the 32-bit offset of its stroke program. Read
 * checks the records, TerminatePrograms makes every program end with command 8, and the ascent,
 * descent and per-glyph scales are derived last. Any failure leaves an empty font, and every glyph
 * accessor takes an index from FindGlyph and returns a default for a bad one.
 */
#include "render/vec_font.h"

#include <algorithm>
#include <cstring>

#include "framework/log.h"
#include "render/bk_mini_vec_draw.h"

namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kRecordSize = 18;
// These are shares of the line height above the ascent and below the descent, used by
// GetLineMetric.
constexpr float kAbove = 0.15f;
constexpr float kBelow = 0.05f;
constexpr float kSpacingFactor = 0.8f;  // 1 - kAbove - kBelow

// The low byte comes first in both readers.
uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// Gives the number of operand bytes after each command byte; -1 marks a byte that is no command,
// and TerminatePrograms ends a program there as it does at command 8.
int GetVecCommandOperandSize(uint8_t command)
{
    switch (command) {
    case 1:
    case 8:
        return 0;
    case 2:
    case 3:
        return 1;
    case 7:
        return 3;
    case 4:
    case 5:
        return 4;
    case 6:
        return 8;
    default:
        return -1;
    }
}

float GetVecFontSpacingFactor()
{
    return kSpacingFactor;
}

TVecFont::TVecFont(std::vector<uint8_t> data) : m_data(std::move(data))
{
    // Read may fail part way through filling the tables, so all of them are emptied.
    if (!Read()) {
        m_codes.clear();
        m_records.clear();
        m_scales.clear();
        m_programs.clear();
        m_repaired.clear();
        m_ascent = m_descent = 0.0f;
    }
}

TVecFont::~TVecFont()
{
    TBkMiniVecDraw::ForgetCachedGlyphs();
}

bool TVecFont::Read()
{
    if (m_data.size() < kHeaderSize || std::memcmp(m_data.data(), "MVC4", 4) != 0)
        return false;  // not a vector font: empty, as the format says
    const size_t count = Read16(m_data.data() + 4);
    // The count is at most 65535, so this product cannot overflow; the glyph programs begin right
    // after the last record.
    const size_t programStart = kHeaderSize + kRecordSize * count;
    if (programStart > m_data.size()) {
        LogPrintf("TVecFont: %zu glyph records run past the end of the %zu-byte file.", count, m_data.size());
        return false;
    }
    m_codes.resize(count);
    m_records.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = m_data.data() + kHeaderSize + kRecordSize * i;
        m_codes[i] = Read32(p);
        Record& r = m_records[i];
        // The metrics are read as signed values.
        r.left = static_cast<int16_t>(Read16(p + 4));
        r.right = static_cast<int16_t>(Read16(p + 6));
        r.top = static_cast<int16_t>(Read16(p + 8));
        r.bottom = static_cast<int16_t>(Read16(p + 10));
        r.advance = static_cast<int16_t>(Read16(p + 12));
        r.offset = Read32(p + 14);
        // Codes must be strictly ascending, so FindGlyph can binary search and no code appears
        // twice.
        if (i > 0 && m_codes[i] <= m_codes[i - 1]) {
            LogPrintf("TVecFont: glyph codes are not in ascending order (record %zu).", i);
            return false;
        }
        // Each offset must fall inside the program area after the records.
        if (r.offset < programStart || r.offset >= m_data.size()) {
            LogPrintf("TVecFont: the program of record %zu lies outside the glyph programs.", i);
            return false;
        }
    }
    TerminatePrograms();

    // Ascent from "W"; a font without one takes its tallest glyph's.
    const int w = FindGlyph('W');
    if (w >= 0) {
        // Top is negative above the baseline: a "W" whose top is -90 gives an ascent of about
        // 0.70.
        m_ascent = -m_records[static_cast<size_t>(w)].top / 128.0f;
    } else {
        for (const Record& r : m_records)
            m_ascent = std::max(m_ascent, -r.top / 128.0f);
    }
    // Descent: the lowest ASCII glyph but "_", at least 0.
    for (size_t i = 0; i < count && m_codes[i] < 128; ++i)
        if (m_codes[i] != '_')
            m_descent = std::max(m_descent, m_records[i].bottom / 128.0f);

    // Glyphs that stick out of the line box are shrunk to fit it.
    const float above = GetLineMetric(true) + m_ascent;
    // Example: ascent 0.7 and descent 0.1 give a line height of 1.0, so above is 0.85 and below is
    // 0.15. A glyph whose top is -128 then has h of about 1.18 and a scale of about 0.85.
    const float below = GetLineMetric(false) + m_descent;
    m_scales.assign(count, 1.0f);
    if (above > 0.0f && below > 0.0f) {
        for (size_t i = 0; i < count; ++i) {
            const float h = (-m_records[i].top / 128.0f) / above;
            const float d = (m_records[i].bottom / 128.0f) / below;
            if (h > 1.0f || d > 1.0f)
                m_scales[i] = 1.0f / std::max(h, d);
        }
    }
    return true;
}

void TVecFont::TerminatePrograms()
{
    const size_t size = m_data.size();
    m_programs.resize(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i) {
        const size_t start = m_records[i].offset;
        size_t at = start;
        bool cut = false;
        while (true) {
            if (at >= size) {
                cut = true;  // ran off the end without an end command
                break;
            }
            const int operands = GetVecCommandOperandSize(m_data[at]);
            if (operands < 0 || m_data[at] == 8)
                break;  // ends here, as the drawer will see
            if (at + 1 + static_cast<size_t>(operands) > size) {
                cut = true;  // the last command is incomplete
                break;
            }
            at += 1 + static_cast<size_t>(operands);
        }
        if (!cut) {
            // A well-ended program is used in place and points into m_data, so m_data must not be
            // resized after Read.
            m_programs[i] = m_data.data() + start;
            continue;
        }
        // The copy keeps the complete commands before at, plus an end command 8. m_repaired owns
        // the copy, and its buffer does not move when the vector grows, so the pointer in
        // m_programs stays valid.
        auto copy = std::make_unique<uint8_t[]>(at - start + 1);
        std::memcpy(copy.get(), m_data.data() + start, at - start);
        copy[at - start] = 8;
        m_programs[i] = copy.get();
        m_repaired.push_back(std::move(copy));
    }
    if (!m_repaired.empty())
        LogPrintf("TVecFont: %zu glyph programs end at the end of the data.", m_repaired.size());
}

int TVecFont::FindGlyph(uint32_t code) const
{
    // The binary search relies on the ascending order that Read enforces.
    const auto it = std::lower_bound(m_codes.begin(), m_codes.end(), code);
    if (it == m_codes.end() || *it != code)
        return -1;
    return static_cast<int>(it - m_codes.begin());
}

const TVecFont::Record* TVecFont::GetRecord(int index) const
{
    // Each glyph accessor goes through this check, so a -1 from FindGlyph yields null, 0 or a
    // scale of 1.
    if (index < 0 || static_cast<size_t>(index) >= m_records.size())
        return nullptr;
    return &m_records[static_cast<size_t>(index)];
}

const uint8_t* TVecFont::GetGlyphStrokes(int index) const
{
    return GetRecord(index) != nullptr ? m_programs[static_cast<size_t>(index)] : nullptr;
}

float TVecFont::GetGlyphAdvance(int index) const
{
    const Record* r = GetRecord(index);
    return r != nullptr ? r->advance / 128.0f : 0.0f;
}

float TVecFont::GetGlyphLeft(int index) const
{
    const Record* r = GetRecord(index);
    return r != nullptr ? r->left / 128.0f : 0.0f;
}

float TVecFont::GetGlyphRight(int index) const
{
    const Record* r = GetRecord(index);
    return r != nullptr ? r->right / 128.0f : 0.0f;
}

float TVecFont::GetGlyphScale(int index) const
{
    return GetRecord(index) != nullptr ? m_scales[static_cast<size_t>(index)] : 1.0f;
}

float TVecFont::GetLineMetric(bool top) const
{
    // The full line height is ascent plus descent divided by 0.8: with ascent 0.7 and descent 0.1
    // it is 1.0, giving 0.15 above and 0.05 below.
    const float height = (m_ascent + m_descent) / kSpacingFactor;
    return (top ? kAbove : kBelow) * height;
}
