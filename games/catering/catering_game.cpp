/*
 * Runs the catering game from a bank of words. The constructor loads the four effect sounds,
 * builds the clock and menu labels, splits the bank and builds a tray list of ten: five dealt
 * trays at random free places (A, index c) and five hidden trays with no word (B, index 5 + c).
 * OnLetter drives play: a word's first letter picks a visible tray, hands the partner index a new
 * tray at a new place, counts the pick for its colour and may close a course; later letters must
 * follow the current word in order. CompleteWord frees the tray's place and, once the served count
 * reaches kMealWords, ServeMeal shows the dishes recorded per course. The clock in Update, or too
 * many wrong letters, calls SetLost instead, and Update marks the game done after the end wait.
 */
#include "games/catering/catering_game.h"

#include <string>
#include <utility>

#include "framework/log.h"
#include "framework/platform.h"
#include "games/catering/catering_pieces.h"
#include "games/framework/game_text.h"
#include "games/framework/game_window.h"
#include "games/framework/word_bank_game.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "render/texture.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

// Sound group passed to TSound::Get for all four effects.
constexpr int kEffectGroup = 1000;
const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Colour indexes; they index kPictures, the rows of kDishes and the counts arrays.
constexpr int kPurple = 0;
constexpr int kGold = 1;
constexpr int kGreen = 2;
constexpr int kAqua = 3;
constexpr int kPink = 4;

// The menu, top to bottom: its colour tag, its label, its colour and its
// rows.
struct TCourseRow {
    const char* tag;
    const char* label;
    int colour;
    int top;
    int bottom;
};
// The menu's order differs from the colour order, so each row's colour field ties it to the colour
// SetCourseLabels underlines; top and bottom are the label box's y bounds.
const TCourseRow kMenu[KCateringGame::kCourses] = {
    {"<font color='ffff49'>", "games_catering_drinks", kGold, 115, 140},
    {"<font color='cf00ff'>", "games_catering_horsdovres", kPurple, 160, 185},
    {"<font color='43eb16'>", "games_catering_salade", kGreen, 205, 230},
    {"<font color = 'ff0000'>", "games_catering_entree", kPink, 250, 275},
    {"<font color = '00ffff'>", "games_catering_dessert", kAqua, 295, 320},
};

// The dishes of each colour's course, by course number; a course past the
// last dish takes the first.
const char* const kDishes[KCateringGame::kColours][KCateringGame::kCourses] = {
    {"games/catering/tomatoes", "games/catering/shrimp", "games/catering/mushrooms", "games/catering/cheese", nullptr},
    {"games/catering/soda", "games/catering/smoothie", "games/catering/rootbeer", "games/catering/drink",
     "games/catering/martini"},
    {"games/catering/saladtom", "games/catering/saladmush", "games/catering/saladshri", "games/catering/saladegg",
     nullptr},
    {"games/catering/grapes", "games/catering/cheesecake", "games/catering/sundae", "games/catering/cake", nullptr},
    {"games/catering/pizza", "games/catering/salmon", "games/catering/sandwich", "games/catering/ham", nullptr},
};

// Base spot of each course's dish, shifted for some colours by DishSpot.
const TVec2 kDishBase[KCateringGame::kCourses] = {
    TVec2(600.0f, 600.0f), TVec2(400.0f, 600.0f), TVec2(650.0f, 550.0f), TVec2(350.0f, 550.0f), TVec2(500.0f, 500.0f),
};

const char* const kIncorrectSound = "games/catering/sfx/Incorrect letter.ogg";
const char* const kCourseSound = "games/catering/sfx/course complete.ogg";
const char* const kWordSound = "games/catering/sfx/word complete.ogg";
const char* const kMealSound = "games/catering/sfx/meal complete.ogg";

// Without a platform every draw is 0, so the modulo draws in SplitWords and NextWord pick index 0.
uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr ? platform->Random() : 0;
}

// The first letter of a word; 0 for an empty word, which starts with none.
char FirstLetter(const TSharedString& word)
{
    return word.Length() > 0 ? word.CharAt(0) : 0;
}

TSharedString TimeText(float seconds)
{
    int s = static_cast<int>(seconds);
    // A step past the end shows the end, never a negative time.
    if (s < 0)
        s = 0;
    // Seconds are truncated: 75.9 gives 75, shown "1:15"; 0.5 gives "0:00".
    return TSharedString::Format("%i:%02d", s / 60, s % 60);
}

}  // namespace

