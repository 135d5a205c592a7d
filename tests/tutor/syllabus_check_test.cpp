// The syllabus check: a minimal sound syllabus made here passes, and each
// row of the table breaks one rule of it and finds that rule's message.
#include "tutor/syllabus_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tutor/generated_text_check.h"
#include "tutor/lesson_definition.h"

namespace {

// The key groups in the order of the syllabus positions 1 to 24.
const char* const kGroups[] = {
    "afds",  "jkl;", "ei",  "gh'", "ur", "ty",  "qwop", "vbnm", "zxc",  ",.", "HIJKLMNOPUY", "ABCDEFGQRSTVWXZ",
    "?:\"!", "123",  "456", "78",  "90", "@#$", "%^",   "&*",   "()_-", "+=", "[]{}",        "<>/"};
// The ten-key key order, as set 9006 gives it after the standard order. kTenKeyGroups cuts that
// order into the groups of ten-key positions 1 onward, one group per position, in the same order.
const std::string kTenKeyOrder = "4567891230.";
const char* const kTenKeyGroups[] = {"456", "789", "123", "0", "."};

// Joins the groups into the standard key order that set 9006 holds. The first 30 keys are groups 1
// to 10 (4+4+2+3+2+2+4+4+3+2), so index 29 is "." and index 30 is "H", which the mutations below
// rely on.
std::string StandardOrder()
{
    std::string order;
    for (const char* group : kGroups)
        order += group;
    return order;
}

// Repeats entry count times; a count of 0 gives an empty string.
std::string Times(const std::string& entry, int count)
{
    std::string bytes;
    for (int k = 0; k < count; ++k)
        bytes += entry;
    return bytes;
}

// A string table of one row.
std::string StringTable(const std::string& label, const std::string& text)
{
    // Label and text go into the cells as they are, with nothing escaped, so a caller writes any
    // non-ASCII character as a character reference itself.
    return "<Workbook><Table><Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text +
           "</Data></Cell></Row></Table></Workbook>";
}

// A drill of a group's keys: each key three times ("aaa fff ddd sss").
std::string Drill(const std::string& group)
{
    // A space goes in only between runs of three, never before the first.
    std::string drill;
    for (char c : group)
        drill += (drill.empty() ? "" : " ") + std::string(3, c);
    return drill;
}

// Holds all a syllabus check reads: the lesson files, the content sets, the two string tables and
// the word lists. The tests build one sound syllabus and then change one thing at a time.
struct Syllabus {
    std::vector<SyllabusFile> files;
    // Keyed by set number and language: false is contents (English) and true is contents_sp, as
    // the messages name them.
    std::map<std::pair<int, bool>, std::string> sets;
    // false is the English string table (strings/en), true the Spanish one (strings/sp); a missing
    // entry reads as an absent table.
    std::map<bool, std::string> strings;
    LessonWords words;

