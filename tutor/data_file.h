// Reading a data file of the program (a content set, a lesson definition)
// whole through the virtual file system, refusing one larger than its kind
// can be, so that a broken or foreign file never makes a huge allocation.
#pragma once

#include <string>

#include "framework/shared_string.h"

// The file's bytes; false when it cannot be opened or holds more than
// maxSize bytes (that is logged).
bool ReadDataFile(const TSharedString& name, int maxSize, std::string& bytes);
