// What the walk checks of a printed document: the print alert comes and goes,
// the test print backend's folder gets the next numbered PDF, and the PDF has
// the pages, the orientation and the title expected and no blank page
// (poppler's pdfinfo and pdftoppm look into it). Written in walk_reports.cpp.
#pragma once

#include <string>

#include "tests/e2e/walk.h"

namespace e2e {

struct PrintedDocument {
    int pages = 1;
    bool landscape = false;
    std::string title;  // in the player's language; the PDF holds its first 31 characters
};

// Call right after the click that prints; `name` names the screenshots.
void CheckPrint(Walk& walk, const PrintedDocument& expected, const std::string& name);
// The certificate choice is up (or coming): a design chosen, OK pressed, the
// certificate checked as printed on one landscape page.
void PrintCertificate(Walk& walk, const std::string& name);

}  // namespace e2e
