#include "screens/app/word_lists.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>

#include "framework/platform.h"
#include "framework/random.h"

namespace {

uint32_t NextRandom()
{
    if (TPlatform* platform = TPlatform::Get())
        return platform->Random();
    // No platform (tools, tests of other parts): a generator of our own.
    static TRandom fallback;
    return fallback.Next();
}

}  // namespace

std::vector<TSharedString> SplitString(TSharedString text, TSharedString separator)
{
    const int length = text.Length();
    const int separatorLength = separator.Length();
    int found = separatorLength > 0 ? text.Find(separator, 0, 1) : -1;
    if (found < 0)
        return {text};
    std::vector<TSharedString> pieces;
    pieces.push_back(text.Substring(0, found));
    for (;;) {
        const int start = found + separatorLength;
        if (start >= length)
            break;
        found = text.Find(separator, 0, start + 1);
        if (found < 0) {
            pieces.push_back(text.Substring(start));
            break;
        }
        pieces.push_back(text.Substring(start, found - start));
    }
    return pieces;
}

std::vector<TSharedString> PadWordListRandomly(std::vector<TSharedString> words, int targetCount)
{
    const size_t given = words.size();
    if (given == 0 || targetCount <= 0 || words.size() >= static_cast<size_t>(targetCount))
        return words;
    words.reserve(static_cast<size_t>(targetCount));
    while (words.size() < static_cast<size_t>(targetCount)) {
        TSharedString copy = words[NextRandom() % given];
        words.push_back(std::move(copy));
    }
    return words;
}

// The exchange sort as written is quadratic. Its outcome is reached in
// O(entries x lengths): its first pass (i = 0) brings a longest entry to the
// front; from then on the entries before i are in order, and pass i carries
// entry i past its equals to the first longer entry, exchanging it, and that
// one to the first entry longer than itself, and so on. So the entry joins
// the end of its length group and every longer group turns by one: its first
// entry goes to its end. Later j find nothing longer than the longest.
std::vector<TSharedString> SortWordsByLength(std::vector<TSharedString> words)
{
    const size_t count = words.size();
    if (count < 2)
        return words;
    for (size_t j = 1; j < count; ++j) {
        if (words[j].Length() > words[0].Length())
            std::swap(words[0], words[j]);
    }

    struct Group {
        int length;
        std::deque<uint32_t> entries;  // indices into `words`
    };
    std::vector<Group> groups;  // by increasing length
    groups.push_back(Group{words[0].Length(), {0}});
    for (size_t i = 1; i < count; ++i) {
        const int length = words[i].Length();
        auto group = std::lower_bound(groups.begin(), groups.end(), length,
                                      [](const Group& g, int value) { return g.length < value; });
        if (group == groups.end() || group->length != length)
            group = groups.insert(group, Group{length, {}});
        group->entries.push_back(static_cast<uint32_t>(i));
        for (++group; group != groups.end(); ++group) {
            if (group->entries.size() > 1) {
                group->entries.push_back(group->entries.front());
                group->entries.pop_front();
            }
        }
    }

    std::vector<TSharedString> sorted;
    sorted.reserve(count);
    for (Group& group : groups) {
        for (const uint32_t index : group.entries)
            sorted.push_back(std::move(words[index]));
    }
    return sorted;
}
