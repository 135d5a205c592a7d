// The lessons that come with the program serve both languages: a title names
// such a lesson in English and in Spanish, "English · Spanish" (the middle
// dot between blanks, Windows-1252 byte 0xB7), and its description gives an
// English line, then a Spanish one. Lists and details show the learner's
// part; every other title and description shows as it is. A lesson of the
// course is named by its keys and its number, "f d s a · 2" or "0-9 . · R1"
// for a review: that title serves both languages whole, while its
// description still gives a line in each.
#pragma once

#include "framework/shared_string.h"

// The learner's part of a title of both languages, else the title.
TSharedString TitleForLearner(const TSharedString& title, bool spanish);
// The learner's line of the description of a lesson whose title is of both
// languages (the first line English, the rest Spanish), else the
// description.
TSharedString DescriptionForLearner(const TSharedString& title, const TSharedString& description, bool spanish);
// Whether the current user's profile is Spanish (false without a document).
bool LearnerIsSpanish();
