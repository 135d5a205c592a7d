/*
 * Reads the syllabus lesson definition file that is due and reshapes it for the user before a
 * lesson request is filled from it. The flow is GetCurrentLessonNumber choosing a file, Load
 * decoding it into m_definition, then LoadCurrentLesson adjusting game codes, texts, keys and
 * level on the document's records. The document comes from GetTutorDocument on each call, so every
 * method copes with its absence. Checkpoint positions and the review countdown persist in the
 * reader between loads.
 */
#include "tutor/lesson_info.h"

#include <cstring>
#include <string>

#include "framework/log.h"
#include "tutor/data_file.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/random_int.h"
#include "tutor/settings.h"
#include "tutor/tutor_context.h"
#include "tutor/tutor_random.h"
#include "tutor/typing_mode.h"
#include "tutor/user_profile.h"

namespace {

// A checkpoint mark is this byte followed by the selector; ExtractCheckpoints drops both bytes
// together.
constexpr char kLeadByte = 0x1F;
constexpr char kCheckpointSelector = '~';

// A message in English and in Spanish (Latin-1).
struct Message {
    const char* english;
    const char* spanish;
};

// Literals are split after a hex escape because an escape swallows every following hex digit, so
// "\xE1" "ctica" written as one literal would parse as \xE1c.
constexpr Message kExtraPracticeTitle = {"Extra Practice", "Pr\xE1"
                                                           "ctica adicional"};
constexpr Message kExtraPracticeMessage = {"You're doing very well so far! Here's another lesson to challenge you!",
                                           "\xA1Va muy bien! \xA1"
                                           "Aqu\xED tiene otra lecci\xF3n para ponerse a prueba!"};
constexpr Message kAnotherGameMessage = {"You're doing great so far! Let's try another game to challenge you!",
                                         "\xA1Lo est\xE1 haciendo muy bien! \xA1P\xF3ngase a prueba con otro juego!"};
constexpr Message kGameWhilePracticeMessage = {
    "How about a game while you do some extra practice with these keys?",
    "\xBFQu\xE9 le parece un juego para practicar un poco m\xE1s estas teclas?"};
constexpr Message kReviewPracticeMessage = {
    "More practice using the keys you learned! Place your fingers on the home row, and get ready to type. Good "
    "luck and have fun!",
    "\xA1M\xE1s pr\xE1"
    "ctica con las teclas que ya conoce! Coloque los dedos sobre la fila gu\xED"
    "a y prep\xE1rese "
    "para escribir. \xA1"
    "Buena suerte y que lo disfrute!"};
constexpr Message kReviewQuizMessage = {"It's time for another quiz! We're still shooting for perfect typing!",
                                        "\xA1"
                                        "Es hora de otro examen! \xA1La meta sigue siendo escribir sin un solo error!"};

// Chooses the profile's language; every other language gets the English text.
const char* Text(const Message& message, const CUserProfile& profile)
{
    return profile.IsSpanish() ? message.spanish : message.english;
}

// Falls back to the standard mode when there is no document.
int SettingsMode()
{
    CTutorDocument* document = GetTutorDocument();
    return document != nullptr ? document->GetSettings().GetMode() : kModeStandard;
}

// Zero-fills the whole buffer, then copies at most size - 1 bytes, so the last byte always stays
// zero; size must be at least 1.
void CopyText(char* out, size_t size, const char* text)
{
    std::memset(out, 0, size);
    std::strncpy(out, text, size - 1);
}

}  // namespace

// Checkpoints start at -1, so GetCheckpoint returns -1 until a placement text is extracted.
CLessonInfo::CLessonInfo()
{
    m_definition.title = " ";
    m_definition.description = " ";
    m_checkpoints.fill(-1);
}

