// The generated texts as each learner gets them: the syllabus check runs the
// program's own text rules over the syllabus and the built content sets for
// every learner at every position (both keyboards, both languages, every
// age group, with the keys known as the position starts and as it ends) and
// reports a text that comes out empty, or as the "?" that stands for a text
// with nothing to type, once cleaned as its lesson or game cleans it:
//   - every syllabus lesson whose text is generated (its code word's rule);
//   - the games' texts: the rock slide's known-keys words (of at most 15
//     letters), the word banks of the catering and creature games (8 letters,
//     numbers on the pad), a game of the games hall (common words of the
//     known keys, numbers on the pad);
//   - the custom lessons of words and letter groups that come with the
//     program ("Everyday words" and the designer's letter groups).
//
// It also measures, for the learner with the fewest keys (position 1 as it
// starts, the youngest age group), how many different pieces each game's
// text holds and how many of them are words of the language's word list.
#pragma once

#include <string>
#include <vector>

#include "tutor/syllabus_check.h"

// What a game's text gives the learner with the fewest keys.
struct GameTextFigure {
    std::string game;     // "rock slide", "word banks", "games hall"
    std::string learner;  // "English, keyboard", ...
    int pieces = 0;       // different words and letter groups in the text
    int words = 0;        // of them, words of the language's list
};

// The faults, one message each ("syllabus: <learner>: <what>"); empty when
// every text has something to type. With `figures`, the figures of the
// learner with the fewest keys are added there. The content sets are read
// through `readSet`; the program's file system is lent the sets and the
// lesson definitions while the check runs, and the check's own document is
// installed meanwhile.
std::vector<std::string> CheckGeneratedTexts(const std::vector<SyllabusFile>& files, const ContentSetReader& readSet,
                                             std::vector<GameTextFigure>* figures = nullptr);
