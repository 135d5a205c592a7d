/*
 * Runs the creature lab: strands carry bank words at eight places, the first typed letter picks a
 * strand, and the rest of its word must be typed in order. OnLetter routes every key. Picking
 * deals the colour's partner strand a new word through NextWord and TakeFreeSlot, counts the pick
 * for its colour and lets AdvancePart judge the part under way. CompleteWord frees the strand's
 * place and, once enough words are served, CompleteCreature builds the creature and the results.
 * Update runs the clock and gauges only after the first letter, then counts the wait after a win
 * or loss before setting the done flag.
 */
#include "games/creature/creature_game.h"

#include <algorithm>
#include <string>
#include <utility>

#include "framework/platform.h"
#include "games/framework/game_text.h"
#include "games/framework/game_window.h"
#include "games/framework/word_bank_game.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "render/texture.h"
#include "screens/app/word_lists.h"
#include "screens/lesson/gauges.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

constexpr int kEffectGroup = 1000;
const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const TColorF kGreen(0.0f, 1.0f, 0.0f, 1.0f);

constexpr const char kErrorSound[] = "games/creature/sfx/error.ogg";
constexpr const char kWordSound[] = "games/creature/sfx/word complete.ogg";
constexpr const char kPartSound[] = "games/creature/sfx/animal part complete.ogg";

const TVec2 kChartPosition(865.0f, 664.0f);
const TVec2 kResultsPosition(512.0f, 282.0f);

const TVec2 kPlacePositions[KCreatureGame::kPlaces] = {{502.0f, 80.0f},  {350.0f, 197.0f}, {502.0f, 197.0f},
                                                       {670.0f, 197.0f}, {350.0f, 350.0f}, {485.0f, 350.0f},
                                                       {670.0f, 350.0f}, {502.0f, 470.0f}};

// The animals in the order of the picture tables, and the parts' picture
// name endings: "games/creature/" + animal + part.
constexpr const char* kAnimalPictures[5] = {"rabbit", "bear", "fish", "parrot", "cham"};
constexpr const char* kPartPictures[kPartCount] = {"head", "body", "tail", "flegs", "blegs"};

// What each colour stands for.
struct ColourRow {
    const char* strand;
    int animal;  // in the picture tables' order
    const char* nameLabel;
    const char* sound;
    TColorF tint;
};
const ColourRow kColourRows[KCreatureGame::kColours] = {
    {"games/creature/dnapurple", 1, "games_creature_bear", "games/creature/sfx/Bear.ogg", {1.0f, 0.0f, 1.0f, 1.0f}},
    {"games/creature/dnagold",
     4,
     "games_creature_chameleon",
     "games/creature/sfx/chameleon.ogg",
     {1.0f, 1.0f, 0.0f, 1.0f}},
    {"games/creature/dnagreen", 3, "games_creature_parrot", "games/creature/sfx/Parrot.ogg", {0.0f, 1.0f, 0.0f, 1.0f}},
    {"games/creature/dnaaqua", 2, "games_creature_fish", "games/creature/sfx/Fish.ogg", {0.25f, 0.5f, 1.0f, 1.0f}},
    {"games/creature/dnapink", 0, "games_creature_rabbit", "games/creature/sfx/bunny.ogg", {1.0f, 0.0f, 0.0f, 1.0f}},
};

// The labels: the five parts' names on the chart, the timer's and the
// errors' names under their gauges.
struct LabelRow {
    const char* label;
    uint32_t size;
    TColorF colour;
    int left, top, right, bottom;
};
const LabelRow kLabelRows[kPartCount + 2] = {
    {"games_creature_head", 15, kGreen, 946, 661, 994, 679},
    {"games_creature_body", 15, kGreen, 841, 598, 880, 612},
    {"games_creature_tail", 15, kGreen, 743, 619, 787, 637},
    {"games_creature_frontlegs", 15, kGreen, 945, 700, 997, 745},
    {"games_creature_backlegs", 15, kGreen, 746, 708, 785, 744},
    {"games_creature_timer", 25, kWhite, 842, 520, 916, 544},
    {"games_creature_errors", 25, kWhite, 916, 520, 1001, 544},
};
// The order the labels join the object list: tail, body, head, front legs,
// back legs, timer, errors.
constexpr int kLabelOrder[kPartCount + 2] = {kPartTail,
                                             kPartBody,
                                             kPartHead,
                                             kPartFrontLegs,
                                             kPartBackLegs,
                                             KCreatureGame::kTimerLabel,
                                             KCreatureGame::kErrorsLabel};

// With no platform every draw is 0, so the place and fallback word picks below all fall on index
// 0.
uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr ? platform->Random() : 0;
}