const char* const KCateringGame::kPictures[kColours] = {"games/catering/purple", "games/catering/gold",
                                                        "games/catering/green", "games/catering/aqua",
                                                        "games/catering/pink"};

// Two columns (x 180 and 530) of four rows; only the first seven are handed out, the eighth is
// TakeFreeSlot's fallback.
const TVec2 KCateringGame::kPlaceSpots[kPlaces] = {
    TVec2(180.0f, 350.0f), TVec2(530.0f, 350.0f), TVec2(180.0f, 460.0f), TVec2(530.0f, 460.0f),
    TVec2(180.0f, 570.0f), TVec2(530.0f, 570.0f), TVec2(180.0f, 680.0f), TVec2(530.0f, 680.0f),
};

KCateringGame::KCateringGame(BWordBankGame* host, const TSharedString& text, int32_t) : m_host(host)
{
    // A sound may fail to load and stay null; Play skips it.
    m_incorrectSound = TSound::Get(kIncorrectSound, true, kEffectGroup);
    m_courseSound = TSound::Get(kCourseSound, true, kEffectGroup);
    m_wordSound = TSound::Get(kWordSound, true, kEffectGroup);
    m_mealSound = TSound::Get(kMealSound, true, kEffectGroup);

    // Both texts start equal, so Update only resets the label when the shown text changes.
    m_timeLeft = kPlayTime;
    m_timeText = TimeText(kPlayTime);
    m_shownTimeText = m_timeText;
    m_timeLabel = (new KBillboard(this, m_timeText, 30, kWhite, 0, 0, 154, 53, false, false))->GetSharedThis();
    m_timeLabel->SetText(m_timeText);
    m_timeLabel->SetPosition(kTimeX, kTimeY, 0);
    AddObject(m_timeLabel);

    for (int i = 0; i < kCourses; ++i) {
        const TCourseRow& row = kMenu[i];
        const TSharedString label = TSharedString(row.tag) + LocalizedText(row.label) + "</font>";
        m_courseLabels[static_cast<size_t>(i)] =
            (new KBillboard(this, label, 25, kWhite, 757, row.top, 995, row.bottom, false, true))->GetSharedThis();
        AddObject(m_courseLabels[static_cast<size_t>(i)]);
    }

    m_words = SplitWords(text);
    m_wordsServed = 0;
    m_lettersTyped = 0;

    // The cover stays out of the object list and is drawn by Draw itself; the mess is in the list
    // but hidden until SetLost.
    m_cover = KCover::Create(this, "games/catering/cover");
    m_cover->SetPosition(465.0f, 485.0f, 0);
    m_mess = KCover::Create(this, "games/catering/mess");
    AddObject(m_mess);
    m_mess->SetPosition(460.0f, 500.0f, 0);
    m_mess->m_visible = false;
    // Every dish texture is fetched now; one that fails to load is left out.
    for (int colour = 0; colour < kColours; ++colour) {
        for (int course = 0; course < kCourses; ++course) {
            if (std::shared_ptr<TTexture> picture = TTexture::Get(DishPicture(colour, course), 0))
                m_dishPictures.push_back(std::move(picture));
        }
    }

    m_taken.fill(false);

    // After this loop the served count is 5, equal to kFirstWords, which AdvanceCourse subtracts.
    for (int c = 0; c < kColours; ++c) {
        // The first tray takes the first word without dealing it.
        const TSharedString word = c == 0 ? m_words[static_cast<size_t>(m_wordsServed)] : NextWord();
        std::shared_ptr<KTray> tray = KTray::Create(this, word, kPictures[c]);
        AddObject(tray);
        m_trays.push_back(tray);
        const TVec2 spot = TakeFreeSlot();
        tray->SetPosition(spot.x, spot.y, 0);
        ++m_wordsServed;
    }
    // The spares fill indexes 5 to 9; their empty words give first letter 0, so OnLetter never
    // picks them and NextWord never clashes with them.
    std::vector<std::shared_ptr<KTray>> spares;
    for (int c = 0; c < kColours; ++c) {
        std::shared_ptr<KTray> tray = KTray::Create(this, TSharedString(), kPictures[c]);
        AddObject(tray);
        tray->m_visible = false;
        spares.push_back(tray);
    }
    m_trays.insert(m_trays.end(), spares.begin(), spares.end());

    m_courseCounts.fill(0);
    for (auto& record : m_courseRecords)
        record.fill(0);
}

