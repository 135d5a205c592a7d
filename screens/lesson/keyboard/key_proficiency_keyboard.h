// KKeyboardProp: the key proficiency keyboard ("KeyboardProp"), the on-screen
// keyboard of the key report. Made, it reads the current user's per-key
// analysis of the current typing mode once (the recent and the total record
// of the statistics, merged) and answers from it:
// - each key's accuracy and its colour: red below 70 %, blue from 70 % to
//   84 %, green from 85 %; a key without enough data keeps no colour;
// - each key's dominant problem, an error kind given by a name index and a
//   description index whose texts are string-table labels;
// - problem groups: the weak keys (below 85 %) grouped by error kind, the
//   group with the most keys first.
//
// Window attribute: "ShowCaps" (the shifted view when the window is
// finished; default the unshifted one), besides the on-screen keyboard's.
//
// Characters are bytes with the ASCII classes; the zero byte and bytes from
// 128 belong to no set. The keys of the standard keyboard's sets are the 47
// unshifted and the 47 shifted characters of the key rows; on the ten-key pad
// "0123456789/*-+.". On the keypad layout a character's key is the key of the
// character itself; on the other layouts the key of its unshifted character.
//
// Without a document the analysis is all zero with the standard keyboard's
// table and typing mode; a document without statistics gives its own table
// and mode with an all-zero analysis. Either way every key then reads "not
// enough data". The problem groups need no window style: a keyboard made
// only for them is never finished or shown.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "tutor/key_tables.h"
#include "tutor/user_stats.h"

class CTutorDocument;

// One error kind with its weak keys.
struct KeyProblemGroup {
    explicit KeyProblemGroup(int32_t kind);

    // Adds a key at the end: the keys' mean accuracy (truncated toward zero)
    // takes it in.
    void AddKey(char c, int32_t accuracy);

    // The kind's name index.
    int32_t kind = 0;
    // The mean accuracy of the keys.
    int32_t average = 0;
    // The keys joined by ",", in order of addition.
    TSharedString keyList;
    std::vector<char> keyChars;
};

// Whether a sorts before b: more keys first; with as many keys, the lower
// mean accuracy first.
bool CompareProblemGroups(const KeyProblemGroup& a, const KeyProblemGroup& b);

class KKeyboardProp : public BKeyboardBase {
public:
    // Name and description indices of the error kinds.
    enum : int32_t {
        kKindHeader = 0,
        kKindPaired = 1,
        kKindDoubled = 2,
        kKindSkipped = 3,
        kKindFinger = 4,
        kKindHand = 5,
        kKindDigit = 6,
        kKindMark = 7,
        kKindOverlap = 8,
        kKindRecovery = 9,
        kKindWrongCase = 10,
        kKindSubstitution = 11,
        kKindTransposition = 12,
        kKindVertical = 13,
        kKindHorizontal = 14,
        kKindNoData = 15,
        kKindNone = 16,
        kDescriptionPaired = 17,
        kDescriptionDoubled = 18,
        kDescriptionSkipped = 19,
        kDescriptionFinger = 20,
        kDescriptionHand = 21,
        kDescriptionDigit = 22,
        kDescriptionMark = 23,
        kDescriptionOverlap = 24,
        kDescriptionRecovery = 25,
        kDescriptionWrongCase = 26,
        kDescriptionSubstitution = 27,
        kDescriptionTransposition = 28,
        kDescriptionVertical = 29,
        kDescriptionHorizontal = 30,
        kDescriptionNoData = 31,
        kKindRow = 32,
        kDescriptionRow = 33,
        kDescriptionNone = 34,
        kKindIndexCount = 35,
    };
    // Accuracy levels: from 85 a key is good (green), from 70 fair (blue),
    // below that weak (red).
    static constexpr int32_t kGoodAccuracy = 85;
    static constexpr int32_t kFairAccuracy = 70;
    // The label of an index outside the table.
    static constexpr const char* kUnknownKindLabel = "#";
    // The sets of keys.
    static constexpr const char* kTenKeySet = "0123456789/*-+.";
    static constexpr const char* kShiftedSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ<>?:\"{}|~!@#$%^&*()_+";
    static constexpr const char* kUnshiftedSet = "abcdefghijklmnopqrstuvwxyz[]\\;',./`1234567890-=";

    // Reads the analysis of the installed document.
    KKeyboardProp();
    ~KKeyboardProp() override;

    // The creator of the type "KeyboardProp" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    // --- TWindow operations ---
    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The keyboard's finishing step, then the view "ShowCaps" asks for.
    void PostInit(const TStyleLookup& style) override;

    // --- The analysis ---
    // Reads the installed document's analysis, key table and typing mode
    // (again).
    void LoadAnalysis();
    // A key's accuracy in percent; 0 (ten-key pad) or -1 (standard keyboard)
    // for a character without one.
    int32_t GetKeyAccuracy(char c) const;
    // A key's dominant problem as a name and a description index.
    void GetKeyProblemKind(char c, int32_t& name, int32_t& description) const;
    // The localised text of a name or description index; an index outside
    // the table gives the text of "#", and a missing label "#####".
    static TSharedString GetErrorKindText(int32_t index);
    // The texts of a key's dominant problem; both empty for a character
    // outside the key set.
    void GetKeyProblem(char c, TSharedString& name, TSharedString& description) const;

    // --- Colouring ---
    // Writes the caps of the shown set (white, black in report mode) and
    // gives every key of it the glow of its accuracy; keys without enough
    // data, "|" and "~" in the shifted view keep none, and "|" and the
    // backslash never glow.
    void ShowProficiency(bool shifted);

    // --- Problem groups ---
    // Adds every weak key of the key set with a problem to the group of its
    // kind, making groups as needed, then sorts the groups: more keys first,
    // then the lower mean accuracy; equal groups keep the order they were
    // made in. Groups built before stay and grow.
    void BuildProblemGroups();
    // The first three groups; an output is left as it is when there are
    // fewer groups (and skipped when null).
    void GetTopProblemKinds(KeyProblemGroup** first, KeyProblemGroup** second, KeyProblemGroup** third) const;
    const std::vector<std::unique_ptr<KeyProblemGroup>>& GetProblemGroups() const { return groups; }

    // --- Sets ---
    bool IsInKeySet(char c) const;
    bool IsInShownSet(char c, bool shifted) const;
    // Rewrites a set of shifted characters in display order: the capitals of
    // the right hand, those of the left hand, then the marks; "|" and "~"
    // are dropped.
    static void OrderShiftedKeys(TSharedString& text);

    // --- State ---
    CTutorDocument* GetDocument() const { return document; }
    const CUserStats::AnalysisRecord& GetAnalysis() const { return analysis; }
    const CKeyTable& GetKeyTable() const { return *keyTable; }
    int32_t GetTypingMode() const { return typingMode; }

private:
    // The characters of the key set, and of the shown set.
    const char* KeySet() const;
    const char* ShownSet(bool shifted) const;
    // The counter `index` of the block of `count` counters from `first`; 0
    // for an index outside the block.
    int32_t Counter(int first, int count, int index) const;
    // The code of the key that shows a character of the sets.
    char KeyOf(char c) const;

    CTutorDocument* document = nullptr;
    CUserStats::AnalysisRecord analysis{};
    const CKeyTable* keyTable = nullptr;
    int32_t typingMode = 0;
    std::map<int32_t, KeyProblemGroup*> groupMap;
    std::vector<std::unique_ptr<KeyProblemGroup>> groups;
};
