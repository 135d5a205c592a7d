// Reads the text to type off the lesson screen's paper, as a learner reads
// it: the walk shows it a lesson whose text it knows (a syllabus drill), it
// learns the look of each character from that, and then reads the texts the
// tutor makes up (practice texts drawn from the keys the learner knows).
//
// The paper's rows are monospaced: the text to type on the even rows, left
// aligned, wrapped after a blank. Characters are told apart by comparing each
// character cell with the cells learnt, within two pixels of shift.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/desktop.h"

namespace e2e {

class PaperReader {
public:
    // Learns from the paper (a grab of the paper's rectangle) showing `text`
    // from its start. False, with the reason in `why`, when the rows do not
    // fit the text.
    bool Learn(const Image& paper, const std::string& text, std::string* why);
    // The text the paper shows, rows joined by the blank each ended with; "?"
    // stands for a character cell unlike any learnt.
    std::string Read(const Image& paper) const;
    bool Learnt() const { return m_pitch > 0; }

private:
    struct Cell {
        std::vector<uint8_t> ink;  // darkness 0..255, m_cellWidth by kRowHeight
    };
    Cell CellAt(const Image& paper, int row, int column, int shift) const;
    // The columns of a row whose cells hold ink.
    std::vector<bool> InkedColumns(const Image& paper, int row) const;
    char Classify(const Image& paper, int row, int column) const;

    double m_pitch = 0;  // pixels from one column to the next
    double m_left = 0;   // the left edge of column 0
    int m_cellWidth = 0;
    std::multimap<char, Cell> m_glyphs;
};

}  // namespace e2e
