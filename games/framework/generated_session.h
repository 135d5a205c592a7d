// The session of a game host that makes its own text rather than typing the
// current lesson's (the rock slide and the word-bank games): the values of
// BGameWindow::StartGeneratedSession, and the generators they name.
//
// The start prepares the session by where the game was launched from, as
// every host does, up to its Begin; then, on the user's current lesson
// record, the generator writes a text of the requested length into the
// record, the session starts on it (Start; when it prepares the syllabus
// lesson again for a lesson launch, the game's text is put back), the host's
// stop on error is written when asked (after Start, which clears
// it for practice), the lesson's own text stays in front when asked, and the
// text is cleaned for the game (no word over 12 letters; nothing left gives
// "?", which the games take as one word). The session then waits in state 1
// until PostInit.
//
// The keyboard-mode switch of a host that plays on the standard keyboard
// (BGameWindow::SwitchToStandardKeyboard and RestoreTypingMode) puts back
// only what it switched.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "tutor/text_generators.h"

class CLessonRecord;
class CTolvaDoc;
struct CLessonSnapshot;

// Writes a game's text into the lesson record from the request; words of at
// most `longestWord` letters where the rule takes a limit.
using TGameTextGenerator = TextOutcome (*)(CLessonRecord& lesson, const CLessonSnapshot& request, int32_t longestWord,
                                           CTolvaDoc& document);

// How a host's generated session is made.
struct TGeneratedStart {
    int32_t textLength = 0;         // the request's text length (characters)
    int32_t longestWord = 0;        // handed to the generator
    bool writeStopOnError = false;  // the host's stop on error goes into the lesson record
    TGameTextGenerator generate = nullptr;
    bool keepOldText = false;  // the lesson's own text stays in front, a blank between
};

// Common words of the user's known keys, none longer than `longestWord`;
// the record's text is replaced.
TextOutcome GenerateKnownKeyWords(CLessonRecord& lesson, const CLessonSnapshot& request, int32_t longestWord,
                                  CTolvaDoc& document);
// A word bank: for a ten-key user (the profile's mode) the ten-key games'
// text, else GenerateKnownKeyWords. The record's text is replaced either way.
TextOutcome GenerateWordBankWords(CLessonRecord& lesson, const CLessonSnapshot& request, int32_t longestWord,
                                  CTolvaDoc& document);
