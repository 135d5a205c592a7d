// The readable source of the on-screen keyboards: one table of blocks, one
// block a keyboard, each a header and "name: value" lines.
//
//   [keyboard standard]
//   like: standard            another block whose lines this one starts from
//   folder: keyboards/standard/   where its layout and pictures are staged
//   layout: standard.xml      the layout file's name in the folder
//   table: standard           the key table it follows: standard (keyboard
//                             style 1), ergonomic (the other styles), tenkey
//   faces: finger             key faces: finger (tinted by the finger that
//                             types the key), light, pale
//   unit: 56                  key pitch in pixels
//   gap: 6                    space between two keys
//   border: 14                the background around the keys
//   origin: 30 14             the key block's top left in the window
//   size: 950 445             the window: keyboard and hands stay inside
//   angle: 0                  degrees each half is turned toward the other
//   split: 0                  extra room between the halves, in units
//   cap: 22                   the caps' font size
//   hands: keyboards/standard/hands/   where its hands file and pictures go
//   finger overrides: /=6     a key typed by another finger than the
//                             table's (0 thumb, 1-4 left, 5-8 right)
//   row: ` 1 2 ... backspace:2      keys from the left, in key units
//
// A row token is a key, "gap:W" (room of W units) or "|" (the right half
// starts; with an angle the halves turn about their inner lower corners). A
// key is a character (its key on the US layout) or a name (below), with an
// optional ":W" or ":WxH" size in units (default 1x1; a taller key reaches
// down into the rows below). Names: backspace, tab, enter, space,
// left_shift, right_shift, caps, ctrl, alt, alt_right, ctrl_right, numlock,
// plus (the "+" key), and enter_space (a space key lying on the last Enter:
// ten-key texts type spaces with Enter).
//
// Lines starting with "#" and blank lines are comments. A fault is reported
// as "file:line: message".
#pragma once

#include <map>
#include <string>
#include <vector>

namespace keyboard_art {

struct SourceKey {
    std::string token;  // the character or name
    double column = 0;  // left edge, in units from the row's start
    double width = 1;
    double height = 1;
    bool rightHalf = false;
    int line = 0;  // where the source names it
};

struct SourceRow {
    std::vector<SourceKey> keys;
    int line = 0;
};

struct KeyboardSource {
    std::string name;
    std::string file;  // the source file, for messages
    int line = 0;      // the block's header
    std::map<std::string, std::string> values;
    std::map<std::string, int> valueLines;
    std::vector<SourceRow> rows;

    // A value; the empty text when the block does not give it.
    std::string Value(const std::string& key) const;
};

// The keyboards of a source text, in source order. False with "file:line:
// message" in `error` at the first fault.
bool ParseKeyboardSource(const std::string& text, const std::string& file, std::vector<KeyboardSource>& keyboards,
                         std::string& error);

}  // namespace keyboard_art