// Picture names join the animal and the part, e.g. part 1 of animal 0 gives
// "games/creature/rabbitbody".
TSharedString PartPicture(int part, int animal)
{
    return TSharedString("games/creature/") + kAnimalPictures[animal] + kPartPictures[part];
}

}  // namespace

KCreatureGame::KCreatureGame(BWordBankGame* host, const TSharedString& text, int32_t) : m_host(host)
{
    m_errorSound = TSound::Get(kErrorSound, true, kEffectGroup);
    m_wordSound = TSound::Get(kWordSound, true, kEffectGroup);
    m_partSound = TSound::Get(kPartSound, true, kEffectGroup);
    // Everything the creature may show and play, decoded now: the keys that
    // finish a part or the creature only find it.
    m_pictures = KCreatureResult::LoadCommonPictures();
    for (int part = 0; part < kPartCount; ++part) {
        for (const ColourRow& row : kColourRows) {
            if (std::shared_ptr<TTexture> picture = TTexture::Get(PartPicture(part, row.animal), 0))
                m_pictures.push_back(std::move(picture));
        }
    }
    for (const ColourRow& row : kColourRows) {
        if (std::shared_ptr<TSound> sound = TSound::Get(row.sound, true, kEffectGroup))
            m_animalSounds.push_back(std::move(sound));
    }

    m_chart = KCreatureFill::Create(this);
    AddObject(m_chart);
    m_chart->SetPosition(kChartPosition.x, kChartPosition.y, 0);

    // Labels join the object list in kLabelOrder, but m_labels is indexed by part (then timer,
    // errors), so GetLabel(kPartHead) finds the head label whatever its list order.
    for (int index : kLabelOrder) {
        const LabelRow& row = kLabelRows[index];
        auto label = (new KBillboard(this, LocalizedText(row.label), row.size, row.colour, row.left, row.top, row.right,
                                     row.bottom, true, false))
                         ->GetSharedThis();
        AddObject(label);
        m_labels[static_cast<size_t>(index)] = label;
    }

    // The bank is split and padded to kBankWords before any strand is dealt, because NextWord and
    // the purple strand index into m_words.
    m_words = PadWordListRandomly(SplitBank(text), kBankWords);

    // The A strands with words, each at a free place; purple takes the
    // bank's first word.
    for (int colour = 0; colour < kColours; ++colour) {
        // m_nWordsServed is still 0 for purple, so it takes m_words[0] directly and that word is
        // not put in m_dealt; the other four colours go through NextWord with served counts 1 to
        // 4.
        const TSharedString word = colour == kPurple ? m_words[static_cast<size_t>(m_nWordsServed)] : NextWord();
        std::shared_ptr<KDNA> strand = MakeStrand(colour, word);
        m_strandList.push_back(strand);
        const TVec2 place = TakeFreeSlot();
        strand->SetPosition(place.x, place.y, 0);
        ++m_nWordsServed;
    }
    // The B strands, hidden spares.
    std::vector<std::shared_ptr<KDNA>> spares;
    // The B strands have empty words, take no place and stay hidden, so OnLetter skips them until
    // a pick replaces one with a fresh strand; they fill indices 5 to 9 after the five A strands.
    for (int colour = 0; colour < kColours; ++colour) {
        std::shared_ptr<KDNA> strand = MakeStrand(colour, TSharedString());
        strand->m_visible = false;
        spares.push_back(strand);
    }
    m_strandList.insert(m_strandList.end(), spares.begin(), spares.end());
}

KCreatureGame::~KCreatureGame() = default;

std::vector<TSharedString> KCreatureGame::SplitBank(const TSharedString& text)
{
    // Two blanks in a row (after a full stop) leave the second at the front
    // of the next word: a word shown on a strand must start with its letter.
    std::vector<TSharedString> words;
    // Splitting at single blanks leaves a lone blank piece between two blanks; FindFirstNotOf
    // returns a start outside the piece for it, and the check drops it.
    for (const TSharedString& piece : SplitString(text, " ")) {
        const int start = piece.FindFirstNotOf(" ");
        if (start >= 0 && start < piece.Length())
            words.push_back(piece.Substring(start));
    }
    if (words.empty())
        words.push_back("?");
    return words;
}

TVec2 KCreatureGame::PlacePosition(int place)
{
    // The mask keeps any index inside the eight-entry table, e.g. place 9 gives place 1; it needs
    // kPlaces to be a power of two.
    return kPlacePositions[place & (kPlaces - 1)];
}

std::shared_ptr<KDNA> KCreatureGame::MakeStrand(int colour, const TSharedString& word)
{
    std::shared_ptr<KDNA> strand = KDNA::Create(this, word, kColourRows[colour].strand);
    AddObject(strand);
    return strand;
}

