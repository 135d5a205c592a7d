// The lesson text generators (defined in tutor/text_generators.cpp as
// operations of CLessonRecord): most lessons have no stored text; theirs is
// made when the lesson is prepared, from the content sets, the keys the user
// knows, and the user's age group, level and syllabus position. Each rule
// appends to the record's content and says how it ended; a rule that ends
// short or makes nothing says so in the log.
//
// Every call of a rule draws from one new generator seeded from the tutor's
// seed source (tutor/tutor_random.h), so a pinned seed gives one text. The
// common-words pool is the current learner's, of one word file: another
// learner, file or language fills it anew; it is filled again when fewer
// than 1000 words are left, or fewer of those that fit the text than the
// file holds (up to 20), and a word taken from it is not offered again
// until then.
//
// The texts that games are made of (the games' known-keys text, a games-hall
// lesson) keep to the keys the learner knows, or to the keys of the course's
// first position while fewer are known; with too few words of those keys,
// letter groups of the keys come between the words, so such a text is never
// empty.
#pragma once

#include <cstddef>

// How a rule ended.
enum class TextOutcome {
    kReached,  // the text reached the rule's length (or the rule took all it takes)
    kShort,    // the rule ran out of material or hit a dead end before that
    kNothing,  // nothing was made (no document, no content, no keys)
};

const char* TextOutcomeName(TextOutcome outcome);

// The words left in the common-words pool.
size_t CommonWordsPoolSize();
// Empties the pool, so the next rule that needs it fills it again.
void ClearCommonWordsPool();
