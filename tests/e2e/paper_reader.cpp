#include "tests/e2e/paper_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace e2e {

namespace {

// The rows of the paper at the default text size: twelve rows 34 pixels
// apart from 8 pixels down, the text to type on the even ones, 16 pixels in
// from the paper's left edge, 56 columns wide.
constexpr int kRowTop = 8;
constexpr int kRowStep = 34;
constexpr int kRowHeight = 32;
constexpr int kTextRows = 6;
constexpr int kColumns = 56;
constexpr int kTextLeft = 16;

// Darkness of a pixel: 0 for the white paper, 255 for black ink.
uint8_t Darkness(uint32_t pixel)
{
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return static_cast<uint8_t>(255 - (r * 3 + g * 6 + b) / 10);
}

int RowY(int row)
{
    return kRowTop + 2 * row * kRowStep;
}

// The text broken into the paper's rows: a row ends after the last blank
// that fits (a blank just past the last column ends it too), else holds as
// many characters as fit.
std::vector<std::string> Rows(const std::string& text)
{
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < text.size()) {
        if (text.size() - start <= static_cast<size_t>(kColumns)) {
            rows.push_back(text.substr(start));
            break;
        }
        size_t end = start + kColumns;  // the first character that does not fit
        const size_t blank = text.rfind(' ', end);
        const size_t length = blank != std::string::npos && blank >= start ? blank + 1 - start : end - start;
        rows.push_back(text.substr(start, length));
        start += length;
    }
    return rows;
}

}  // namespace

std::vector<bool> PaperReader::InkedColumns(const Image& paper, int row) const
{
    std::vector<bool> inked(static_cast<size_t>(paper.width), false);
    const int top = RowY(row);
    for (int y = top; y < top + kRowHeight && y < paper.height; ++y)
        for (int x = 0; x < paper.width; ++x)
            if (Darkness(paper.At(x, y)) > 100)
                inked[static_cast<size_t>(x)] = true;
    return inked;
}

PaperReader::Cell PaperReader::CellAt(const Image& paper, int row, int column, int shift) const
{
    Cell cell;
    cell.ink.assign(static_cast<size_t>(m_cellWidth) * kRowHeight, 0);
    const int left = static_cast<int>(std::lround(m_left + column * m_pitch)) + shift;
    const int top = RowY(row);
    for (int y = 0; y < kRowHeight; ++y) {
        for (int x = 0; x < m_cellWidth; ++x) {
            const int px = left + x;
            const int py = top + y;
            if (px >= 0 && px < paper.width && py < paper.height)
                cell.ink[static_cast<size_t>(y * m_cellWidth + x)] = Darkness(paper.At(px, py));
        }
    }
    return cell;
}

bool PaperReader::Learn(const Image& paper, const std::string& text, std::string* why)
{
    auto refuse = [&](const std::string& reason) {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    const std::vector<std::string> rows = Rows(text);
    const int known = std::min(static_cast<int>(rows.size()), kTextRows);
    if (known == 0 || paper.Empty())
        return refuse("nothing to learn from");
    std::vector<std::vector<bool>> inked;
    for (int row = 0; row < known; ++row)
        inked.push_back(InkedColumns(paper, row));

    // The pitch and the left edge under which ink lies in the middle of
    // exactly the cells of characters other than blanks.
    int bestScore = -1;
    double pitchSum = 0;
    double leftSum = 0;
    int ties = 0;
    for (double pitch = 8.0; pitch <= 14.0; pitch += 0.01) {
        for (double left = kTextLeft - 3.0; left <= kTextLeft + 3.0; left += 0.25) {
            int score = 0;
            for (int row = 0; row < known; ++row) {
                const std::string& line = rows[static_cast<size_t>(row)];
                for (size_t k = 0; k < line.size(); ++k) {
                    const int from = static_cast<int>(left + (k + 0.3) * pitch);
                    const int to = static_cast<int>(left + (k + 0.7) * pitch);
                    bool ink = false;
                    for (int x = std::max(from, 0); x <= to && x < paper.width; ++x)
                        ink = ink || inked[static_cast<size_t>(row)][static_cast<size_t>(x)];
                    score += ink == (line[k] != ' ') ? 1 : 0;
                }
            }
            // The middle of the best: the mean of every pitch and edge that
            // scores best.
            if (score > bestScore) {
                bestScore = score;
                pitchSum = leftSum = 0;
                ties = 0;
            }
            if (score == bestScore) {
                pitchSum += pitch;
                leftSum += left;
                ++ties;
            }
        }
    }
    m_pitch = pitchSum / std::max(ties, 1);
    m_left = leftSum / std::max(ties, 1);
    int cells = 0;
    for (int row = 0; row < known; ++row)
        cells += static_cast<int>(rows[static_cast<size_t>(row)].size());
    if (bestScore < cells * 98 / 100) {
        m_pitch = 0;
        return refuse("the paper does not show the text (" + std::to_string(bestScore) + " of " +
                      std::to_string(cells) + " cells agree)");
    }
    m_cellWidth = static_cast<int>(std::ceil(m_pitch));
    m_glyphs.clear();
    for (int row = 0; row < known; ++row) {
        const std::string& line = rows[static_cast<size_t>(row)];
        for (size_t k = 0; k < line.size(); ++k) {
            if (line[k] != ' ' && m_glyphs.count(line[k]) < 16)
                m_glyphs.emplace(line[k], CellAt(paper, row, static_cast<int>(k), 0));
        }
    }
    return true;
}

char PaperReader::Classify(const Image& paper, int row, int column) const
{
    char best = '?';
    long bestDistance = std::numeric_limits<long>::max();
    for (int shift = -2; shift <= 2; ++shift) {
        const Cell cell = CellAt(paper, row, column, shift);
        for (const auto& [character, glyph] : m_glyphs) {
            long distance = 0;
            for (size_t i = 0; i < cell.ink.size(); ++i)
                distance += std::abs(static_cast<int>(cell.ink[i]) - static_cast<int>(glyph.ink[i]));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = character;
            }
        }
    }
    // Unlike every glyph learnt: more than a fifth of the cell differs.
    if (bestDistance > static_cast<long>(m_cellWidth) * kRowHeight * 255 / 5)
        return '?';
    return best;
}

std::string PaperReader::Read(const Image& paper) const
{
    if (!Learnt())
        return {};
    std::vector<std::string> rows;
    for (int row = 0; row < kTextRows; ++row) {
        const std::vector<bool> inked = InkedColumns(paper, row);
        std::string line;
        int last = -1;
        for (int k = 0; k < kColumns + 1; ++k) {
            const int from = static_cast<int>(m_left + (k + 0.3) * m_pitch);
            const int to = static_cast<int>(m_left + (k + 0.7) * m_pitch);
            bool ink = false;
            for (int x = std::max(from, 0); x <= to && x < paper.width; ++x)
                ink = ink || inked[static_cast<size_t>(x)];
            if (ink) {
                line.resize(static_cast<size_t>(k), ' ');
                line += Classify(paper, row, k);
                last = k;
            }
        }
        if (last < 0)
            break;
        rows.push_back(line);
    }
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        text += rows[i];
        if (i + 1 < rows.size())
            text += ' ';
    }
    return text;
}

}  // namespace e2e