// Example with ten words and 4 served: the scan looks at words 4 to 8, skipping any already dealt
// or sharing a first letter with a strand's word (hidden strands included); if none of them fits,
// the result is a random word of all ten.
TSharedString KCreatureGame::NextWord()
{
    const int count = static_cast<int>(m_words.size());
    int i = m_nWordsServed;
    for (;;) {
        // A served count at or past the second-to-last word restarts the scan at the list's front.
        if (i >= count - 1)
            i = 0;
        const TSharedString& word = m_words[static_cast<size_t>(i)];
        bool found = std::find(m_dealt.begin(), m_dealt.end(), word) != m_dealt.end();
        for (const auto& strand : m_strandList) {
            const TSharedString& shown = strand->GetWord();
            if (!shown.IsEmpty() && shown.CharAt(0) == word.CharAt(0))
                found = true;
        }
        if (!found) {
            m_dealt.push_back(word);
            return word;
        }
        ++i;
        if (i >= count - 1)
            return m_words[Random() % static_cast<uint32_t>(count)];
    }
}

TVec2 KCreatureGame::TakeFreeSlot()
{
    // At most six strands stand at once, so a free place is always found.
    int place = 0;
    do {
        // Only the low three bits of the draw are used, which matches kPlaces of eight.
        place = static_cast<int>(Random() & (kPlaces - 1));
    } while (m_taken[static_cast<size_t>(place)] != 0);
    m_taken[static_cast<size_t>(place)] = 1;
    return kPlacePositions[place];
}

void KCreatureGame::FreeSlot(const TVec2& position)
{
    for (int place = 0; place < kPlaces; ++place) {
        // Exact float comparison holds because every strand position is copied from
        // kPlacePositions by TakeFreeSlot.
        if (kPlacePositions[place].x == position.x && kPlacePositions[place].y == position.y) {
            m_taken[static_cast<size_t>(place)] = 0;
            return;
        }
    }
}

void KCreatureGame::OnLetter(const TSharedString& letter)
{
    // The first letter starts the clock, at whatever game time it comes.
    if (!m_bStarted) {
        // The clock is started even when the game is already over, so m_nLastUpdate is set before
        // Update first computes a time step.
        m_bStarted = true;
        m_nLastUpdate = GetElapsedTime();
    }
    if (m_bWon || m_bLost)
        return;
    const char typed = letter.CharAt(0);

    if (m_nLettersTyped > 0) {
        // While a word is under way, the next expected letter is the current word at index
        // m_nLettersTyped; any other key counts as an error and the word is not dropped.
        if (m_current != nullptr && typed == m_current->GetWord().CharAt(m_nLettersTyped)) {
            m_current->OnCorrect(letter);
            ++m_nLettersTyped;
            if (m_nLettersTyped >= m_current->GetWord().Length())
                CompleteWord();
        } else {
            OnWrongKey(letter);
        }
        return;
    }

    // A and B strand of each colour in turn; the first shown word that
    // starts with the letter is picked.
    for (int colour = 0; colour < kColours; ++colour) {
        for (const int index : {colour, kColours + colour}) {
            const std::shared_ptr<KDNA> strand = m_strandList[static_cast<size_t>(index)];
            if (!strand->m_visible || strand->GetWord().IsEmpty() || strand->GetWord().CharAt(0) != typed)
                continue;
            m_current = strand;
            if (m_host != nullptr)
                m_host->SetWordBankText(strand->GetWord());
            strand->OnCorrect(letter);
            m_nLettersTyped = 1;

            // The colour's other strand gets a new word at a free place; the
            // one it replaces stays in the object list, hidden.
            const int partner = index < kColours ? index + kColours : index - kColours;
            // The partner's word is drawn before the partner is replaced, so NextWord still sees
            // the old partner's word when it checks first letters.
            const TSharedString word = NextWord();
            std::shared_ptr<KDNA> fresh = MakeStrand(colour, word);
            m_strandList[static_cast<size_t>(partner)] = fresh;
            const TVec2 place = TakeFreeSlot();
            fresh->SetPosition(place.x, place.y, 0);

            // The served count rises before AdvancePart so the pick just made counts toward the
            // part being judged; a one-letter word then completes at once below.
            ++m_nWordsServed;
            ++m_partCounts[static_cast<size_t>(colour)];
            AdvancePart();
            if (m_nLettersTyped >= strand->GetWord().Length())
                CompleteWord();
            return;
        }
    }
    OnWrongKey(letter);
}

void KCreatureGame::CompleteWord()
{
    PlayOnce(m_wordSound);
    m_nLettersTyped = 0;
    FreeSlot(m_current->GetPosition());
    m_current->m_visible = false;
    // m_nPartShift starts at -5, so a creature with no waiting parts needs 20 served words: the
    // five of the first deal plus 15 picks; each part that had to wait lowers the shift and adds
    // one word.
    if (m_nWordsServed >= 15 - m_nPartShift)
        CompleteCreature();
}

