#include "screens/lesson/keyboard/key_proficiency_keyboard.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "screens/lesson/keyboard/key_rows.h"
#include "tutor/tutor_context.h"
#include "ui/style_lookup.h"
#include "ui/window_manager.h"

namespace {

constexpr int32_t kTenKeyTypingMode = 1;

// The blocks of the analysis record that the keyboard reads: their first
// counter and their length.
struct Block {
    int first;
    int count;
};
constexpr Block kLetterAccuracy = {84, 52};  // small letters, then capitals (ten-key: digits and ".")
constexpr Block kDigitAccuracy = {162, 10};
constexpr Block kMarkAccuracy = {172, 22};
constexpr Block kHandAccuracy = {194, 4};
constexpr Block kFingerAccuracy = {198, 18};
constexpr Block kRowAccuracy = {216, 10};
// Error counts by class x 26 + class index.
constexpr Block kWrongCase = {226, 104};
constexpr Block kSkipped = {538, 104};
constexpr Block kDoubled = {642, 104};
constexpr Block kTransposed = {746, 104};
constexpr Block kVertical = {954, 104};
constexpr Block kHorizontal = {1058, 104};
constexpr Block kPaired = {1162, 104};
static_assert(kPaired.first + kPaired.count <= CUserStats::kAnalysisRecordCount, "the last block ends in the record");
constexpr int kClassSize = 26;
constexpr int kHands = 2;
constexpr int kFingers = 9;
constexpr int kRows = 5;

// The error counts in the order they are weighed: a tie goes to the first.
struct ErrorKind {
    Block block;
    int32_t name;
    int32_t description;
};
constexpr ErrorKind kErrorKinds[] = {
    {kPaired, KKeyboardProp::kKindPaired, KKeyboardProp::kDescriptionPaired},
    {kTransposed, KKeyboardProp::kKindTransposition, KKeyboardProp::kDescriptionTransposition},
    {kWrongCase, KKeyboardProp::kKindWrongCase, KKeyboardProp::kDescriptionWrongCase},
    {kSkipped, KKeyboardProp::kKindSkipped, KKeyboardProp::kDescriptionSkipped},
    {kDoubled, KKeyboardProp::kKindDoubled, KKeyboardProp::kDescriptionDoubled},
    {kVertical, KKeyboardProp::kKindVertical, KKeyboardProp::kDescriptionVertical},
    {kHorizontal, KKeyboardProp::kKindHorizontal, KKeyboardProp::kDescriptionHorizontal},
};

// The labels of the name and description indices; null for an index that
// stands for "#".
constexpr const char* kKindLabels[KKeyboardProp::kKindIndexCount] = {
    "reports_keys_header", "IDS_PROG_ERR_MIRROR", "IDS_PROG_ERR_DOUB",    "IDS_PROG_ERR_DROP",   "IDS_PROG_ERR_FING",
    "IDS_PROG_ERR_HAND",   "IDS_PROG_ERR_NUMB",   "IDS_PROG_ERR_SYMB",    "IDS_PROG_ERR_OVERL",  "IDS_PROG_ERR_RECOV",
    "IDS_PROG_ERR_SHIFT",  "IDS_PROG_ERR_SUBST",  "IDS_PROG_ERR_TRANS",   "IDS_PROG_ERR_ROW",    "IDS_PROG_ERR_COL",
    "IDS_PROG_ERR_DATA",   "IDS_PROG_ERR_NONE",   "IDS_PROG_ESTR_MIRROR", "IDS_PROG_ESTR_DOUB",  "IDS_PROG_ESTR_DROP",
    "IDS_PROG_ESTR_FING",  "IDS_PROG_ESTR_HAND",  "IDS_PROG_ESTR_NUMB",   "IDS_PROG_ESTR_SYMB",  "IDS_PROG_ESTR_OVERL",
    "IDS_PROG_ESTR_RECOV", "IDS_PROG_ESTR_SHIFT", "IDS_PROG_ESTR_SUBST",  "IDS_PROG_ESTR_TRANS", "IDS_PROG_ESTR_ROW",
    "IDS_PROG_ESTR_COL",   "IDS_PROG_ESTR_DATA",  "IDS_PROG_ERR_ROW2",    "IDS_PROG_ESTR_ROW2",  "IDS_PROG_ESTR_NONE",
};

// The marks that have an accuracy of their own.
constexpr const char* kUnshiftedMarks = "-=][';/.,";
constexpr const char* kShiftedMarks = "!@#$%^&*()_+{}\":?><";

// The glows of the accuracy levels, weak to good, and the caps.
const TColorF kLevelColours[3] = {
    TColorF(0.5f, 0.0f, 0.0f, 0.5f),
    TColorF(0.0f, 0.0f, 0.5f, 0.5f),
    TColorF(0.0f, 0.5f, 0.0f, 0.5f),
};
const TColorF kNoGlow(0.0f, 0.0f, 0.0f, 0.0f);
const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The shifted characters in display order: a group joins when the set holds
// its marker.
struct ShiftedGroup {
    char marker;
    const char* group;
};
constexpr ShiftedGroup kShiftedOrder[] = {
    {'Y', "HJKLYUIOPNM"}, {'A', "ASDFGQWERTZXCVB"},
    {'?', "?\":!"},       {'@', "@#$"},
    {'%', "%^"},          {'*', "&*"},
    {'(', "()_"},         {'+', "+"},
    {'{', "{}"},          {'>', "<>"},
};

// Character classes of ASCII only: bytes from 128 are none of them.
bool IsLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsCapital(unsigned char c)
{
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
bool IsPunctuation(unsigned char c)
{
    return c > ' ' && c < 127 && !IsLetter(c) && !IsDigit(c);
}

// Whether a character is one of a set's; the zero byte is in none.
bool InSet(const char* set, unsigned char c)
{
    return c != 0 && c < 128 && std::strchr(set, c) != nullptr;
}

// The string table's text of a label; the missing marker without a table.
TSharedString LookUp(const char* label)
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    return table != nullptr ? table->GetString(label) : TSharedString(TStringTable::kMissing);
}

}  // namespace

