// The readable source of a content set (tools/cnt_build.cpp documents the
// format for authors): UTF-8 text whose entries become Latin-1 entries
// followed by the byte 7, separated by lines of "---", or one entry per line;
// passages of a passage table end with the bytes 0x1F and a filler after
// their last entry's 7.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tutor/source_text.h"

// The file of a content set from its source. False, with the messages (for
// the file named), when anything is wrong; `bytes` is then incomplete.
bool BuildContentSet(std::string_view source, const std::string& fileName, std::string& bytes,
                     std::vector<SourceMessage>& errors);