bool CLessonInfo::Load(int n)
{
    // A Spanish learner reads the Spanish file; where there is none, the
    // other one, whose texts may give a line for each language.
    CTutorDocument* document = GetTutorDocument();
    const bool spanish = document != nullptr && document->GetProfile().IsSpanish();
    TSharedString name = LessonDefinitionFileName(n, spanish);
    std::string bytes;
    // A Spanish learner whose Spanish file fails gets one more try with the general file; any
    // other learner stops after this single read.
    if (!ReadDataFile(name, kMaxLessonDefinitionSize, bytes)) {
        name = LessonDefinitionFileName(n);
        if (!spanish || !ReadDataFile(name, kMaxLessonDefinitionSize, bytes))
            return false;
    }
    LessonDefinition definition;
    // m_definition is replaced only after a full decode, so a failed load leaves the previous
    // lesson in place.
    if (!DecodeLessonDefinition(bytes.data(), bytes.size(), definition)) {
        LogPrintf("CLessonInfo::Load: %s is cut short or broken", name.CStr());
        return false;
    }
    m_definition = LanguageDefinition(definition, spanish);
    return true;
}

int CLessonInfo::GetFirstLessonNumber(int position)
{
    return FirstLessonNumber(SettingsMode(), position);
}

int CLessonInfo::GetCurrentLessonNumber()
{
    CTutorDocument* document = GetTutorDocument();
    if (document == nullptr)
        return GetFirstLessonNumber(0);
    const int mode = document->GetSettings().GetMode();
    // Only level 2 counts down. From 4 the calls go 3, 2, 1, 0 with normal lessons, and the fifth
    // call finds 0, resets to 4 and returns a review lesson in first to first + kReviewCount - 1.
    if (document->GetProfile().GetLevel(mode) == 2) {
        if (m_reviewCountdown <= 0) {
            m_reviewCountdown = kReviewCountdown;
            const int first = ModeIndex(mode) == 1 ? kTenKeyReviewFirst : kStandardReviewFirst;
            TRandom random = NewTutorRandom();
            return RandomIntInRange(random, first, first + kReviewCount - 1);
        }
        --m_reviewCountdown;
    }
    CTutorProgress& progress = document->GetProgress();
    const int position = progress.GetSyllabusPos();
    return GetFirstLessonNumber(position) + progress.PickLessonItem();
}

bool CLessonInfo::LoadCurrentLesson()
{
    CTutorDocument* document = GetTutorDocument();
    if (document == nullptr) {
        LogPrintf("CLessonInfo::LoadCurrentLesson: no document");
        return false;
    }
    // Marked logged in before the load, so this holds even when the file cannot be read.
    document->SetLoggedIn(true);
    if (!Load(GetCurrentLessonNumber()))
        return false;
    // The lesson outcome is cleared only once a definition has loaded.
    document->SetLessonOutcome(0);

    CUserProfile& profile = document->GetProfile();
    CTutorProgress& progress = document->GetProgress();
    LessonDefinition& d = m_definition;
    // Diagnostic, advanced, introduction and drill lessons leave the new keys untouched.
    if (d.characters != "diagnostic" && d.characters != "advanced" && d.locationCode != "LL_INTRO" &&
        d.locationCode != "LL_DRILL") {
        progress.SetNewKeysFromLesson();
        progress.LearnLastNewKey();
    }
    // Shorter generated texts for the younger age groups.
    if (d.contentFromCode)
        d.textLength = AgeTextLength(d.textLength, profile.GetAge());
    // Frequency 1 and level 2 and above skip the rule. Whatever "GDW2" or "REM2" remains
    // afterwards, including after frequency 0, falls back to the plain game below.
    if (document->GetSettings().GetGamesFreq() != 1 && d.level < 2)
        ApplyGamesFrequency();
    if (d.gameCode == "GDW2")
        d.gameCode = "COW";
    else if (d.gameCode == "REM2")
        d.gameCode = "REM";
    if (d.characters == "diagnostic")
        ExtractCheckpoints();

    // While a syllabus position is held, the level stays as it is and only position 10 items 5 and
    // 6 get the review texts. Otherwise the level becomes the definition's 1 or 2, and any other
    // value gives 0.
    if (progress.GetHoldSyllPos() != 0) {
        if (d.position == 10 && d.item == 5)
            d.description = Text(kReviewPracticeMessage, profile);
        else if (d.position == 10 && d.item == 6)
            d.description = Text(kReviewQuizMessage, profile);
    } else {
        profile.SetLevel(document->GetSettings().GetMode(), d.level == 1 || d.level == 2 ? d.level : 0);
    }
    return true;
}