KCateringGame::~KCateringGame() = default;

// --- The words ---------------------------------------------------------------------

std::vector<TSharedString> KCateringGame::SplitWords(const TSharedString& text)
{
    // The first piece is the text before the first blank; the loop cuts each later piece at the
    // next blank. Example: "a cat" gives "a" and "cat"; a trailing blank adds no piece.
    std::vector<TSharedString> pieces;
    const int length = text.Length();
    const int first = text.Find(" ", 0, 1);
    if (first < 0) {
        pieces.push_back(text);
    } else {
        pieces.push_back(text.Substring(0, first));
        for (int start = first + 1; start < length;) {
            const int next = start + 1 < length ? text.Find(" ", 0, start + 1) : -1;
            if (next < 0) {
                pieces.push_back(text.Substring(start));
                break;
            }
            pieces.push_back(text.Substring(start, next - start));
            start = next + 1;
        }
    }
    // A double blank (after a full stop) would start the next piece with a
    // blank: a word no letter could pick. Pieces lose their leading blanks
    // and empty ones go.
    std::vector<TSharedString> words;
    for (const TSharedString& piece : pieces) {
        const int letter = piece.FindFirstNotOf(" ");
        if (letter < piece.Length())
            words.push_back(letter == 0 ? piece : piece.Substring(letter));
    }
    if (words.empty())
        words.push_back("?");
    // Copies of the first ten words, or of all when there are fewer.
    const size_t drawn = words.size() < 10 ? words.size() : 10;
    while (words.size() < static_cast<size_t>(kMinWords))
        words.push_back(words[Random() % drawn]);
    return words;
}

TSharedString KCateringGame::NextWord()
{
    // The scan runs from the served count, wrapping to 0, and checks every tray in the list,
    // hidden ones included.
    const int count = static_cast<int>(m_words.size());
    int i = m_wordsServed;
    for (;;) {
        if (i >= count - 1)
            i = 0;
        const TSharedString& word = m_words[static_cast<size_t>(i)];
        bool found = false;
        for (const std::shared_ptr<KTray>& tray : m_trays) {
            const char letter = FirstLetter(tray->GetWord());
            if (letter != 0 && letter == FirstLetter(word))
                found = true;
        }
        for (const TSharedString& dealt : m_dealtWords) {
            if (dealt == word)
                found = true;
        }
        if (!found) {
            m_dealtWords.push_back(word);
            return word;
        }
        // When the scan reaches the end without a match, a random word is returned even if its
        // letter clashes or it was dealt before.
        ++i;
        if (i >= count - 1)
            return m_words[Random() % static_cast<uint32_t>(count)];
    }
}

TVec2 KCateringGame::TakeFreeSlot()
{
    // The random loop below only ends if some place among 0 to 6 is free, so that is checked
    // first.
    bool anyFree = false;
    for (int place = 0; place < kUsedPlaces; ++place)
        anyFree = anyFree || !m_taken[static_cast<size_t>(place)];
    if (!anyFree) {
        // Never more than six trays stand at once; should that change, the
        // tray takes the spare place rather than wait for a free one.
        LogPrintf("catering: no free place for a tray");
        return kPlaceSpots[kPlaces - 1];
    }
    for (;;) {
        const uint32_t place = Random() % kUsedPlaces;
        if (!m_taken[place]) {
            m_taken[place] = true;
            return kPlaceSpots[place];
        }
    }
}

void KCateringGame::FreeSlot(const TVec2& position)
{
    // Exact compare: it frees a place only when the position equals a spot exactly, as when the
    // tray still stands where TakeFreeSlot put it.
    for (int place = 0; place < kPlaces; ++place) {
        const TVec2& spot = kPlaceSpots[place];
        if (spot.x == position.x && spot.y == position.y) {
            m_taken[static_cast<size_t>(place)] = false;
            return;
        }
    }
}

// --- The letters -------------------------------------------------------------------

