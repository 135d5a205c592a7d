// The word supply of the typing games: a text cut into words, a list padded
// to a length with random repeats, and a list ordered by word length.
#pragma once

#include <vector>

#include "framework/shared_string.h"

// The pieces of the text between separators. Each piece is at least one
// character long: the search for a piece's end starts at its second
// character, so two separators in a row leave the second at the front of the
// next piece (at a blank, "a  b" gives "a" and " b") and a separator at the
// start stays in the first piece. A separator at the very end adds no empty
// piece; a text without one (or an empty separator) is one piece, an empty
// text one empty piece. A separator of several characters is passed over
// whole.
std::vector<TSharedString> SplitString(TSharedString text, TSharedString separator);

// The list with copies of its own entries appended, each drawn at random
// (TPlatform::Random modulo the entries the list came with), until it holds
// `targetCount`. A list that holds that many already, or none at all, comes
// back as it is.
std::vector<TSharedString> PadWordListRandomly(std::vector<TSharedString> words, int targetCount);

// The entries ordered by length in bytes, shortest first. Entries of equal
// length come in the order of the games' exchange sort: for each i, for each
// j, entries i and j change places when entry j is longer.
std::vector<TSharedString> SortWordsByLength(std::vector<TSharedString> words);
