// A keyboard of the source table made into what the on-screen keyboard
// reads: its layout file, its hands file and the pictures both name, each
// picture a template of the art set with its values.
//
// Every key's place, codes, finger and hand come from the key table the
// keyboard follows (tutor/key_tables.h): a key's id is its character without
// shift (a letter in lower case), its id2 the character the table types
// with a shift key on it; Enter is 13 with 10, Space 32, Tab 9, Backspace 8,
// the shift keys -100 and -101, other keys 132 and up. Its face is tinted by
// the finger that types it. Printable keys get caps: a letter its capital,
// a key of two characters the unshifted one first (lower) and the shifted
// one last (upper).
//
// The hands: per hand a resting picture and one per typing finger (the
// typing fingertip marked), turned with their half of the keyboard. A pose
// puts the typing hand where its typing fingertip lies on the key's centre
// (the thumb stays where it rests, over the space bar) and the other hand at
// rest; the rest pose puts both index fingers on their home keys. Every pose
// keeps both hands inside the keyboard's window.
#pragma once

#include <string>
#include <vector>

#include "tools/keyboard_art/keyboard_source.h"
#include "tools/keyboard_art/svg_art.h"

namespace keyboard_art {

// A picture to draw: its path below the staged folder, its template and
// the template's values, and its size.
struct PictureJob {
    std::string path;
    std::string templateName;
    Values values;
    int width = 0;
    int height = 0;
};

struct BuiltCap {
    int x = 0;
    int y = 0;
    std::string text;
    int rotate = 0;
    int fontSize = 0;
};

struct BuiltKey {
    std::string name;
    int id = -1;
    int id2 = -1;
    // The picture's top left in the background's frame, and its size (even:
    // the layout file places the picture by its centre).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string up;
    std::string down;
    // The face's centre, size and turn (degrees, clockwise).
    double centreX = 0;
    double centreY = 0;
    double faceWidth = 0;
    double faceHeight = 0;
    double angle = 0;
    // 0 thumb, 1 to 4 the left little to index finger, 5 to 8 the right
    // index to little finger; -1 for keys no finger types.
    int finger = -1;
    bool rightHand = false;
    std::vector<BuiltCap> caps;
};

struct BuiltHandPicture {
    std::string name;
    bool left = false;
    int finger = -1;  // the typing finger; -1 at rest
    double tipX = 0;  // its fingertip in the picture
    double tipY = 0;
    int width = 0;
    int height = 0;
};

struct BuiltHand {
    std::string picture;
    // The picture's top left in the background's frame.
    int x = 0;
    int y = 0;
};

struct BuiltPose {
    std::string name;
    int id = 0;
    BuiltHand left;
    BuiltHand right;
};

struct BuiltKeyboard {
    std::string name;
    std::string folder;      // of the layout and its pictures
    std::string layoutPath;  // below the staged folder
    std::string layoutXml;
    // The background's top left in the window, and its size (even).
    int backgroundX = 0;
    int backgroundY = 0;
    int backgroundWidth = 0;
    int backgroundHeight = 0;
    std::vector<BuiltKey> keys;
    // Empty when the keyboard uses another keyboard's hands.
    std::string handsFolder;
    std::string handsPath;
    std::string handsXml;
    std::vector<BuiltHandPicture> handPictures;
    std::vector<BuiltPose> poses;
    // The pictures' list of the hands: one line a picture, "name finger tip-x
    // tip-y" (finger -1 at rest): the tests hold the poses against it.
    std::string handsListPath;
    std::string handsList;
    std::vector<PictureJob> pictures;
};

// Builds one keyboard; false with "file:line: message" for a fault of the
// source (an unknown key, a key twice, a missing value, a hand that leaves
// the window, a template without a value).
bool BuildKeyboard(const KeyboardSource& source, const ArtSet& art, BuiltKeyboard& keyboard, std::string& error);

// Draws a picture job and writes it below the staged folder.
bool DrawPicture(const PictureJob& job, const ArtSet& art, const std::string& stagedFolder, std::string& error);

// Every keyboard of a table file with the art set of a folder, written below
// the staged folder: pictures, layout files, hands files and their lists.
// False with "file:line: message" at the first fault.
bool GenerateKeyboards(const std::string& tableFile, const std::string& artFolder, const std::string& stagedFolder,
                       std::string& error);

}  // namespace keyboard_art