void KCreatureGame::AdvancePart()
{
    // After the first deal n is 0; the 3rd, 6th, 9th, 12th and 15th picks give n of 3 to 15 and
    // judge parts 0 to 4 (head to back legs).
    const int n = m_nWordsServed + m_nPartShift;
    if (n < 3 || n > 15 || n % 3 != 0)
        return;
    const int part = n / 3 - 1;
    m_partRecords[static_cast<size_t>(part)] = m_partCounts;
    m_partCounts.fill(0);
    CompletePart(part);
}

void KCreatureGame::CompletePart(int part)
{
    const auto& record = m_partRecords[static_cast<size_t>(part)];
    int colour = 0;
    // The lowest colour index with three picks wins; with three picks per part that means all
    // three were of one colour.
    while (colour < kColours && record[static_cast<size_t>(colour)] < 3)
        ++colour;
    if (colour == kColours) {
        // The part waits for more words, its own still counted.
        --m_nPartShift;
        m_partCounts = record;
        return;
    }
    const ColourRow& row = kColourRows[colour];
    m_choices[static_cast<size_t>(part)] = KCreaturePart{LocalizedText(row.nameLabel), PartPicture(part, row.animal)};
    if (part == kPartHead)
        m_creatureSound = TSound::Get(row.sound, true, kEffectGroup);
    // The judged piece takes its animal's tint and the next piece turns white, marking the part
    // now under way.
    m_chart->SetPieceColour(part, row.tint);
    if (part < kPartCount - 1)
        m_chart->SetPieceColour(part + 1, kWhite);
    PlayOnce(m_partSound);
}

void KCreatureGame::HideStrands()
{
    for (const auto& strand : m_strandList)
        strand->m_visible = false;
}

void KCreatureGame::CompleteCreature()
{
    HideStrands();
    // Every part was chosen by CompletePart before this runs, since CompleteWord calls it only
    // after the fifth judged part.
    m_creature = KCreature::Create(this, m_choices[kPartHead], m_choices[kPartBody], m_choices[kPartTail],
                                   m_choices[kPartFrontLegs], m_choices[kPartBackLegs]);
    m_results = KCreatureResult::Create(this, m_creature);
    m_results->SetPosition(kResultsPosition.x, kResultsPosition.y, 0);
    AddObject(m_results);
    PlayOnce(m_creatureSound);
    // The timer and error labels are hidden so they do not show over the results.
    m_labels[kTimerLabel]->m_visible = false;
    m_labels[kErrorsLabel]->m_visible = false;
    m_bWon = true;
}

void KCreatureGame::SetLost()
{
    HideStrands();
    m_bLost = true;
}

void KCreatureGame::OnCorrectKey(const TSharedString& typed)
{
    KGame::OnCorrectKey(typed);
}

void KCreatureGame::OnWrongKey(const TSharedString& typed)
{
    PlayOnce(m_errorSound);
    ++m_nErrors;
    if (m_errorGauge != nullptr)
        m_errorGauge->SetValue(static_cast<float>(m_nErrors) / static_cast<float>(kErrorLimit));
    // The loss comes on the error after the limit: with kErrorLimit 25 the 26th error loses, while
    // the gauge reads 1.0 at the 25th.
    if (m_nErrors > kErrorLimit)
        SetLost();
    KGame::OnWrongKey(typed);
}

void KCreatureGame::Update(int32_t gameTime)
{
    if (!m_bStarted)
        return;
    // Subtracting as unsigned values gives the right step even if game time wraps, e.g. 1000 ms
    // then 1016 ms gives 0.016 s.
    const float dt = static_cast<float>(static_cast<uint32_t>(gameTime) - static_cast<uint32_t>(m_nLastUpdate)) /
                     1000.0f;
    m_nLastUpdate = gameTime;
    if (m_bWon || m_bLost) {
        m_endWait += dt;
        // The end wait grows with real steps after the flag is set, so IsDone turns true about 5 s
        // after a win or 0.5 s after a loss.
        if (m_endWait >= (m_bWon ? kWonWait : kLostWait))
            m_bDone = true;
    } else {
        m_timeLeft -= dt;
        if (m_timeGauge != nullptr)
            m_timeGauge->SetValue(m_timeLeft / m_totalTime);
        if (m_errorGauge != nullptr)
            m_errorGauge->SetValue(static_cast<float>(m_nErrors) / static_cast<float>(kErrorLimit));
        if (m_timeLeft <= 0.0f) {
            m_bTimeOut = true;
            SetLost();
        }
    }
    KGame::Update(gameTime);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void KCreatureGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    const bool began = renderer != nullptr && renderer->Begin2d();
    KGame::Draw();
    // End2d is called only when Begin2d succeeded, so a missing renderer still lets the base draw
    // without an unbalanced end.
    if (began)
        renderer->End2d();
}

}  // namespace TolvaGames