void CLessonInfo::ApplyGamesFrequency()
{
    CTutorDocument* document = GetTutorDocument();
    if (document == nullptr)
        return;
    const CUserProfile& profile = document->GetProfile();
    const int mode = document->GetSettings().GetMode();
    LessonDefinition& d = m_definition;
    switch (document->GetSettings().GetGamesFreq()) {
    case 0:
        if (d.gameCode == "GDW") {
            d.locationCode = "LL_LAPTOP";
            d.gameCode = "COW";
            d.title = Text(kExtraPracticeTitle, profile);
            d.description = Text(kExtraPracticeMessage, profile);
        }
        return;
    // The checks run one after the other, but "GDW2" becomes "GDW", so at most one of them
    // matches.
    case 2: {
        bool matched = false;
        if (d.gameCode == "GDW2") {
            d.gameCode = "GDW";
            d.description = Text(kAnotherGameMessage, profile);
            matched = true;
        }
        if (d.gameCode == "REM2") {
            d.gameCode = "REM";
            d.description = Text(kGameWhilePracticeMessage, profile);
            matched = true;
        }
        if (!matched)
            return;
        // Ten-key mode ignores the game code. "REM" picks by position, and the rest pick at
        // random: an odd draw from 0 to 99 gives "LL_RACE", an even one "LL_SUB".
        if (ModeIndex(mode) == 1) {
            d.locationCode = d.level == 0 ? "LL_RACE" : "LL_GROC";
        } else if (d.gameCode == "REM") {
            d.locationCode = d.position >= 13 ? "LL_SUB" : "LL_FLY";
        } else {
            TRandom random = NewTutorRandom();
            d.locationCode = RandomIntInRange(random, 0, 99) % 2 != 0 ? "LL_RACE" : "LL_SUB";
        }
        return;
    }
    default:
        return;
    }
}

// For "ab" mark "cd" mark "e", kept ends as "abcde" and the checkpoints are 2 and 4. A lead byte
// that is last or is followed by any other byte stays in the text.
void CLessonInfo::ExtractCheckpoints()
{
    m_checkpoints.fill(-1);
    const char* text = m_definition.content.CStr();
    const int length = m_definition.content.Length();
    std::string kept;
    kept.reserve(static_cast<size_t>(length));
    int found = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] == kLeadByte && i + 1 < length && text[i + 1] == kCheckpointSelector) {
            // Where the mark will be once the marks before it are gone.
            if (found < kMaxCheckpoints)
                m_checkpoints[static_cast<size_t>(found)] = static_cast<int32_t>(kept.size());
            ++found;
            ++i;
            continue;
        }
        kept += text[i];
    }
    if (found > kMaxCheckpoints)
        LogPrintf("CLessonInfo: the placement text has %d checkpoints; the first %d are kept", found, kMaxCheckpoints);
    m_definition.content = TSharedString(kept.data(), static_cast<int>(kept.size()));
}

int CLessonInfo::GetCheckpoint() const
{
    // An index that has run past the list, or is negative, gives -1 rather than reading outside
    // the array.
    if (m_checkpointIndex < 0 || m_checkpointIndex >= kCheckpointCount)
        return -1;
    return m_checkpoints[static_cast<size_t>(m_checkpointIndex)];
}