void KCateringGame::OnLetter(const TSharedString& letter)
{
    // The first letter starts the clock even after an end; Update measures its first step from
    // here.
    if (!m_started) {
        m_started = true;
        m_lastUpdate = GetElapsedTime();
    }
    if (m_won || m_lost)
        return;
    const char typed = FirstLetter(letter);
    // A count of 0 means no word is in progress, so this letter picks a tray.
    if (m_lettersTyped == 0) {
        // A and B of each colour in turn.
        for (int k = 0; k < 2 * kColours; ++k) {
            const int colour = k / 2;
            const size_t index = static_cast<size_t>(colour + (k % 2) * kColours);
            const std::shared_ptr<KTray> tray = m_trays[index];
            if (!tray->m_visible || FirstLetter(tray->GetWord()) == 0 || FirstLetter(tray->GetWord()) != typed)
                continue;
            m_currentTray = tray;
            if (m_host != nullptr)
                m_host->SetWordBankText(tray->GetWord());
            tray->OnCorrect(letter);
            m_lettersTyped = 1;
            // The other tray of the colour gets a new word at a new place;
            // the old one stays in the object list, hidden.
            const size_t partner = static_cast<size_t>(colour + (1 - k % 2) * kColours);
            const TSharedString word = NextWord();
            std::shared_ptr<KTray> dealt = KTray::Create(this, word, kPictures[colour]);
            m_trays[partner] = dealt;
            AddObject(dealt);
            const TVec2 spot = TakeFreeSlot();
            dealt->SetPosition(spot.x, spot.y, 0);
            // The served count counts deals, not finished words; AdvanceCourse reads it after this
            // increment, so the pick is already in the colour's count.
            ++m_wordsServed;
            ++m_courseCounts[static_cast<size_t>(colour)];
            AdvanceCourse();
            // A one-letter word is complete at once.
            if (m_lettersTyped >= m_currentTray->GetWord().Length())
                CompleteWord();
            return;
        }
        OnWrongKey(letter);
        Play(m_incorrectSound);
        return;
    }
    const TSharedString& word = m_currentTray->GetWord();
    // Later letters are checked against the current word at the typed count.
    if (m_lettersTyped < word.Length() && typed == word.CharAt(m_lettersTyped)) {
        m_currentTray->OnCorrect(letter);
        ++m_lettersTyped;
        if (m_lettersTyped >= word.Length())
            CompleteWord();
        return;
    }
    OnWrongKey(letter);
    Play(m_incorrectSound);
}

void KCateringGame::CompleteWord()
{
    Play(m_wordSound);
    m_lettersTyped = 0;
    // The place is freed before the tray hides; the meal check uses the served count.
    FreeSlot(m_currentTray->GetPosition());
    m_currentTray->m_visible = false;
    if (m_wordsServed >= kMealWords) {
        Play(m_mealSound);
        ServeMeal();
    }
}

void KCateringGame::OnCorrectKey(const TSharedString& typed)
{
    KGame::OnCorrectKey(typed);
}

void KCateringGame::OnWrongKey(const TSharedString& typed)
{
    // The base class still gets the key after a loss.
    ++m_wrongLetters;
    if (m_wrongLetters > kMaxWrongLetters)
        SetLost();
    KGame::OnWrongKey(typed);
}

// --- The courses -------------------------------------------------------------------

int KCateringGame::CourseColour(const std::array<int, kColours>& counts)
{
    // Example: {0,1,2,0,0} gives green (2); {1,0,1,0,1} gives purple, the first picked at all.
    for (int c = 0; c < kColours; ++c) {
        if (counts[static_cast<size_t>(c)] >= 2)
            return c;
    }
    for (int c = 0; c < kColours; ++c) {
        if (counts[static_cast<size_t>(c)] >= 1)
            return c;
    }
    return -1;
}

void KCateringGame::SetCourseLabels(int colour)
{
    for (int i = 0; i < kCourses; ++i) {
        const TCourseRow& row = kMenu[i];
        TSharedString text = TSharedString(row.tag) + LocalizedText(row.label) + "</font>";
        if (row.colour == colour)
            text = TSharedString("<u>") + text + "</u>";
        m_courseLabels[static_cast<size_t>(i)]->SetText(text);
    }
}

void KCateringGame::AdvanceCourse()
{
    // Courses close at picks 3, 6, 9, 12 and 15 past the first five words: served 8 closes course
    // 0, served 20 course 4; later deals close nothing.
    const int picked = m_wordsServed - kFirstWords;
    if (picked <= 0 || picked % kWordsPerCourse != 0 || picked > kWordsPerCourse * kCourses)
        return;
    const int course = picked / kWordsPerCourse - 1;
    // MarkCourse reads the counts, so it must run before they are recorded and cleared.
    MarkCourse();
    m_courseRecords[static_cast<size_t>(course)] = m_courseCounts;
    m_courseCounts.fill(0);
    Play(m_courseSound);
}

