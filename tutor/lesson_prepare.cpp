// Lesson preparation: a lesson record made ready to type from a lesson
// request. The text is given, taken from the syllabus lesson definition or
// made by one of the text generators; it is then put into number-pad form
// for ten-key requests, its control codes are resolved and its dictation
// marks moved out; last the limits, goals, flags and settings are taken from
// the request and the user. Also the set-up of a game started from the
// games hall.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "framework/log.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/settings.h"
#include "tutor/special_keys.h"
#include "tutor/tutor_context.h"
#include "tutor/typing_mode.h"
#include "tutor/user_profile.h"

namespace {

// The control codes: the lead byte and the selectors this file resolves.
const char kLeadByte = static_cast<char>(GetSpecialKey(15));
const char kLineBreak = static_cast<char>(GetSpecialKey(20));
const char kSentenceEnd = static_cast<char>(GetSpecialKey(21));
const char kMarkOpen = static_cast<char>(GetSpecialKey(22));
const char kMarkClose = static_cast<char>(GetSpecialKey(23));
const char kCarriageReturn = static_cast<char>(GetSpecialKey(kSpecialKeyCarriageReturn));

// The request flags preparation reads or sets.
enum : int {
    kFlagStopOnError = CLessonRecord::kFlagStopOnError,
    kFlagPattern = 3,
    kFlagTranscription = CLessonRecord::kFlagTranscription,
    kFlagDictation = CLessonRecord::kFlagDictation,
    kFlagNumberPad = 18,
    kFlagTimed = CLessonRecord::kFlagTimed,
    kFlagGamesHall = 23,
    kFlagNoBackspace = 24,
};

// The bit of the content source word that keeps a kind-20 request from the
// known-key drill.
constexpr uint32_t kNoDrillBit = 0x2000;
constexpr int kDrillKind = 20;

// Where-from code of a lesson replayed from the list of past lessons.
constexpr int kFromPastLessons = 2;
// The marks' two digits name sounds 0 to 99.
constexpr int kMaxDictationMarks = 100;

// Games-hall lessons.
constexpr int kGamesHallSource = 31;
constexpr int kGamesHallMaxErrors = 255;
constexpr int kGamesHallAccuracy = 90;
constexpr int kMinimumGoalSpeed = 20;

std::string Bytes(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

TSharedString Shared(const std::string& bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

int32_t& Flag(CLessonSnapshot& request, int flag)
{
    return request.m_flags[static_cast<size_t>(flag)];
}

int32_t On(bool on)
{
    return on ? 1 : 0;
}

// Whether the request asks for a setting (any value but 0).
bool Requested(const CLessonSnapshot& request, int setting)
{
    return request.m_settings[static_cast<size_t>(setting)] != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Preparing a record

void CLessonRecord::Prepare(CLessonSnapshot& request, const TSharedString& text, const CUserProfile& profile,
                            const CSettings& settings)
{
    m_mode = settings.GetMode();
    m_singleSpace = settings.IsOneSpaceAfterSentence();
    m_userAge = profile.GetAge();
    m_userLevel = profile.GetLevel(m_mode);

    m_strContent = TSharedString();
    if (!text.IsEmpty())
        m_strContent = text;
    else
        GenerateText(request);

    if (Flag(request, kFlagNumberPad) != 0 && request.m_mode == kModeTenKey)
        m_strContent = MakeTenKeyForm(m_strContent);
    ApplyControlCodes(m_strContent);
    if (Flag(request, kFlagDictation) != 0) {
        ExtractDictationMarks();
        m_bFlags[kFlagDictation] = 1;
    }
    const auto& line = request.m_sourceLine;
    m_copyright = TSharedString(line.data(),
                                static_cast<int>(std::find(line.begin(), line.end(), '\0') - line.begin()));
    ApplyRequest(request, profile, settings);
}

void CLessonRecord::ApplyRequest(const CLessonSnapshot& request, const CUserProfile& profile, const CSettings& settings)
{
    m_nMaxTime = request.m_maxTime;
    m_nMaxErrors = request.m_maxErrors;
    m_nSpeedGoal = request.m_speedGoal;
    m_nAccuracyGoal = request.m_accuracyGoal;
    m_nLessonType = request.m_lessonType;
    if (m_nSpeedGoal == 0)
        m_nSpeedGoal = profile.GetGoalSpeed(m_mode);
    if (m_nAccuracyGoal == 0)
        m_nAccuracyGoal = profile.GetGoalAccuracy(m_mode);
    std::copy(request.m_flags.begin(), request.m_flags.end(), m_bFlags.begin());

    // Each setting from the user's bit and the request's, as the lesson
    // screen and the engine read them; 2 and 14 are left as they are.
    auto& s = m_bSettings;
    s[0] = On(settings.GetBit0() || Requested(request, 0));
    s[1] = On(settings.GetBit1() || Requested(request, 1));
    s[3] = On(settings.GetBit3() && Requested(request, 3));
    s[4] = On(settings.IsTimerShown() && Requested(request, 4));
    s[5] = On(settings.IsSpeedMeterShown());
    s[6] = On(settings.GetBit6() || Requested(request, 6));
    s[7] = On(settings.IsOneSpaceAfterSentence());
    s[8] = On(settings.IsKeyboardGuideShown());
    s[9] = On(settings.IsBackspaceDisabled() || Requested(request, 9));
    s[10] = On(settings.IsEndKeyRequired());
    s[11] = On(settings.GetBit11() && Requested(request, 11));
    s[12] = On(settings.GetBit12());
    s[13] = On(settings.GetBit13());
    s[kSettingNotKeptInHistory] = 0;
    m_bAdvancedQuiz = request.m_advancedQuiz != 0;
}

// ---------------------------------------------------------------------------
// The text of a request

namespace {

// The rule of a content source. Transcriptions and dictations set no flag
// here: the request or the record carries its own.
TextOutcome GenerateBySource(CLessonRecord& record, CLessonSnapshot& request, int source)
{
    if (source >= 9 && source <= 20)
        return record.GenerateTranscription(request, source - 8);
    if (source >= 21 && source <= 30)
        return record.GenerateDictation(request, source - 20);
    switch (source) {
    case 0:
        return record.GenerateShuffledWords(request, 9019);
    case 1:
        return record.GenerateClassicLiterature(request);
    case 2:
        return record.AppendRandomPassages(request, 9026);
    case 3:
        return record.GenerateShuffledWords(request, 9022);
    case 4:
        return record.AppendRandomPassages(request, 9024);
    case 5:
        return record.AppendRandomPassages(request, 9028);
    case 6:
        return record.AppendRandomPassages(request, 9020);
    case 7:
        return record.AppendRandomPassages(request, 9021);
    case 8: {
        // Digits as a ten-key user of this profile would get them: the keys
        // known and the level of the ten-key mode. The document keeps its
        // mode, and with it the progress record, the known keys and the
        // outcome of the lesson in progress.
        request.m_mode = kModeTenKey;
        CTutorDocument* document = GetTutorDocument();
        if (document == nullptr)
            return record.GenerateTenKeyText(request);
        CKnownKeys tenKeyKeys;
        tenKeyKeys.Setup(kModeTenKey, 3);
        return record.GenerateTenKeyText(request, tenKeyKeys, document->GetProfile().GetLevel(kModeTenKey));
    }
    case 31:
        return record.GenerateCommonWordsText(request);
    case 32:
        return record.GenerateShuffledWords(request, 9025);
    case 33:
        return record.GenerateSingleKnownLetters(request);
    case 34:
        return record.GenerateLetterGroups(request);
    case 35:
        return record.GenerateKnownKeyDrill(request);
    case 36:
        return record.GenerateTenKeyText(request);
    case 37:
        return record.GenerateShuffledWords(request, 9063);
    case 41:
        return record.GenerateSentences(request);
    case 42:
        return record.GenerateParagraphs(request);
    case 43:
        return record.GenerateBasicText(request);
    case 44:
        return record.GenerateProficiencyEvaluation(request);
    default:
        LogPrintf("CLessonRecord::GenerateText: content source %d has no text rule; the lesson has no text", source);
        return TextOutcome::kNothing;
    }
}

// The rule of a syllabus content kind: the source's own rule for the word
// lists, passages, classic literature, transcriptions (flag 5 set) and
// dictations (flag 6 set); in ten-key mode digits for every other kind;
// else sentences, paragraphs, basic and proficiency evaluation by their
// source's rule, and common words for the rest.
TextOutcome GenerateByKind(CLessonRecord& record, CLessonSnapshot& request, int kind)
{
    if (kind >= 9 && kind <= 20)
        Flag(request, kFlagTranscription) = 1;
    if (kind >= 21 && kind <= 30)
        Flag(request, kFlagDictation) = 1;
    if ((kind >= 0 && kind <= 5) || kind == 7 || (kind >= 9 && kind <= 30))
        return GenerateBySource(record, request, kind);
    if (request.m_mode == kModeTenKey)
        return record.GenerateTenKeyText(request);
    if (kind >= 41 && kind <= 44)
        return GenerateBySource(record, request, kind);
    return record.GenerateCommonWordsText(request);
}

}  // namespace

TextOutcome CLessonRecord::GenerateText(CLessonSnapshot& request)
{
    if (request.m_fromSyllabus != 0) {
        CTutorDocument* document = GetTutorDocument();
        if (document == nullptr) {
            LogPrintf("CLessonRecord::GenerateText: no user is logged in; the lesson has no text");
            return TextOutcome::kNothing;
        }
        CLessonInfo& info = document->GetProgress().GetLessonInfo();
        const bool fromCode = info.GetDefinition().contentFromCode;
        int kind = kOtherContentSource;
        const TSharedString text = info.GetContent(kind);
        if (fromCode)
            return GenerateByKind(*this, request, kind);
        if (text.IsEmpty()) {
            // Neither a code word nor a text: nothing to type rather than a
            // text the lesson never asked for.
            LogPrintf("CLessonRecord::GenerateText: syllabus lesson \"%s\" names neither a content code word nor a "
                      "text; the lesson has no text",
                      info.GetTitle().CStr());
            return TextOutcome::kNothing;
        }
        m_strContent += text;
        return TextOutcome::kReached;
    }

    if (request.m_mode == kModeTenKey)
        return GenerateTenKeyText(request);
    if (request.m_contentKind == kDrillKind && (request.m_contentSource & kNoDrillBit) == 0)
        return GenerateKnownKeyDrill(request);
    return GenerateBySource(*this, request, m_eCustLessonSource);
}

// ---------------------------------------------------------------------------
// Forms of the text

TSharedString CLessonRecord::MakeTenKeyForm(const TSharedString& text)
{
    if (text.IsEmpty())
        return text;
    std::string numbers;
    bool gap = false;
    for (char c : Bytes(text)) {
        if (c == ' ') {
            gap = !numbers.empty();
            continue;
        }
        if (gap)
            numbers += kCarriageReturn;
        gap = false;
        numbers += c;
    }
    if (numbers.empty())
        numbers.push_back('?');
    return Shared(numbers);
}

void CLessonRecord::ApplyControlCodes(TSharedString& text) const
{
    const std::string in = Bytes(text);
    const size_t n = in.size();
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const char c = in[i];
        if (c != kLeadByte) {
            out += c;
            continue;
        }
        if (i + 1 == n) {
            // A lead byte ends the text, and the spaces before it go.
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            break;
        }
        const char selector = in[i + 1];
        if (selector == kLineBreak) {
            out += kCarriageReturn;
            ++i;
        } else if (selector == kSentenceEnd) {
            // A line break right after the end of a sentence replaces it.
            if (i + 3 < n && in[i + 2] == kLeadByte && in[i + 3] == kLineBreak) {
                ++i;
                continue;
            }
            out += m_singleSpace ? " " : "  ";
            ++i;
        } else {
            out += c;
        }
    }
    text = Shared(out);
}

void CLessonRecord::ExtractDictationMarks()
{
    const CTutorDocument* document = GetTutorDocument();
    if (!m_dictFilenames.empty() && document != nullptr && document->GetWhereFromCode() == kFromPastLessons)
        return;

    const std::string in = Bytes(m_strContent);
    const size_t n = in.size();
    std::string marks(n, ' ');
    std::string kept;
    kept.reserve(n);
    m_dictFilenames.clear();
    int count = 0;
    for (size_t i = 0; i < n; ++i) {
        if (in[i] != kLeadByte || i + 1 >= n || in[i + 1] != kMarkOpen) {
            kept += in[i];
            continue;
        }
        // The name runs to the closing brace, or to the end of the text.
        const size_t start = i + 2;
        const size_t close = in.find(kMarkClose, start);
        const size_t end = close == std::string::npos ? n : close;
        if (close == std::string::npos)
            LogPrintf("CLessonRecord::ExtractDictationMarks: the mark at %d is not closed; its name runs to the end",
                      static_cast<int>(i));
        if (count < kMaxDictationMarks) {
            const size_t at = kept.size();
            if (marks.size() < at + 3)
                marks.resize(at + 3, ' ');
            marks[at] = 'd';
            marks[at + 1] = static_cast<char>('0' + count / 10);
            marks[at + 2] = static_cast<char>('0' + count % 10);
            m_dictFilenames.push_back(TSharedString(in.data() + start, static_cast<int>(end - start)));
        } else if (count == kMaxDictationMarks) {
            LogPrintf("CLessonRecord::ExtractDictationMarks: more than %d dictation marks; the later ones play no "
                      "sound",
                      kMaxDictationMarks);
        }
        ++count;
        i = close == std::string::npos ? n : close;
    }
    m_strSpecialCont = Shared(marks);
    m_strContent = Shared(kept);
}

// ---------------------------------------------------------------------------
// Games-hall lessons

void CLessonRecord::SetupGameHallLesson(int lessonType, CTutorDocument& document, int gameHallValue)
{
    m_bTimeFromLength = false;
    const int mode = document.GetMode();
    const CUserProfile& profile = document.GetProfile();
    const int goal = std::max(profile.GetGoalSpeed(mode), kMinimumGoalSpeed);
    const int level = profile.GetLevel(mode);
    int words = level == 2 ? 40 : 30;
    if (mode == kModeTenKey)
        words *= 3;

    std::array<int32_t, kFlagCount> flags{};
    flags[kFlagTimed] = 1;
    flags[kFlagGamesHall] = gameHallValue;
    int source = kGamesHallSource;
    TSharedString text;
    int timeLimit = 0;
    switch (lessonType) {
    case 4:
    case 14:
    case 17:
        flags[kFlagStopOnError] = 1;
        break;
    case 5:
    case 6:
    case 15:
        source = 0;
        m_bTimeFromLength = true;
        break;
    case 7:
        m_bTimeFromLength = true;
        break;
    case 8:
        flags[kFlagStopOnError] = 1;
        flags[kFlagNoBackspace] = 1;
        // The game is typed on the ten-key pad; the document keeps the
        // user's mode to go back to when the game is over.
        document.SetModeKeepingPrevious(kModeTenKey);
        break;
    case 9:
        flags[kFlagStopOnError] = 1;
        flags[kFlagPattern] = 1;
        flags[kFlagNoBackspace] = 1;
        source = 37;
        words -= 10;
        break;
    case 10:
        flags[kFlagStopOnError] = 1;
        flags[kFlagNoBackspace] = 1;
        break;
    case 12:
    case 13:
        flags[kFlagStopOnError] = 1;
        flags[kFlagNoBackspace] = 1;
        m_bTimeFromLength = true;
        words *= 2;
        break;
    case 16:
        flags[kFlagStopOnError] = 1;
        flags[kFlagNoBackspace] = 1;
        m_bTimeFromLength = true;
        timeLimit = 60;
        text = "**";
        break;
    case 19:
        flags[kFlagPattern] = 1;
        source = 37;
        words -= 10;
        break;
    default:
        break;
    }

    document.GetProgress().BuildLessonFromText(*this, lessonType, flags, source, text, words, timeLimit,
                                               kGamesHallMaxErrors, goal, kGamesHallAccuracy, kGamesHallSource);
    const int length = GetContentLength();
    if (m_bTimeFromLength && text.IsEmpty()) {
        const double perWord = m_mode == kModeTenKey ? 1.0 : 5.0;
        m_nMaxTime = static_cast<int32_t>(static_cast<double>(length) / perWord / goal * 2.0 * 60.0);
    }
    m_nMaxErrors = length / 2;
    document.GetProgress().SetCurrentLesson(*this, false);
}