int CLessonInfo::GetEvalLesson(int mode) const
{
    // ModeIndex must give 0 or 1 to stay inside the two slots.
    return m_nEvalLesson[static_cast<size_t>(ModeIndex(mode))];
}

void CLessonInfo::SetEvalLesson(int mode, int value)
{
    m_nEvalLesson[static_cast<size_t>(ModeIndex(mode))] = value;
}

TSharedString CLessonInfo::GetContent(int& contentSource)
{
    // GetContentSource erases a matched code word before the content is returned, so a code-word
    // lesson yields an empty text here.
    if (m_definition.contentFromCode)
        contentSource = GetContentSource();
    return m_definition.content;
}

int CLessonInfo::GetContentSource()
{
    const ContentCodeWord* word = FindContentCodeWord(m_definition.content);
    // An unknown word keeps the content and reports the other-content source.
    if (word == nullptr)
        return kOtherContentSource;
    m_definition.content = TSharedString();
    // A one-source word returns that source without drawing a random number.
    if (word->firstSource == word->lastSource)
        return word->firstSource;
    TRandom random = NewTutorRandom();
    return RandomIntInRange(random, word->firstSource, word->lastSource);
}

int16_t CLessonInfo::GetLessonType() const
{
    CTutorDocument* document = GetTutorDocument();
    // A fresh start is type 3 whatever the location code says.
    if (document != nullptr && document->GetProfile().IsFreshStart())
        return 3;
    const int type = LocationCodeType(m_definition.locationCode);
    return static_cast<int16_t>(type >= 0 ? type : 3);
}

void CLessonInfo::FillRequest(CLessonSnapshot& request)
{
    // The load result is not checked; the fields below come from whatever definition the reader
    // holds afterwards.
    LoadCurrentLesson();
    CopyText(request.m_title.data(), request.m_title.size(), "Lesson Title");
    request.m_lessonType = GetLessonType();
    request.m_maxTime = 2048;
    request.m_unusedLimit = 2048;
    request.m_maxErrors = 231;
    request.m_textLength = static_cast<int16_t>(m_definition.textLength);
    request.m_unusedCounts = {};
    request.m_speedGoal = 0;
    request.m_accuracyGoal = 0;
    // Settings 2, 11, 14 and 15 keep the caller's values; 6 and 8 are set to 1 and the listed ones
    // to 0.
    for (int setting : {0, 1, 3, 4, 5, 7, 9, 10, 12, 13})
        request.m_settings[static_cast<size_t>(setting)] = 0;
    request.m_settings[6] = 1;
    request.m_settings[8] = 1;
    for (int flag = 0; flag < CLessonSnapshot::kFlagCount; ++flag) {
        // Flags 8, 23 and 24 keep the caller's values; every other flag is reset before flag 14,
        // and flag 0 for types 4 and 14, are set.
        if (flag != 8 && flag != 23 && flag != 24)
            request.m_flags[static_cast<size_t>(flag)] = 0;
    }
    request.m_flags[14] = 1;
    if (request.m_lessonType == 4 || request.m_lessonType == 14)
        request.m_flags[0] = 1;
    request.m_fromSyllabus = 1;
    request.m_keyGroup = {};
    request.m_unusedValues = {};
    request.m_newKey = 0;
    request.m_contentKind = 0;
    request.m_contentSource = 0x1026;
    // Set only when the lesson uses problem keys and carries a positive syllabus lesson number.
    request.m_advancedQuiz = m_definition.problemKeys && m_definition.syllabusLessonNumber > 0 ? 1 : 0;
}

std::unique_ptr<CLessonInfo> CLessonInfo::CreateForLesson(int position)
{
    auto info = std::make_unique<CLessonInfo>();
    // The load result is ignored, so a failed load leaves the constructor's defaults, including
    // the one-space title.
    info->Load(GetFirstLessonNumber(position));
    return info;
}