// --- Problem groups ----------------------------------------------------------------

KeyProblemGroup::KeyProblemGroup(int32_t kind) : kind(kind)
{
}

void KeyProblemGroup::AddKey(char c, int32_t accuracy)
{
    const int64_t n = static_cast<int64_t>(keyChars.size());
    // A mean of 32-bit values stays one; the sum may not.
    average = static_cast<int32_t>((n * average + accuracy) / (n + 1));
    if (!keyList.IsEmpty())
        keyList += ',';
    keyList += c;
    keyChars.push_back(c);
}

bool CompareProblemGroups(const KeyProblemGroup& a, const KeyProblemGroup& b)
{
    if (a.keyChars.size() != b.keyChars.size())
        return a.keyChars.size() > b.keyChars.size();
    return a.average < b.average;
}

// --- The window ----------------------------------------------------------------------

KKeyboardProp::KKeyboardProp()
{
    LoadAnalysis();
}

KKeyboardProp::~KKeyboardProp() = default;

std::unique_ptr<TWindow> KKeyboardProp::Create()
{
    return std::make_unique<KKeyboardProp>();
}

TClassId KKeyboardProp::GetClassId()
{
    return reinterpret_cast<TClassId>(&KKeyboardProp::Create);
}

const char* KKeyboardProp::GetClassName() const
{
    return "KKeyboardProp";
}

bool KKeyboardProp::IsKindOf(TClassId id) const
{
    return id == GetClassId() || BKeyboardBase::IsKindOf(id);
}

void KKeyboardProp::PostInit(const TStyleLookup& style)
{
    BKeyboardBase::PostInit(style);
    ShowProficiency(style.GetBool("ShowCaps", false));
}

// --- The analysis --------------------------------------------------------------------

void KKeyboardProp::LoadAnalysis()
{
    // Without statistics every key reads "not enough data" on the document's
    // table, or the standard keyboard's without a document.
    document = GetTutorDocument();
    analysis.fill(0);
    keyTable = document != nullptr ? &document->GetHandTable() : &GetStyle1KeyTable();
    typingMode = document != nullptr ? document->GetMode() : 0;
    CUserStats* stats = document != nullptr ? document->GetStatistics() : nullptr;
    if (stats == nullptr)
        return;

    CUserStats::AnalysisRecord recent{};
    CUserStats::AnalysisRecord total{};
    stats->CopyRecentAnalysis(typingMode, recent.data());
    stats->CopyTotalAnalysis(typingMode, total.data());
    const int done = stats->GetDoneLessons(typingMode);
    const int exercises = stats->GetExerciseCount();
    // The last counter is not merged: it stays 0.
    CUserStats::MergeAverages(analysis.data(), total.data(), done, recent.data(), exercises,
                              CUserStats::kAnalysisRecordCount - 1);
}

int32_t KKeyboardProp::Counter(int first, int count, int index) const
{
    return index >= 0 && index < count ? analysis[static_cast<size_t>(first + index)] : 0;
}