void KCateringGame::MarkCourse()
{
    SetCourseLabels(CourseColour(m_courseCounts));
}

const char* KCateringGame::DishPicture(int colour, int course)
{
    if (colour < 0 || colour >= kColours || course < 0 || course >= kCourses)
        return nullptr;
    const char* dish = kDishes[colour][course];
    // An empty entry takes the colour's first dish: purple course 4 gives
    // "games/catering/tomatoes".
    return dish != nullptr ? dish : kDishes[colour][0];
}

TVec2 KCateringGame::DishSpot(int colour, int course)
{
    // Example: purple course 1 starts at (400, 600) and ends at (410, 550); every gold dish sits
    // 50 higher.
    TVec2 spot = kDishBase[course < 0 || course >= kCourses ? 0 : course];
    if (colour == kGold) {
        spot.y -= 50.0f;
    } else if (course == 1 && colour == kPurple) {
        spot.x += 10.0f;
        spot.y -= 50.0f;
    } else if (course == 2 && colour == kAqua) {
        spot.y -= 100.0f;
    } else if (course == 3 && colour == kAqua) {
        spot.x -= 20.0f;
        spot.y -= 10.0f;
    }
    return spot;
}

void KCateringGame::ServeMeal()
{
    for (const std::shared_ptr<KTray>& tray : m_trays)
        tray->m_visible = false;
    m_cover->m_visible = false;
    for (int course = 0; course < kCourses; ++course) {
        int colour = CourseColour(m_courseRecords[static_cast<size_t>(course)]);
        if (colour < 0)
            colour = kPurple;  // every course has three picks: never reached
        std::shared_ptr<KCover> dish = KCover::Create(this, DishPicture(colour, course));
        const TVec2 spot = DishSpot(colour, course);
        dish->SetPosition(spot.x, spot.y, 0);
        AddObject(dish);
        m_dishes.push_back(dish);
    }
    // With the won flag set, OnLetter ignores further letters and Update counts the end wait.
    m_won = true;
}

void KCateringGame::SetLost()
{
    for (const std::shared_ptr<KTray>& tray : m_trays)
        tray->m_visible = false;
    m_cover->m_visible = false;
    // Lost hides every tray and the cover and shows the mess; letters are ignored from now on.
    m_mess->m_visible = true;
    m_lost = true;
}

// --- Time and drawing --------------------------------------------------------------

void KCateringGame::Update(int32_t gameTime)
{
    // Before the first letter neither the clock nor the objects advance.
    if (!m_started)
        return;
    // Unsigned subtraction keeps the step right across a wrap of game time; 1000 to 1250 gives
    // 0.25 s.
    const float dt = static_cast<float>(static_cast<uint32_t>(gameTime) - static_cast<uint32_t>(m_lastUpdate)) /
                     1000.0f;
    m_lastUpdate = gameTime;
    if (m_won || m_lost) {
        m_endWait += dt;
        if (m_endWait >= kEndWait)
            m_done = true;
    } else {
        m_timeLeft -= dt;
        m_timeText = TimeText(m_timeLeft);
        // The label is reset only when the shown text changes, about once a second.
        if (!(m_timeText == m_shownTimeText)) {
            m_shownTimeText = m_timeText;
            m_timeLabel->SetText(m_shownTimeText);
            m_timeLabel->SetPosition(kTimeX, kTimeY, 0);
        }
        if (m_timeLeft <= 0.0f)
            SetLost();
    }
    KGame::Update(gameTime);
    // Once started, the window is redrawn after every update.
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void KCateringGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d is called only when Begin2d succeeded; the cover is drawn before the objects, so they
    // cover it.
    const bool began = renderer != nullptr && renderer->Begin2d();
    if (m_cover->m_visible)
        m_cover->Draw(TDrawParams(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0));
    KGame::Draw();
    if (began)
        renderer->End2d();
}

void KCateringGame::Play(const std::shared_ptr<TSound>& sound)
{
    // A sound that did not load is skipped.
    if (sound)
        sound->Play(false);
}

}  // namespace TolvaGames
