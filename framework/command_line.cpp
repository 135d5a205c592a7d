/*
 * Finds each switch by the first substring match of its name, through After, and reads the text
 * that follows by hand. ParseCommandLine gathers all switches into one record, and
 * ApplyCommandLineSettings later publishes the cheat code and the option pairs as global settings.
 * A null command line has no switches.
 */
#include "framework/command_line.h"

#include <cstring>

namespace {

constexpr char kBlank = ' ';
// Longest host program kept; a longer word is cut to its first 259 characters.
constexpr int kMaxHostProgram = 259;

// The text right after the first occurrence of `name`, or null.
const char* After(const char* commandLine, const char* name)
{
    if (commandLine == nullptr) {
        return nullptr;
    }
    // Only the first occurrence counts; a repeated switch is ignored.
    const char* found = std::strstr(commandLine, name);
    return found ? found + std::strlen(name) : nullptr;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

bool HasSwitch(const char* commandLine, const char* name)
{
    return After(commandLine, name) != nullptr;
}

uint32_t ReadParentWindow(const char* commandLine)
{
    const char* p = After(commandLine, "-wnd=");
    if (p == nullptr) {
        return 0;
    }
    while (IsSpace(*p)) {
        ++p;
    }
    // The prefix is skipped only when a hex digit follows it: in "0xg" the loop reads the digit 0,
    // stops at "x" and returns 0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) {
        p += 2;
    }
    uint64_t value = 0;
    // Collects in 64 bits so the overflow test sees the value before it would wrap: "100000000"
    // reaches 0x100000000 and returns 0xFFFFFFFF at once.
    for (int digit = HexDigit(*p); digit >= 0; digit = HexDigit(*++p)) {
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu) {
            return 0xFFFFFFFFu;
        }
    }
    return static_cast<uint32_t>(value);
}

TSharedString ReadCheatCode(const char* commandLine)
{
    const char* p = After(commandLine, "--cheat");
    // The switch ends the line, or only its separator follows: no code (and
    // nothing is read past the end of the text).
    if (p == nullptr || *p == '\0') {
        return TSharedString();
    }
    ++p;  // one separator, whatever it is
    // Only a plain blank ends the code; a tab stays part of it.
    const char* end = std::strchr(p, kBlank);
    return end ? TSharedString(p, static_cast<int>(end - p)) : TSharedString(p);
}

TSharedString ReadWorkingFolder(const char* commandLine)
{
    const char* p = After(commandLine, "-wd=");
    if (p == nullptr) {
        return TSharedString();
    }
    const char* end = nullptr;
    // A quoted folder may hold blanks; without a closing quote it runs to the end of the line.
    if (*p == '"') {
        ++p;
        end = std::strchr(p, '"');
    } else {
        end = std::strchr(p, kBlank);
    }
    return end ? TSharedString(p, static_cast<int>(end - p)) : TSharedString(p);
}

TSharedString ReadHostProgram(const char* commandLine)
{
    const char* p = After(commandLine, "-host=");
    if (p == nullptr) {
        return TSharedString();
    }
    while (IsSpace(*p)) {
        ++p;
    }
    int length = 0;
    // Stops at the end, at any white space or after kMaxHostProgram characters, whichever comes
    // first.
    while (length < kMaxHostProgram && p[length] != '\0' && !IsSpace(p[length])) {
        ++length;
    }
    return TSharedString(p, length);
}

std::vector<TSettingPair> ReadOptions(const char* commandLine)
{
    std::vector<TSettingPair> pairs;
    const char* rest = After(commandLine, "options=");
    if (rest == nullptr) {
        return pairs;
    }
    // Traced on "options=a=1&b=2 -msn": key "a", value "1" up to "&"; key "b", value "2" up to the
    // blank; the rest "-msn" has no "=" and the loop ends with two pairs.
    while (*rest != '\0' && *rest != kBlank) {
        // The "=" is searched in the whole remaining line, past any blank, so the next key may
        // come from a later switch.
        const char* equals = std::strchr(rest, '=');
        if (equals == nullptr) {
            break;
        }
        TSharedString key(rest, static_cast<int>(equals - rest));
        rest = equals + 1;
        const char* end = std::strchr(rest, '&');
        if (end == nullptr) {
            end = std::strchr(rest, kBlank);
        }
        if (end == nullptr) {
            pairs.emplace_back(key, TSharedString(rest));
            break;
        }
        pairs.emplace_back(key, TSharedString(rest, static_cast<int>(end - rest)));
        rest = end + 1;
    }
    return pairs;
}

TCommandLineSwitches ParseCommandLine(const char* commandLine)
{
    TCommandLineSwitches switches;
    switches.hasParentWindow = HasSwitch(commandLine, "-wnd=");
    if (switches.hasParentWindow) {
        switches.parentWindow = ReadParentWindow(commandLine);
    }
    switches.multiple = HasSwitch(commandLine, "--multiple");
    // Running in a parent window or asking for several copies both skip the single-instance check.
    switches.skipSingleInstance = switches.hasParentWindow || switches.multiple;
    switches.hasCheat = HasSwitch(commandLine, "--cheat");
    // Read even without the switch; After then gives null and the code is empty.
    switches.cheatCode = ReadCheatCode(commandLine);
    switches.msn = HasSwitch(commandLine, "-msn");
    switches.zylom = HasSwitch(commandLine, "-zylom");
    switches.portalPage = HasSwitch(commandLine, "-pq=");
    switches.axTest = HasSwitch(commandLine, "--axtest");
    switches.hasWorkingFolder = HasSwitch(commandLine, "-wd=");
    switches.workingFolder = ReadWorkingFolder(commandLine);
    switches.hasHostProgram = HasSwitch(commandLine, "-host=");
    switches.hostProgram = ReadHostProgram(commandLine);
    switches.options = ReadOptions(commandLine);
    return switches;
}

void ApplyCommandLineSettings(const TCommandLineSwitches& switches)
{
    // Published whenever the switch is present, even with an empty code.
    if (switches.hasCheat) {
        SetGlobal("cheatcode", switches.cheatCode);
    }
    for (const TSettingPair& pair : switches.options) {
        SetGlobal(pair.first, pair.second);
    }
}