    // Searches the files by number in order and returns the first match.
    SyllabusFile& File(int number)
    {
        for (SyllabusFile& file : files) {
            if (file.number == number)
                return file;
        }
        // On a miss the test fails, and the first file is returned so the caller still gets a
        // reference.
        ADD_FAILURE() << "no file " << number;
        return files.front();
    }
    void Remove(int number)
    {
        // Drops every file of that number, a duplicate included.
        std::erase_if(files, [&](const SyllabusFile& file) { return file.number == number; });
    }
    // Gives the same bytes to both languages.
    void PutSet(int n, const std::string& bytes)
    {
        sets[{n, false}] = bytes;
        sets[{n, true}] = bytes;
    }
    // Returns false for a set the map lacks in that language, which the check reports as a missing
    // set.
    bool ReadSet(int set, bool spanish, std::string& bytes) const
    {
        const auto found = sets.find({set, spanish});
        if (found == sets.end())
            return false;
        bytes = found->second;
        return true;
    }
    std::vector<std::string> Check() const
    {
        // The readers look the maps up only when the check calls them, so the check sees whatever
        // a mutation changed before Check.
        return CheckSyllabus(
            files, [&](int set, bool spanish, std::string& bytes) { return ReadSet(set, spanish, bytes); },
            [&](bool spanish, std::string& bytes) {
                const auto found = strings.find(spanish);
                if (found == strings.end())
                    return false;
                bytes = found->second;
                return true;
            },
            &words);
    }
};

// Every position's run: the placement test first, an evaluation item last
// (the last two at every third standard position), the last positions and
// the reviews without; a few lessons with code words and their sets.
Syllabus MinimalSyllabus()
{
    Syllabus s;
    // Mode 0 is the standard syllabus (files from 06000), mode 1 the ten-key one (files from
    // 08000).
    for (int mode = 0; mode < 2; ++mode) {
        const int last = LastPosition(mode);
        // p runs up to and including the last position, and ItemCount gives the length of each
        // position's run.
        for (int p = 0; p <= last; ++p) {
            const int count = ItemCount(mode, p);
            for (int item = 0; item < count; ++item) {
                SyllabusFile file;
                // A file's number is its position's first lesson number plus its item: position 3,
                // item 2 is 06017, as a mismatch message below states.
                file.number = FirstLessonNumber(mode, p) + item;
                file.where = "lesson " + std::to_string(file.number);
                LessonDefinition& d = file.definition;
                d.position = p;
                d.item = item;
                d.title = "Title";
                d.content = "aaa";
                d.locationCode = "LL_LAPTOP";
                d.syllabusLessonNumber = p;
                // Standard positions 0 to 10 are level 0, 11 to 24 level 1 and later ones level 2.
                // Ten-key positions 0 to 4 are level 0, 5 is level 1 and later ones level 2.
                if (mode == 0)
                    d.level = p <= 10 ? 0 : p <= 24 ? 1 : 2;
                else
                    d.level = p <= 4 ? 0 : p == 5 ? 1 : 2;
                if (p == 0) {
                    d.characters = "diagnostic";
                    // The placement text holds one checkpoint ("\x1F~"), inside the 1 to 9
                    // allowed. With no line feed, the same text serves both languages; a mutation
                    // below that adds "\nab cd" shows that the part after a line feed is the
                    // Spanish one.
                    d.content = "ab\x1F~cd";
                } else if (p < last) {
                    // The texts use the keys of the position's group; each
                    // lesson teaches its last key.
                    const std::string group = mode == 0 ? kGroups[p - 1] : kTenKeyGroups[p - 1];
                    // Using only the group's keys, the drill needs no key of a later position.
                    d.content = Drill(group).c_str();
                    // The group's last key: an evaluation item's characters must end with the last
                    // key of its position in the key order.
                    d.characters = group.substr(group.size() - 1).c_str();
                }
                // Standard positions divisible by 3 carry a proficiency builder, so their last two
                // items are evaluation items. Position 6, for one, runs from 06036 to 06043, with
                // items 6 and 7 as its evaluations.
                const bool builder = mode == 0 && p > 0 && p % 3 == 0;
                // The last position gets no evaluation item. Position 0 counts like the others, so
                // its last item is one.
                d.evaluation = p < last && (item == count - 1 || (builder && item == count - 2));
                s.files.push_back(file);
            }
        }
        // Each mode's reviews follow its runs; they are level 2 and no evaluation items, as the
        // check demands.
        for (int k = 0; k < kReviewCount; ++k) {
            SyllabusFile file;
            file.number = (mode == 0 ? kStandardReviewFirst : kTenKeyReviewFirst) + k;
            file.where = "lesson " + std::to_string(file.number);
            file.definition.title = "Review";
            file.definition.locationCode = "LL_LAPTOP";
            file.definition.level = 2;
            file.definition.position = 25;
            file.definition.syllabusLessonNumber = 1;
            s.files.push_back(file);
        }
    }
    // Makes a lesson's text come from a code word, with length 100 unless a line below sets
    // another.
    const auto code = [&](int number, const char* word) {
        LessonDefinition& d = s.File(number).definition;
        d.content = word;
        d.contentFromCode = true;
        d.textLength = 100;
    };
    code(6001, "COMMON_WORDS");
    code(6007, "FAMOUS_QUOTES");
    code(6029, "BASIC");             // position 5: set 9105
    code(6036, "PROFICIENCY_EVAL");  // position 6: set 9127
    // Lengths the sets below can give every age value.
    s.File(6001).definition.textLength = 60;
    s.File(6007).definition.textLength = 30;
    s.File(6036).definition.textLength = 10;
    code(8001, "SENTENCES");  // ten-key digits: no set
    code(8600, "SPEEDTEST");
    // The characters "advanced", the problem-keys flag and syllabus lesson number 3 together mark
    // the advanced quiz, and the check wants exactly one in each syllabus.
    for (int number : {6183, 8048}) {
        LessonDefinition& quiz = s.File(number).definition;
        quiz.characters = "advanced";
        quiz.problemKeys = true;
        quiz.syllabusLessonNumber = 3;
    }

    // Set 9006 holds the standard order and then the ten-key order, each closed by the separator
    // "\a".
    s.PutSet(9006, StandardOrder() + "\a" + kTenKeyOrder + "\a");
    // The word sets, built only of the keys of position 1 so that any learner past the placement
    // test can type them.
    for (int n = 9074; n <= 9079; ++n)
        s.PutSet(n, "add dad sad fad as adds dads fads sass\a");
    // Index 0 is the English word list and 1 the Spanish one; "sad" is only in the English list.
    s.words.words[0] = {"idea", "sad"};
    s.words.words[1] = {"idea", "sala"};
    // The leading separator marks the passages as drawn at random; without it the first quote is
    // never drawn.
    s.PutSet(9026, "\aA quote.\aAnother.\a");
    // 200 entries here and 200 passages below: the most a table holds, so one more fails.
    s.PutSet(9105, Times("entry\a", 200));
    s.PutSet(9127, Times("One.\a\x1F ", 200));
    // The coach's patterns: remarks in entry 0, then the five patterns.
    s.PutSet(9008, "-\aAccuracy %d%%. \a%s: %d %s. \a%d error. \a%d errors. \aAdjusted %d %s.\a");
    // A transcription lesson's instructions take one %d, the lesson's number. The Spanish text
    // writes its accented letter as a character reference, as the table's XML does.
    s.strings[false] = StringTable("lesson_transcription", "Type transcription %d.");
    s.strings[true] = StringTable("lesson_transcription", "Escriba la transcripci&#243;n %d.");
    return s;
}

TEST(SyllabusCheck, TheMinimalSyllabusIsSound)
{
    // A sound syllabus yields no message at all.
    const std::vector<std::string> messages = MinimalSyllabus().Check();
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// One broken rule: its name, the change made to a fresh minimal syllabus, and every message the
// check must give, in order. An empty list means the change breaks no rule.
struct Mutation {
    const char* what;
    std::function<void(Syllabus&)> change;
    std::vector<std::string> messages;
};

std::vector<Mutation> Mutations()
{
    // Edits one lesson's definition. The change is copied into the returned lambda, so it outlives
    // this call.
    const auto field = [](int number, std::function<void(LessonDefinition&)> change) {
        return [=](Syllabus& s) { change(s.File(number).definition); };
    };
    // A lesson whose text a code word makes, with one set it reads.
    const auto generated = [](int number, const char* word, int length, int set, std::string bytes) {
        return [=](Syllabus& s) {
            LessonDefinition& d = s.File(number).definition;
            d.content = word;
            d.contentFromCode = true;
            d.textLength = length;
            // Both languages get the set.
            s.PutSet(set, bytes);
        };
    };
    // Key orders of one language, or of both.
    const auto order = [](std::vector<bool> languages, std::string standard, std::string tenKey = kTenKeyOrder) {
        return [=](Syllabus& s) {
            for (bool spanish : languages)
                s.sets[{9006, spanish}] = standard + "\a" + tenKey + "\a";
        };
    };
    const std::vector<bool> both = {false, true};
    std::string swapped = StandardOrder();
    // Index 29 is "." (the last key of group 10) and index 30 is "H" (the first key of group 11).
    std::swap(swapped[29], swapped[30]);
    std::string rtSwapped = StandardOrder();  // the groups "ur" and "ty" as "ty" and "ur"
    rtSwapped.replace(rtSwapped.find("urty"), 4, "tyur");
    std::string noQuestionMark = StandardOrder();
    // "?" belongs to group 13.
    noQuestionMark.erase(noQuestionMark.find('?'), 1);
    std::string urSwapped = StandardOrder();
    // Swaps the two keys inside group 5, so position 5's last key becomes "r".
    urSwapped.replace(urSwapped.find("ur"), 2, "ru");

    // Lesson numbers follow MinimalSyllabus: 06017 is standard position 3, item 2, and 06014 an
    // evaluation item of position 2. 06001, 06007, 06029 and 06036 are its generated lessons.
    return {
        {"a file of a run is missing",
         [](Syllabus& s) { s.Remove(6017); },
         {"syllabus: lesson file 06017 (standard position 3, item 2) is missing"}},
        {"a review is missing",
         [](Syllabus& s) { s.Remove(8701); },
         {"syllabus: review lesson file 08701 (ten-key) is missing"}},
        {"a file outside the syllabus",
         [](Syllabus& s) {
             // A copy of a sound file under a number that no run or review has.
             s.files.push_back(s.File(6017));
             s.files.back().number = 7000;
             s.files.back().where = "lesson 7000";
         },
         {"lesson 7000: lesson file 07000 is no file of the syllabus"}},
        {"a file given twice",
         [](Syllabus& s) {
             // The same number a second time; where names the copy in the message.
             s.files.push_back(s.File(6017));
             s.files.back().where = "again";
         },
         {"again: lesson file 06017 is given twice"}},
        {"fields that do not match the number",
         field(6017, [](LessonDefinition& d) { d.item = 5; }),
         {"lesson 6017: the fields say position 3, item 5; the file number 06017 says position 3, item 2"}},
        {"no placement test",
         field(6000, [](LessonDefinition& d) { d.characters = "fj"; }),
         {"lesson 6000: the placement test at position 0 has the characters text \"diagnostic\""}},
        {"a placement test without checkpoints",
         field(8000, [](LessonDefinition& d) { d.content = "1234"; }),
         {"lesson 8000: the placement text holds 0 checkpoints (\\~); it needs 1 to 9"}},
        {"a placement test of one language without checkpoints",
         field(6000, [](LessonDefinition& d) { d.content = "ab\x1F~cd\nab cd"; }),
         {"lesson 6000: the placement text of contents_sp holds 0 checkpoints (\\~); it needs 1 to 9"}},
        {"ten checkpoints",
         field(6000, [](LessonDefinition& d) { d.content = Times("a\x1F~", 10).c_str(); }),
         {"lesson 6000: the placement text holds 10 checkpoints (\\~); it needs 1 to 9"}},
        {"\"diagnostic\" elsewhere",
         field(6017, [](LessonDefinition& d) { d.characters = "diagnostic"; }),
         {"lesson 6017: \"diagnostic\" marks only the placement test at position 0"}},
        {"a position without an evaluation item",
         field(6028, [](LessonDefinition& d) { d.evaluation = false; }),
         {"syllabus: standard position 4 has no evaluation item"}},
        {"position 0 without an evaluation item",
         field(8000, [](LessonDefinition& d) { d.evaluation = false; }),
         {"syllabus: ten-key position 0 has no evaluation item"}},
        {"no proficiency builder after the evaluation",
         field(6043, [](LessonDefinition& d) { d.evaluation = false; }),
         {"lesson 6042: standard position 6 needs an evaluation item after its first one (item 6) for the "
          "proficiency builder"}},
        {"an evaluation item in the last position",
         field(8050, [](LessonDefinition& d) { d.evaluation = true; }),
         {"lesson 8050: the last position has no evaluation items"}},
        {"an evaluation item in a review",
         field(8602, [](LessonDefinition& d) { d.evaluation = true; }),
         {"lesson 8602: a review lesson is no evaluation item"}},
        {"a level that does not fit the position",
         field(6066, [](LessonDefinition& d) { d.level = 1; }),
         {"lesson 6066: level 1; lessons of standard position 10 are level 0"}},
        {"a ten-key level",
         field(8032, [](LessonDefinition& d) { d.level = 0; }),
         {"lesson 8032: level 0; lessons of ten-key position 5 are level 1"}},
        {"a review below level 2",
         field(8700, [](LessonDefinition& d) { d.level = 1; }),
         {"lesson 8700: level 1; review lessons are level 2"}},
        {"a key not in one language's order",
         [](Syllabus& s) {
             // Only the English order gets "~", a key of no group, and the Spanish order still
             // lacks it. So lesson 06190's "~" is reported for contents_sp alone, beside the group
             // fault and the difference between the orders.
             s.sets[{9006, false}] = StandardOrder() + "~\a" + kTenKeyOrder + "\a";
             s.File(6190).definition.characters = "~";
         },
         {"lesson 6190: key \"~\" of the characters text is not in the standard key order (contents_sp)",
          "contents: key \"~\" of the standard key order is in no key group",
          "contents_sp: the standard key order differs from the one of contents"}},
        {"a key of another group",
         field(6017, [](LessonDefinition& d) { d.characters = "eu"; }),
         {"lesson 6017: key \"u\" of the characters text is in group 5, not in group 3 that position 3 teaches"}},
        {"the advanced quiz without \"advanced\"",
         field(6183, [](LessonDefinition& d) { d.characters = "xyz"; }),
         {"lesson 6183: the problem-keys flag with syllabus lesson number 3 makes the advanced quiz: its characters "
          "text is \"advanced\"",
          "syllabus: the standard syllabus has 0 advanced quizzes; it has one"}},
        {"an unknown location code",
         field(6017, [](LessonDefinition& d) { d.locationCode = "LL_NOWHERE"; }),
         {"lesson 6017: location code \"LL_NOWHERE\" is unknown"}},
        {"an unknown content code",
         field(6017,
               [](LessonDefinition& d) {
                   // A code word the check does not know, with a length in range, so only the code
                   // is at fault.
                   d.content = "POEMS";
                   d.contentFromCode = true;
                   d.textLength = 10;
               }),
         {"lesson 6017: content code \"POEMS\" is unknown"}},
        {"a generated text of no length",
         field(6001, [](LessonDefinition& d) { d.textLength = 0; }),
         {"lesson 6001: text length 0 of a generated text is outside 1 to 32767"}},
        {"a key twice in an order",
         order(both, StandardOrder() + "/"),
         {"contents: key \"/\" is twice in the standard key order",
          "contents_sp: key \"/\" is twice in the standard key order"}},
        {"level 1 keys out of their place",
         order({true}, swapped),
         {"contents_sp: key \".\" of group 10 comes after a key of group 11 in the standard key order",
          "contents_sp: key \".\" is not among the first 30 keys of the standard key order (the keys of groups 1 to "
          "10)",
          "contents_sp: key \"H\" is among the first 30 keys of the standard key order, which are the keys of groups 1 "
          "to 10",
          "contents_sp: the standard key order differs from the one of contents"}},
        {"ten-key level 1 keys out of their place",
         order({false}, StandardOrder(), "4567891230+."),
         {"contents: key \"+\" of the ten-key key order is in no key group",
          "contents: key \".\" is not among the first 11 keys of the ten-key key order (the digits and \".\")",
          "contents: key \"+\" is among the first 11 keys of the ten-key key order, which are the digits and \".\"",
          "contents_sp: the ten-key key order differs from the one of contents"}},
        {"a group before the one it follows",
         order(both, rtSwapped),
         {"contents: key \"u\" of group 5 comes after a key of group 6 in the standard key order",
          "contents: key \"r\" of group 5 comes after a key of group 6 in the standard key order",
          "contents_sp: key \"u\" of group 5 comes after a key of group 6 in the standard key order",
          "contents_sp: key \"r\" of group 5 comes after a key of group 6 in the standard key order"}},
        {"a key of a group missing from the order",
         order(both, noQuestionMark),
         {"contents: key \"?\" of group 13 is missing from the standard key order",
          "contents_sp: key \"?\" of group 13 is missing from the standard key order"}},
        {"the two languages teach different orders",
         order({true}, urSwapped),
         {"lesson 6035: the evaluation item's characters text ends with \"r\", not with \"u\", the last key of "
          "position 5 in the standard key order (contents_sp)",
          "contents_sp: the standard key order differs from the one of contents"}},
        {"sentences below position 11",
         [](Syllabus& s) {
             // Sets base + p - 10 for positions 12 to 24, for example 9167, 9152 and 9136 for
             // position 12. The sets exist, and the one message is about the lesson's position.
             for (int p = 12; p <= 24; ++p) {
                 for (int base : {9165, 9150, 9134})
                     s.PutSet(base + p - 10, "\aA sentence.\a");
             }
             LessonDefinition& d = s.File(6017).definition;
             d.content = "SENTENCES";
             d.contentFromCode = true;
             d.textLength = 10;
         },
         {"lesson 6017: SENTENCES at position 3 draws sentences of positions 12 to 24, whose keys are not known yet "
          "(from position 11 on)"}},
        {"a proficiency evaluation below position 3",
         generated(6008, "PROFICIENCY_EVAL", 8, 9125, "One.\a\x1F "),
         {"lesson 6008: PROFICIENCY_EVAL at position 2 reads set 9125, the basic set of position 25 (from position 3 "
          "on)"}},
        {"a lesson after the placement test that is no syllabus lesson",
         field(6017, [](LessonDefinition& d) { d.syllabusLessonNumber = 0; }),
         {"lesson 6017: syllabus lesson number 0: a lesson after the placement test counts as a syllabus lesson (above "
          "0)"}},
        {"a proficiency builder is no syllabus lesson",
         field(6022,
               [](LessonDefinition& d) {
                   // A proficiency builder (problem-keys flag) may keep syllabus lesson number 0:
                   // no message.
                   d.syllabusLessonNumber = 0;
                   d.problemKeys = true;
               }),
         {}},
        {"a lesson text with keys not known yet",
         field(6017, [](LessonDefinition& d) { d.content = "eu e\x1F@i\nq"; }),
         {"lesson 6017: key \"u\" of the lesson text is not known at standard position 3 (it is taught at position 5)",
          "lesson 6017: key \"q\" of the lesson text is not known at standard position 3 (it is taught at position "
          "7)"}},
        {"a quiz without the keys of its position",
         field(6014, [](LessonDefinition& d) { d.content = "aaa sss\njjj"; }),
         {"lesson 6014: the evaluation text holds 0.0% of the new keys \";jkl\" of position 2; it holds at least 8% "
          "(contents)"}},
        {"a quiz with too few of the keys of its position",
         field(6014, [](LessonDefinition& d) { d.content = "jj aaa fff ddd sss aaa fff ddd"; }),
         {"lesson 6014: the evaluation text holds 6.7% of the new keys \";jkl\" of position 2; it holds at least 8%"}},
        {"a drill with too few of the keys of its position",
         field(6008,
               [](LessonDefinition& d) {
                   // LL_DRILL makes the lesson a drill. The English line holds "jjj", but the
                   // Spanish line after the line feed holds none of the new keys, so only
                   // contents_sp is reported.
                   d.locationCode = "LL_DRILL";
                   d.content = "jjj fff\nfff ddd sss aaa fff ddd sss";
               }),
         {"lesson 6008: the drill holds 0.0% of the new keys \";jkl\" of position 2; it holds at least 8% "
          "(contents_sp)"}},
        {"a quiz whose drills may lack the keys of its position",
         generated(6014, "BASIC", 50, 9102, "fall; jak\aasdf fads\a"),
         {"lesson 6014: the evaluation text may hold less than 8% of the new keys \";jkl\" of position 2: BASIC draws "
          "\"asdf fads\" (0.0%) (contents, age value 0)",
          "lesson 6014: the evaluation text may hold less than 8% of the new keys \";jkl\" of position 2: BASIC draws "
          "\"asdf fads\" (0.0%) (contents_sp, age value 0)"}},
        // A drill line of 12 characters with one new key: 8.3%, but the
        // space the lesson puts after it makes it 7.7%.
        {"a drill line whose share falls short with the space after it",
         generated(6014, "BASIC", 50, 9102, "fall; jak\afads sad jad\a"),
         {"lesson 6014: the evaluation text may hold less than 8% of the new keys \";jkl\" of position 2: BASIC draws "
          "\"fads sad jad\" (7.7%) (contents, age value 0)",
          "lesson 6014: the evaluation text may hold less than 8% of the new keys \";jkl\" of position 2: BASIC draws "
          "\"fads sad jad\" (7.7%) (contents_sp, age value 0)"}},
        // Two sentences of 11 characters with a capital of position 12 each:
        // 8.3% spaced by one space, 7.7% by the two a learner may ask for
        // after a sentence.
        {"proficiency passages short of the share when sentences take two spaces",
         generated(6088, "PROFICIENCY_EVAL", 10, 9129, Times("A bcdefghi.\aA bcdefghi.\a\x1F ", 10)),
         {"lesson 6088: the evaluation text may hold less than 8% of the new keys \"ABCDEFGQRSTVWXZ\" of position 12: "
          "PROFICIENCY_EVAL draws \"A bcdefghi. A bcdefghi.\" (7.7%) (contents, age value 0)",
          "lesson 6088: the evaluation text may hold less than 8% of the new keys \"ABCDEFGQRSTVWXZ\" of position 12: "
          "PROFICIENCY_EVAL draws \"A bcdefghi. A bcdefghi.\" (7.7%) (contents_sp, age value 0)"}},
        {"a proficiency evaluation between the positions 3, 6 ... 24",
         generated(6023, "PROFICIENCY_EVAL", 8, 9126, "Eel.\a\x1F "),
         {"lesson 6023: PROFICIENCY_EVAL at position 4 reads the passages of position 3, without the keys taught since "
          "(only at positions 3, 6 ... 24)"}},
        {"drill lines of a position that teaches marks with marks outside the phrases",
         [=](Syllabus& s) {
             // The English list holds both phrases and the Spanish list only "no, gracias.", so
             // each drill line fails in one language. In English the faults are "milk." and
             // "port,", and in Spanish the marks of the English phrases.
             generated(6066, "BASIC", 50, 9110, "yes, we can. no, thank you.\amilk. would port, yes, we can.\a")(s);
             s.words.phrases[0] = {"yes, we can.", "no, thank you."};
             s.words.phrases[1] = {"no, gracias."};
         },
         {"lesson 6066: the drill lines of position 10 put marks outside the phrases of the phrase list: BASIC draws "
          "\"milk. would port, yes, we can.\" (\"milk.\", \"port,\") (contents)",
          "lesson 6066: the drill lines of position 10 put marks outside the phrases of the phrase list: BASIC draws "
          "\"yes, we can. no, thank you.\" (\"yes,\", \"can.\", \"no,\", \"you.\") (contents_sp)"}},
        // The last position knows every key: its lines are phrases or words.
        {"drill lines of the last position with a word in small letters after a phrase",
         [=](Syllabus& s) {
             // Both lists hold "yes, we can.", so the first line passes. The second puts "." after
             // "Lads" and follows a phrase with "milk" in small letters, each reported for both
             // languages.
             generated(6184, "BASIC", 50, 9125, "Yes, we can. Milk port\aLads. yes, we can. milk would\a")(s);
             s.words.phrases[0] = {"yes, we can."};
             s.words.phrases[1] = {"yes, we can."};
         },
         {"lesson 6184: the drill lines of position 25 put marks outside the phrases of the phrase list: BASIC draws "
          "\"Lads. yes, we can. milk would\" (\"Lads.\") (contents)",
          "lesson 6184: the drill lines of position 25 follow a phrase with a word in small letters: BASIC draws "
          "\"Lads. yes, we can. milk would\" (\"can. milk\") (contents)",
          "lesson 6184: the drill lines of position 25 put marks outside the phrases of the phrase list: BASIC draws "
          "\"Lads. yes, we can. milk would\" (\"Lads.\") (contents_sp)",
          "lesson 6184: the drill lines of position 25 follow a phrase with a word in small letters: BASIC draws "
          "\"Lads. yes, we can. milk would\" (\"can. milk\") (contents_sp)"}},
        // Room 123 is on floor 2: 4 of 25 characters with the spaces after
        // it; a walk at 2: 1 of 29.
        {"sentences of a digit position short of the share",
         [](Syllabus& s) {
             // 06099 is at position 14, whose new keys are "123".
             LessonDefinition& d = s.File(6099).definition;
             d.content = "SENTENCES";
             d.contentFromCode = true;
             d.textLength = 10;
             // For each base, base + 4 is a set of position 14. Afterwards the Spanish 9169 gets a
             // sentence with only one new key.
             for (int base : {9165, 9150, 9134})
                 s.PutSet(base + 4, "\aRoom 123 is on floor 2.\a");
             s.sets[{9169, true}] = "\aWe walked to the lake at 2.\a";
         },
         {"lesson 6099: the sentences hold 3.4% of the new keys \"123\" of position 14; they hold at least 8% "
          "(contents_sp, age value 0)"}},
        {"a title of three lines",
         field(6017, [](LessonDefinition& d) { d.title = "Keys\nTeclas\nTasten"; }),
         {"lesson 6017: the title holds 2 line feeds; one parts its English line from its Spanish one"}},
        {"words of no word list in a lesson text",
         field(6017, [](LessonDefinition& d) { d.content = "idea fafa asdf kk fj\nsala sad fdsa"; }),
         {"lesson 6017: \"fafa\" of the lesson text is neither a word of the word list of contents nor in a drill "
          "group",
          "lesson 6017: \"sad\" of the lesson text is neither a word of the word list of contents_sp nor in a drill "
          "group"}},
        {"a generated text short of half its length for the youngest Spanish learners",
         [](Syllabus& s) {
             // Only the Spanish set 9074 shrinks, to one word of 3 characters, far short of what
             // 06001 asks for its youngest learners.
             s.sets[{9074, true}] = "sad\a";
         },
         {"lesson 6001: COMMON_WORDS makes at most 3 of the 36 characters asked (contents_sp, age value 0)"}},
        {"proficiency passages too short for a lesson's length",
         field(6036, [](LessonDefinition& d) { d.textLength = 100; }),
         {"lesson 6036: PROFICIENCY_EVAL makes as few as 9 of the 60 characters asked (contents, age value 0)",
          "lesson 6036: PROFICIENCY_EVAL makes as few as 9 of the 60 characters asked (contents_sp, age value 0)"}},
        {"a ten-key lesson text with keys not known yet",
         field(8002, [](LessonDefinition& d) { d.content = "45 407"; }),
         {"lesson 8002: key \"0\" of the lesson text is not known at ten-key position 1 (it is taught at position 4)",
          "lesson 8002: key \"7\" of the lesson text is not known at ten-key position 1 (it is taught at position 2)"}},
        {"an evaluation item that leaves keys of its position unknown",
         field(6006, [](LessonDefinition& d) { d.characters = "af"; }),
         {"lesson 6006: the evaluation item's characters text ends with \"f\", not with \"s\", the last key of "
          "position 1 in the standard key order (contents)",
          "lesson 6006: the evaluation item's characters text ends with \"f\", not with \"s\", the last key of "
          "position 1 in the standard key order (contents_sp)"}},
        {"a ten-key key of another group",
         field(8002, [](LessonDefinition& d) { d.characters = "7"; }),
         {"lesson 8002: key \"7\" of the characters text is in group 2, not in group 1 that position 1 teaches"}},
        {"an advanced quiz before the last position",
         field(6017,
               [](LessonDefinition& d) {
                   d.characters = "advanced";
                   d.problemKeys = true;
               }),
         {"lesson 6017: the advanced quiz belongs to the last standard position",
          "syllabus: the standard syllabus has 2 advanced quizzes; it has one"}},
        {"no key orders in Spanish",
         [](Syllabus& s) {
             // Dropping the Spanish key orders yields only this one message, with no order faults
             // following from it.
             s.sets.erase({9006, true});
         },
         {"contents_sp: content set 9006 (the key orders) is missing"}},
        {"a word list missing in Spanish",
         [](Syllabus& s) {
             // 9077 is the set COMMON_WORDS reads at 06001.
             s.sets.erase({9077, true});
         },
         {"contents_sp: content set 9077 is missing (COMMON_WORDS, at lesson 6001)"}},
        {"random passages without the leading separator",
         [](Syllabus& s) {
             // Without the leading separator, the first passage is never drawn, so the text also
             // falls short.
             s.sets[{9026, false}] = "A quote.\aAnother.\a";
         },
         // Its first quote is never drawn: the rest is too short.
         {"lesson 6007: FAMOUS_QUOTES makes at most 8 of the 18 characters asked (contents, age value 0)",
          "contents: content set 9026 opens and closes with a separator (\"#! leading separator\"): its passages are "
          "drawn at random (FAMOUS_QUOTES, at lesson 6007)"}},
        {"an entry table too long",
         [](Syllabus& s) {
             // One entry over the limit of 200, in Spanish only.
             s.sets[{9105, true}] = Times("entry\a", 201);
         },
         {"contents_sp: content set 9105 holds 201 entries; a table holds at most 200 (BASIC, at lesson 6029)"}},
        {"a passage table too long",
         [](Syllabus& s) {
             // 201 passages, in English only.
             s.sets[{9127, false}] = Times("One.\a\x1F ", 201);
         },
         {"contents: content set 9127 holds 201 passages; a table holds at most 200 (PROFICIENCY_EVAL, at lesson "
          "6036)"}},
        {"the coach's phrases missing",
         [](Syllabus& s) {
             // The coach's phrases are missing in Spanish only.
             s.sets.erase({9008, true});
         },
         {"contents_sp: content set 9008 (the coach's phrases) is missing"}},
        {"coach patterns that do not fit their values",
         [](Syllabus& s) {
             // Entry 1's "%i" is no plain conversion, and entry 2 opens with %d where "sds" wants
             // %s. Entry 4 has two conversions where "d" allows one, and entry 5 one where "ds"
             // wants two. Entry 3 is sound and yields nothing.
             s.sets[{9008, false}] = "-\aAccuracy %i%%. \a%d: %s %s. \a%d error. \a%d errors %d. \aAdjusted %d.\a";
         },
         {"contents: entry 1 of content set 9008 takes \"d\": '%i' at byte 9 is not a plain %d or %s",
          "contents: entry 2 of content set 9008 takes \"sds\": conversion 1 is %d where %s is declared",
          "contents: entry 4 of content set 9008 takes \"d\": it holds more conversions than the 1 declared (\"d\")",
          "contents: entry 5 of content set 9008 takes \"ds\": it holds 1 conversions where 2 are declared (\"ds\")"}},
        {"transcription instructions with a text conversion",
         [](Syllabus& s) { s.strings[true] = StringTable("lesson_transcription", "Lecci&#243;n %s"); },
         {"strings/sp: \"lesson_transcription\" takes \"d\" (the lesson's number): conversion 1 is %s where %d is "
          "declared"}},
        {"instructions whose number the table's place holders eat",
         [](Syllabus& s) { s.strings[false] = StringTable("lesson_transcription", "%d of 100%"); },
         {"strings/en: \"lesson_transcription\" takes \"d\" (the lesson's number): it holds 0 conversions where "
          "1 are declared (\"d\")"}},
        {"no string table and no transcription lesson", [](Syllabus& s) { s.strings.clear(); }, {}},
        {"a transcription lesson without the instructions",
         [](Syllabus& s) {
             // TRANSCRIPTION at 06017, with sets 9050 to 9061 given, so only the instructions are
             // at fault: the English table lacks the label and the Spanish table is gone.
             LessonDefinition& d = s.File(6017).definition;
             d.content = "TRANSCRIPTION";
             d.contentFromCode = true;
             d.textLength = 10;
             for (int n = 9050; n <= 9061; ++n)
                 s.PutSet(n, "text");
             s.strings.erase(true);
             s.strings[false] = StringTable("other", "text");
         },
         {"strings/en: \"lesson_transcription\" is missing; transcription lessons need it",
          "strings/sp: the string table is missing; transcription lessons need \"lesson_transcription\""}},
    };
}

// The share of the new keys holds from exactly kMinNewKeyPercent on: two new
// keys in 24, 25 and 26 characters (8.3, 8.0 and 7.7 %), in a written quiz
// and in a drill line a code word draws (with the space after it counted).
TEST(SyllabusCheck, TheNewKeyShareHoldsFromItsFloorOn)
{
    // 2 keys in 25 characters is exactly 8.0%, so the rows hold only while the floor is 8.
    static_assert(kMinNewKeyPercent == 8, "the rows below are 2 keys in 25 characters");
    struct Row {
        const char* what;
        bool generated;
        size_t length;  // characters, with the space after a drawn line
        const char* percent;
    };
    const Row rows[] = {
        {"a written quiz above the floor", false, 24, nullptr}, {"a written quiz at the floor", false, 25, nullptr},
        {"a written quiz below the floor", false, 26, "7.7%"},  {"a drawn line above the floor", true, 24, nullptr},
        {"a drawn line at the floor", true, 25, nullptr},       {"a drawn line below the floor", true, 26, "7.7%"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Two keys of position 2 ("jj"), the rest a key of position 1.
        const size_t text = row.generated ? row.length - 1 : row.length;
        const std::string line = "jj " + std::string(text - 3, 'a');
        Syllabus s = MinimalSyllabus();
        LessonDefinition& quiz = s.File(6014).definition;
        if (row.generated) {
            quiz.content = "BASIC";
            quiz.contentFromCode = true;
            quiz.textLength = 50;
            // BASIC at 06014 reads set 9102, and this line is its only entry.
            s.PutSet(9102, line + "\a");
        } else {
            quiz.content = line.c_str();
        }
        const std::vector<std::string> messages = s.Check();
        if (row.percent == nullptr) {
            // At or above the floor, no message.
            EXPECT_EQ(messages, std::vector<std::string>{});
            continue;
        }
        ASSERT_FALSE(messages.empty());
        // Every message, one for each language where the fault shows, is about the share and gives
        // the percent.
        for (const std::string& message : messages)
            EXPECT_TRUE(message.find("of the new keys") != std::string::npos &&
                        message.find(row.percent) != std::string::npos)
                << message;
    }
}

// Drill groups are plainly drills: one key over and over, a pair of keys, or
// neighbours along a row; a made-up word that looks like a typo is none.
TEST(SyllabusCheck, DrillGroups)
{
    // A key repeated, a pair of keys, or neighbours along a row in either direction.
    for (const char* token : {"fff", "f", "HHH", "'''", "fj", "h'", "asdf", "fdsa", "jkl;", ";lkj", "qwe", "vbn", "</"})
        EXPECT_TRUE(IsDrillGroup(token)) << token;
    // Neither the empty token nor one with a space is a group, and "afds" fails although it is the
    // key group of position 1.
    for (const char* token : {"", "fafa", "jaka", "afds", "kaj", "fjf", "sdfg hj"})
        EXPECT_FALSE(IsDrillGroup(token)) << token;
}

// An apostrophe between two letters is part of a word; at a token's either
// edge it is a mark. Each token is cut from a longer text whose next byte is
// a letter, so a trailing apostrophe counts by the token's own end, not by
// what lies past it.
TEST(SyllabusCheck, AnApostropheAtATokensEdgeIsAMark)
{
    const struct {
        std::string_view text;
        size_t length;  // of the token, from the text's start
        bool mark;
    } cases[] = {
        {"players'sun", 8, true},
        {"'sun", 4, true},
        {"it's", 4, false},
    };
    for (const auto& c : cases) {
        // The token is the text's first length bytes. "players'sun" cut at 8 is "players'", whose
        // apostrophe ends the token and so is a mark, though a letter follows in the text.
        const std::string_view token = c.text.substr(0, c.length);
        EXPECT_EQ(HoldsMark(token), c.mark) << token;
    }
}

// A drill line from position 10 on puts its marks only where a phrase of the
// phrase list does: whole phrases (opening with a capital or as written),
// and words without marks, pass; a mark on a word of the word list, a
// symbol or a bare group of marks does not, nor a piece of a phrase.
TEST(SyllabusCheck, MarksStandInWholePhrases)
{
    // The "$" and "#" phrases show that any mark inside a whole phrase passes.
    const std::set<std::string> phrases = {"yes, we can.", "Who is it?", "Pay $5 or $8.", "Room #12 or #14?",
                                           "Room #12 is free."};
    const struct {
        const char* line;
        std::vector<std::string> outside;
    } cases[] = {
        {"yes, we can. Who is it?", {}},
        {"Who is it? Yes, we can.", {}},
        {"who is it?", {"it?"}},
        {"Room #12 or #14? Room #12 is free. Pay $5 or $8.", {}},
        {"Lads history Life hasn't green", {}},
        {"yes, we can. milk port Who is it?", {}},
        {"milk. would port.", {"milk.", "port."}},
        {"$964 crease #29 thus", {"$964", "#29"}},
        {"99% family", {"99%"}},
        {"febrero: vaso !! cierto ?!", {"febrero:", "!!", "?!"}},
        {"'llegan' sabe", {"'llegan'"}},
        {"we can. Who is", {"can."}},
        {"Room #12 or", {"#12"}},
        {"", {}},
    };
    // Tokens outside the phrases come back in line order. "who is it?" matches no phrase, as
    // written or with a capital, so its marked token "it?" is reported.
    for (const auto& c : cases)
        EXPECT_EQ(MarksOutsidePhrases(c.line, phrases), c.outside) << c.line;
}

// A phrase ends as a sentence ends: a drill line follows it with a capital,
// a digit, a mark or a phrase of the list as written (the first positions
// know no capitals), never with a word in small letters.
TEST(SyllabusCheck, NoSmallWordFollowsAPhrase)
{
    const std::set<std::string> phrases = {"yes, we can.", "Who is it?", "Room #12 or #14?"};
    const struct {
        const char* line;
        std::vector<std::string> found;
    } cases[] = {
        {"Who is it? milk port", {"it? milk"}},
        {"yes, we can. milk Who is it? port Room #12 or #14? lads", {"can. milk", "it? port", "#14? lads"}},
        {"milk port Who is it?", {}},
        {"Who is it? Milk port Who is it? 12 milk Who is it? $5 port", {}},
        {"Who is it? yes, we can. yes, we can.", {}},
        {"milk. would port", {}},
        {"Who is", {}},
    };
    // Each finding is the phrase's last token and the small word after it, such as "can. milk". A
    // capital, a digit, "$5" or a phrase as written may follow without a finding.
    for (const auto& c : cases)
        EXPECT_EQ(SmallWordsAfterPhrases(c.line, phrases), c.found) << c.line;
}

// Every learner's generated texts have something to type: a sound syllabus
// gives every game a text of enough pieces even for a learner with no key,
// while a word list of long words only leaves nothing that the rock slide and
// a games-hall game keep (their games drop every word over 12 letters).
TEST(SyllabusCheck, GeneratedTextsHaveSomethingToType)
{
    // Runs CheckGeneratedTexts alone with the same set reader; when figures is given, it also
    // fills in each game's figures.
    const auto check = [](const Syllabus& s, std::vector<GameTextFigure>* figures = nullptr) {
        return CheckGeneratedTexts(
            s.files, [&](int set, bool spanish, std::string& bytes) { return s.ReadSet(set, spanish, bytes); },
            figures);
    };
    std::vector<GameTextFigure> figures;
    Syllabus sound = MinimalSyllabus();
    EXPECT_EQ(check(sound, &figures), std::vector<std::string>{});
    ASSERT_EQ(figures.size(), 10u) << "three games on the keyboard, two on the pad, in each language";
    for (const GameTextFigure& figure : figures) {
        // Every game gets at least 10 pieces, and keyboard learners also get some words.
        EXPECT_GE(figure.pieces, 10) << figure.game << ", " << figure.learner;
        if (figure.learner.find("keyboard") != std::string::npos) {
            EXPECT_GT(figure.words, 0) << figure.game << ", " << figure.learner;
        }
    }

    Syllabus longWords = MinimalSyllabus();
    std::string words;
    // 4 × 4 × 3 = 48 words, each "fadsadsafa" and three more letters: 13 letters, over the 12 that
    // the rock slide and a games-hall game keep.
    for (char a : std::string("fdsa"))
        for (char b : std::string("fdsa"))
            for (char c : std::string("fds"))
                words += std::string("fadsadsafa") + a + b + c + " ";
    // Every word set, in both languages, becomes the long-word list.
    for (int n = 9074; n <= 9079; ++n)
        longWords.PutSet(n, words);
    const std::vector<std::string> faults = check(longWords);
    // Only the two games that drop long words fail, the games hall's first.
    ASSERT_EQ(faults.size(), 2u) << (faults.empty() ? std::string() : faults.front());
    EXPECT_NE(faults[0].find("a game of the games hall has nothing to type (\"?\")"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("the rock slide's text has nothing to type (\"?\")"), std::string::npos) << faults[1];
}

TEST(SyllabusCheck, EachRuleBrokenFindsItsMessage)
{
    // A fresh syllabus for each mutation, so no change carries into the next; the messages are
    // compared whole and in order.
    for (const Mutation& mutation : Mutations()) {
        Syllabus s = MinimalSyllabus();
        mutation.change(s);
        EXPECT_EQ(s.Check(), mutation.messages) << mutation.what;
    }
}

}  // namespace