int32_t KKeyboardProp::GetKeyAccuracy(char c) const
{
    const unsigned char byte = static_cast<unsigned char>(c);
    const int i = LookupKey(*keyTable, byte).classIndex;
    if (typingMode == kTenKeyTypingMode)
        return IsDigit(byte) || byte == '.' ? Counter(kLetterAccuracy.first, kLetterAccuracy.count, i) : 0;
    if (IsLetter(byte))
        return i >= 0 && i < kClassSize
                   ? Counter(kLetterAccuracy.first, kLetterAccuracy.count, (IsCapital(byte) ? kClassSize : 0) + i)
                   : 0;
    if (IsDigit(byte))
        return Counter(kDigitAccuracy.first, kDigitAccuracy.count, i);
    if (IsPunctuation(byte) && (InSet(kUnshiftedMarks, byte) || InSet(kShiftedMarks, byte)))
        return Counter(kMarkAccuracy.first, kMarkAccuracy.count, i);
    return -1;
}

void KKeyboardProp::GetKeyProblemKind(char c, int32_t& name, int32_t& description) const
{
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool tenKey = typingMode == kTenKeyTypingMode;
    const CKeyEntry& entry = LookupKey(*keyTable, byte);
    const int i = entry.classIndex;
    const int shift = IsCapital(byte) ? 1 : 0;
    int cls = 0;
    if (IsLetter(byte))
        cls = shift;
    else if (IsDigit(byte) && !tenKey)
        cls = 2;
    else if (IsPunctuation(byte))
        cls = 3;
    // A class index that is not one of the class's counts no errors.
    const int slot = i >= 0 && i < kClassSize ? cls * kClassSize + i : -1;

    name = kKindNone;
    description = kDescriptionNone;
    const int32_t accuracy = GetKeyAccuracy(c);
    if (accuracy <= 0) {
        name = kKindNoData;
        description = kDescriptionNoData;
    } else if (accuracy >= kGoodAccuracy) {
        return;
    }

    // The error count that stands out; a tie goes to the kind weighed first.
    int32_t best = 0;
    for (const ErrorKind& kind : kErrorKinds) {
        const int32_t count = Counter(kind.block.first, kind.block.count, slot);
        if (count > best) {
            best = count;
            name = kind.name;
            description = kind.description;
        }
    }
    if (best >= 1)
        return;

    // The weakest of the key's hand, finger and row below 50 %.
    int32_t limit = 50;
    const auto weaker = [&](int32_t value, int32_t kindName, int32_t kindDescription) {
        if (value > 0 && value < limit) {
            name = kindName;
            description = kindDescription;
            limit = value;
        }
    };
    weaker(Counter(kHandAccuracy.first, kHandAccuracy.count, shift * kHands + entry.Hand()), kKindHand,
           kDescriptionHand);
    const int finger = entry.Finger();
    weaker(finger < kFingers ? Counter(kFingerAccuracy.first, kFingerAccuracy.count, shift * kFingers + finger) : 0,
           kKindFinger, kDescriptionFinger);
    const int row = entry.RowSlot();
    weaker(row >= 0 && row < kRows ? Counter(kRowAccuracy.first, kRowAccuracy.count, shift * kRows + row) : 0, kKindRow,
           kDescriptionRow);

    // The key itself below what is left of the limit.
    if (tenKey || IsLetter(byte))
        weaker(i >= 0 && i < kClassSize ? Counter(kLetterAccuracy.first, kLetterAccuracy.count, shift * kClassSize + i)
                                        : 0,
               kKindSubstitution, kDescriptionSubstitution);
    else if (IsDigit(byte))
        weaker(Counter(kDigitAccuracy.first, kDigitAccuracy.count, i), kKindDigit, kDescriptionDigit);
    else if (IsPunctuation(byte))
        weaker(Counter(kMarkAccuracy.first, kMarkAccuracy.count, i), kKindMark, kDescriptionMark);

    if (name == kKindNone) {
        name = kKindSubstitution;
        description = kDescriptionSubstitution;
    }
}

TSharedString KKeyboardProp::GetErrorKindText(int32_t index)
{
    const char* label = index >= 0 && index < kKindIndexCount ? kKindLabels[index] : nullptr;
    return LookUp(label != nullptr ? label : kUnknownKindLabel);
}

