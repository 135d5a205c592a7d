// The command line: one text, searched for switches by plain substring search
// anywhere in it (a switch inside another word counts), with no tokenising,
// no quoting except for "-wd=", and no complaint about text it does not know.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/settings.h"
#include "framework/shared_string.h"

// What the start-up reads from the command line.
struct TCommandLineSwitches {
    bool hasParentWindow = false;   // "-wnd=": run inside an external parent window
    uint32_t parentWindow = 0;      // the hexadecimal handle after it; 0 when unreadable
    bool multiple = false;          // "--multiple"
    bool skipSingleInstance = false;  // "-wnd=" or "--multiple"
    bool hasCheat = false;          // "--cheat"
    TSharedString cheatCode;        // the code after it
    bool msn = false;               // "-msn"
    bool zylom = false;             // "-zylom"
    bool portalPage = false;        // "-pq=": hosted by a portal page
    bool axTest = false;            // "--axtest"
    bool hasWorkingFolder = false;  // "-wd="
    TSharedString workingFolder;
    bool hasHostProgram = false;    // "-host="
    TSharedString hostProgram;
    std::vector<TSettingPair> options;  // "options=" pairs in order
};

TCommandLineSwitches ParseCommandLine(const char* commandLine);

// Whether `name` occurs anywhere in the text (null reads as empty).
bool HasSwitch(const char* commandLine, const char* name);

// "-wnd=" followed by a hexadecimal number (blanks before it, a "0x" prefix
// and either case of digit allowed). 0 when no digit follows; a number too
// large for 32 bits reads as 0xFFFFFFFF.
uint32_t ReadParentWindow(const char* commandLine);

// "--cheat", one separator character of any kind, then the code up to the
// next blank or the end. Empty when the line ends before the code starts.
TSharedString ReadCheatCode(const char* commandLine);

// "-wd=" then a folder: in double quotes (up to the closing quote or the end)
// or up to the next blank or the end.
TSharedString ReadWorkingFolder(const char* commandLine);

// "-host=" then the first word without blanks (blanks before it skipped), at
// most 259 characters: the program that opens web links when embedded.
TSharedString ReadHostProgram(const char* commandLine);

// "options=" then key=value pairs. From the text after the switch, while it
// is not empty and does not begin with a blank: the key runs to the first
// "=" (none: stop); the value runs to the first "&" after that, or when there
// is none to the first blank, or to the end; the rest continues after that
// character. A blank thus ends a value only when no "&" follows.
std::vector<TSettingPair> ReadOptions(const char* commandLine);

// Publishes "cheatcode" (when "--cheat" was given) and then the "options="
// pairs in order, through SetGlobal.
void ApplyCommandLineSettings(const TCommandLineSwitches& switches);
