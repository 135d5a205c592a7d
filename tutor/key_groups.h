// Key groups: the keys of the standard keyboard numbered by the syllabus
// position that teaches them; characters outside the groups are in group 0.
// A letter, a digit and a punctuation mark (other printable ASCII but the
// space) are each looked up in the lists of their class in order, the first
// list holding it giving the group.
#pragma once

// The group of a character (0 to 24).
int GetKeyGroup(char c);
// The group of a character in a typing mode: the syllabus position that
// teaches it (the keyboard's groups above; on the ten-key pad 1 to 5: 4 5 6,
// 7 8 9, 1 2 3, 0 and the decimal point); 0 for any other character.
int GetModeKeyGroup(int mode, char c);