void KKeyboardProp::GetKeyProblem(char c, TSharedString& name, TSharedString& description) const
{
    name = TSharedString();
    description = TSharedString();
    if (!IsInKeySet(c))
        return;
    int32_t nameIndex = kKindNone;
    int32_t descriptionIndex = kDescriptionNone;
    GetKeyProblemKind(c, nameIndex, descriptionIndex);
    name = GetErrorKindText(nameIndex);
    description = GetErrorKindText(descriptionIndex);
}

// --- Colouring -----------------------------------------------------------------------

char KKeyboardProp::KeyOf(char c) const
{
    // The keypad has keys of their own for "*" and "+", which the key rows
    // would take for the shifted "8" and "=".
    return mode == kModeNumeric ? c : ToUnshiftedChar(c);
}

void KKeyboardProp::ShowProficiency(bool shifted)
{
    TSharedString shown = ShownSet(shifted);
    for (int at = 0; at < shown.Length(); ++at) {
        const char c = shown.CharAt(at);
        if (!IsInKeySet(c))
            continue;
        SetKeyCap(KeyOf(c), shifted, kWhite);
        if (c != '|' && c != '\\')
            HighlightChar(KeyOf(c), kNoGlow);
    }

    // The ten-key pad's set is shown whatever the flag says; only a shifted
    // set is put in display order (it would keep no more than "*" and "+").
    if (shifted && typingMode != kTenKeyTypingMode)
        OrderShiftedKeys(shown);
    for (int at = 0; at < shown.Length(); ++at) {
        const char c = shown.CharAt(at);
        if (!IsInShownSet(c, shifted))
            continue;
        const int32_t accuracy = GetKeyAccuracy(c);
        const int level = accuracy >= kGoodAccuracy ? 2 : accuracy >= kFairAccuracy ? 1 : 0;
        int32_t name = kKindNone;
        int32_t description = kDescriptionNone;
        GetKeyProblemKind(c, name, description);
        if (name == kKindNoData)
            continue;
        SetKeyCap(KeyOf(c), shifted, kWhite);
        if (c != '|' && c != '\\')
            HighlightChar(KeyOf(c), kLevelColours[level]);
    }

    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

// --- Problem groups --------------------------------------------------------------------

void KKeyboardProp::BuildProblemGroups()
{
    for (const char* at = KeySet(); *at != 0; ++at) {
        const char c = *at;
        if (!IsInKeySet(c) || GetKeyAccuracy(c) >= kGoodAccuracy)
            continue;
        int32_t name = kKindNone;
        int32_t description = kDescriptionNone;
        GetKeyProblemKind(c, name, description);
        if (name == kKindNoData || name == kKindNone)
            continue;
        KeyProblemGroup*& group = groupMap[name];
        if (group == nullptr) {
            groups.push_back(std::make_unique<KeyProblemGroup>(name));
            group = groups.back().get();
        }
        group->AddKey(c, GetKeyAccuracy(c));
    }
    // Stable: the print and the report list equal groups in one order.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const std::unique_ptr<KeyProblemGroup>& a, const std::unique_ptr<KeyProblemGroup>& b) {
                         return CompareProblemGroups(*a, *b);
                     });
}

void KKeyboardProp::GetTopProblemKinds(KeyProblemGroup** first, KeyProblemGroup** second, KeyProblemGroup** third) const
{
    KeyProblemGroup** outputs[] = {first, second, third};
    for (size_t i = 0; i < std::size(outputs) && i < groups.size(); ++i) {
        if (outputs[i] != nullptr)
            *outputs[i] = groups[i].get();
    }
}

// --- Sets --------------------------------------------------------------------------------

const char* KKeyboardProp::KeySet() const
{
    static const std::string standard = std::string(kShiftedSet) + kUnshiftedSet;
    return typingMode == kTenKeyTypingMode ? kTenKeySet : standard.c_str();
}

const char* KKeyboardProp::ShownSet(bool shifted) const
{
    if (typingMode == kTenKeyTypingMode)
        return kTenKeySet;
    return shifted ? kShiftedSet : kUnshiftedSet;
}

bool KKeyboardProp::IsInKeySet(char c) const
{
    return InSet(KeySet(), static_cast<unsigned char>(c));
}

bool KKeyboardProp::IsInShownSet(char c, bool shifted) const
{
    return InSet(ShownSet(shifted), static_cast<unsigned char>(c));
}

void KKeyboardProp::OrderShiftedKeys(TSharedString& text)
{
    TSharedString ordered;
    for (const ShiftedGroup& row : kShiftedOrder) {
        if (text.FindChar(row.marker) >= 0)
            ordered += row.group;
    }
    text = ordered;
}
