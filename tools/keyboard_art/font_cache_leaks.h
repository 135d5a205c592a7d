// Included once by each art program's main file.
//
// Text in a picture loads the system's fonts, whose library keeps its caches
// until the process ends and never frees them. A sanitized build of an art
// program would take them for leaks and fail the build at the first picture
// with words.
#pragma once

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpango\n";
}
