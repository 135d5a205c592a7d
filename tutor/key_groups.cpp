/*
 * Maps a character to the syllabus group that teaches its key. GetKeyGroup picks the list for the
 * character's class (letters, digits, or other printable marks but the space) and returns the
 * first group holding it; GetModeKeyGroup uses those groups in the standard mode and five fixed
 * pad groups in any other.
 */
#include "tutor/key_groups.h"

#include <cstring>
#include <string_view>

#include "tutor/typing_mode.h"

namespace {

struct GroupList {
    const char* keys;
    int group;
};

constexpr GroupList kLetters[] = {
    {"afds", 1},
    {"jkl", 2},
    {"ei", 3},
    {"gh", 4},
    {"ur", 5},
    {"ty", 6},
    {"qwop", 7},
    {"vbnm", 8},
    {"zxc", 9},
    {"HIJKLMNOPUY", 11},
    {"ABCDEFGQRSTVWXZ", 12},
};
constexpr GroupList kDigits[] = {{"123", 14}, {"456", 15}, {"78", 16}, {"90", 17}};
constexpr GroupList kMarks[] = {
    {"?:\"!", 13}, {",.", 10},   {"'", 4},   {";", 2},     {"@#$", 18}, {"%^", 19},
    {"&*", 20},    {"()_-", 21}, {"+=", 22}, {"[]{}", 23}, {"<>/", 24},
};

// Searched in list order, so the first match wins; 0 when no list holds c.
template <size_t N> int Find(const GroupList (&lists)[N], char c)
{
    for (const GroupList& list : lists) {
        if (std::strchr(list.keys, c) != nullptr)
            return list.group;
    }
    return 0;
}

}  // namespace

int GetKeyGroup(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return Find(kLetters, c);
    if (c >= '0' && c <= '9')
        return Find(kDigits, c);
    if (c > ' ' && c < 127)
        return Find(kMarks, c);
    return 0;
}

int GetModeKeyGroup(int mode, char c)
{
    if (ModeIndex(mode) == kModeStandard)
        return GetKeyGroup(c);
    // The character '7' is group 2 here but group 16 on the keyboard.
    constexpr std::string_view kTenKeyGroups[] = {"456", "789", "123", "0", "."};
    for (int g = 0; g < 5; ++g) {
        if (c != 0 && kTenKeyGroups[g].find(c) != std::string_view::npos)
            return g + 1;
    }
    return 0;
}
