/*
 * Runs the grocery checkout: a scan bar, grocery items that ride a belt, the word labels, and the
 * game that ties them to the host's keys. Each item moves by the game time since its last update.
 * When an item passes the scanner it starts the bar's sweep, and once the bar is back the game
 * copies its ready flag, which shows the word and lets keys count. The host's keys go to the text
 * through OnCorrectKey and OnWrongKey. ScanItem or RejectItem then adds the next item, moves to
 * the next word and tells every item whether to bag or throw the one waiting. Draw sends items
 * that have settled for good through a still layer.
 */
#include "games/checkout/checkout_game.h"

#include "framework/platform.h"
#include "games/framework/game_text.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tutor/app_state.h"
#include "ui/window_manager.h"

namespace TolvaGames {

namespace {

// Items and the scan bar travel down the belt at this pace (px a second)
// and fall at these.
constexpr float kBeltX = -480.0f;
constexpr float kBeltY = 128.0f;
constexpr float kFallX = -400.0f;
constexpr float kFallY = 800.0f;

// An item stops at the scanner left of this x; a scanned one leaves the
// belt left of kBeltEnd; a thrown one is gone below kGoneY. The bar turns at
// kTurnX.
constexpr float kScannerX = 600.0f;
constexpr float kBeltEnd = 200.0f;
// A falling item whose x is still above this is over the belt and gets an extra turn each update.
constexpr float kOverBelt = 160.0f;
constexpr float kGoneY = 900.0f;
constexpr float kTurnX = 520.0f;

const char kLabelFont[] = "fonts/couriermono.mvec";
const char kTheme[] = "games/checkout/sfx/checkouttheme.ogg";
const char kBagSound[] = "games/checkout/sfx/into bag.ogg";
const char kThrowSound[] = "games/checkout/sfx/throw away.ogg";
const char kWinSound[] = "games/checkout/sfx/Checkoutwin.ogg";

// Seconds from `last` to `now`. Game time only runs forward; a time before
// the last one is no step at all rather than a leap of the whole clock.
float StepSeconds(int32_t now, int32_t last)
{
    if (now < last)
        return 0.0f;
    // The subtraction is unsigned, so a gap wider than int32 (last -2e9, now 2e9) still gives 4e9
    // ms rather than overflowing.
    return static_cast<float>(static_cast<uint32_t>(now) - static_cast<uint32_t>(last)) / 1000.0f;
}

// Asks for a redraw; with no window manager it does nothing.
void Invalidate()
{
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

// Every pixel an item's draw may touch (its picture's corners, two pixels
// more for the filtering and rounding).
TRect DrawnBounds(const KObject& item, const TDrawParams& parent)
{
    TRect bounds;
    if (item.m_graphic)
        item.m_graphic->GetBounds(bounds, item.m_transform.Combine(parent), -1);
    // Widened on every side, so a picture covering x 10..50 is counted as 8..52.
    return TRect(bounds.left - 2, bounds.top - 2, bounds.right + 2, bounds.bottom + 2);
}

// A sound that did not load is skipped.
void Play(const std::shared_ptr<TSound>& sound, bool loop = false)
{
    if (sound)
        sound->Play(loop);
}

}  // namespace

// --- KScanner ----------------------------------------------------------------------

KScanner::KScanner(KCheckoutGame* game) : KObject(game)
{
    // Without the texture the bar has no graphic; DrawnBounds and drawing must cope with that.
    if (std::shared_ptr<TTexture> texture = TTexture::Get("games/checkout/scanbar"))
        m_graphic = TSprite::Create(0, texture);
    SetPosition(m_x, m_y, 0);
}

void KScanner::OnCorrect(const TSharedString&)
{
    // Only the first sweep stamps the time; later ones start from a time kept fresh by the ready
    // state's updates, so dt is one frame rather than the whole wait.
    if (m_started) {
        m_x = kStartX;
        m_y = kStartY;
    } else {
        m_lastUpdate = GetGameTime();
        m_started = true;
    }
    m_state = kSweeping;
}

void KScanner::Update(int32_t gameTime)
{
    switch (m_state) {
    case kSweeping:
    case kSweepingBack: {
        const float dt = StepSeconds(gameTime, m_lastUpdate);
        m_lastUpdate = gameTime;
        // Sweeping moves with the belt (left and down), sweeping back retraces it.
        const float direction = m_state == kSweeping ? 1.0f : -1.0f;
        m_x += direction * kBeltX * dt;
        m_y += direction * kBeltY * dt;
        SetPosition(m_x, m_y, 0);
        Invalidate();
        // From x 715 to under 520 is 195 px at 480 px/s, about 0.41 s, and the same back, about
        // 0.8 s in all.
        if (m_state == kSweeping && m_x < kTurnX)
            m_state = kSweepingBack;
        else if (m_state == kSweepingBack && m_x > kStartX)
            m_state = kDone;
        break;
    }
    // Ready is set one update after the bar returns and stays set until the game clears it with
    // SetReady(false).
    case kDone:
        m_ready = true;
        m_state = kReady;
        m_lastUpdate = gameTime;
        break;
    // Keeping the stamp current here is what stops the next sweep from leaping by the idle time.
    case kReady:
        m_lastUpdate = gameTime;
        break;
    default:
        break;
    }
    KObject::Update(gameTime);
}

// --- KGroceryItem ------------------------------------------------------------------

const char* const KGroceryItem::kPictures[kPictureCount] = {
    "games/checkout/aspargus",    "games/checkout/bananas",       "games/checkout/bread",
    "games/checkout/butter",      "games/checkout/candy_sudwuds", "games/checkout/candybox",
    "games/checkout/cauliflower", "games/checkout/detergent",     "games/checkout/chicken",
    "games/checkout/fish",        "games/checkout/flipflops",     "games/checkout/hotdog",
    "games/checkout/magazine",    "games/checkout/milk",          "games/checkout/muffins",
    "games/checkout/pies",        "games/checkout/pizza",         "games/checkout/potatoes",
    "games/checkout/sunflowers",  "games/checkout/waterbottles",
};

KGroceryItem::KGroceryItem(KCheckoutGame* game, float landingHeight, const std::shared_ptr<KScanner>& scanner)
    : KObject(game), m_landingHeight(landingHeight), m_scanner(scanner)
{
    TPlatform* platform = TPlatform::Get();
    // Without a platform every item shows picture 0.
    m_picture = platform != nullptr ? static_cast<int>(platform->Random() % kPictureCount) : 0;
    if (std::shared_ptr<TTexture> texture = TTexture::Get(kPictures[m_picture]))
        m_graphic = TSprite::Create(0, texture);
    Place();
}

void KGroceryItem::Place()
{
    SetPosition(m_x, m_y, 0);
}

void KGroceryItem::OnCorrect(const TSharedString&)
{
    // Any later call does nothing unless the item waits at the scanner, so sending it to every
    // item only moves that one.
    if (!m_started) {
        m_lastUpdate = GetGameTime();
        m_started = true;
        m_state = kOnBelt;
    } else if (m_state == kAtScanner) {
        m_state = kScanned;
    }
}

void KGroceryItem::OnError(const TSharedString&)
{
    if (m_state == kAtScanner)
        m_state = kThrownAway;
}

void KGroceryItem::Update(int32_t gameTime)
{
    // A waiting item never reaches the stamp lines below, but OnCorrect stamps the time when it
    // starts it.
    const float dt = StepSeconds(gameTime, m_lastUpdate);
    switch (m_state) {
    case kOnBelt:
    case kScanned: {
        // Rocks between 3.1 and 3.18 at a tenth of a radian a second.
        if (m_tilt > 3.18f)
            m_flag = false;
        else if (m_tilt < 3.1f)
            m_flag = true;
        // m_tilt follows the rotation applied; from 3.14 with the flag off it first turns down to
        // under 3.1 (0.04 rad, 0.4 s), then rocks back up.
        const float step = m_flag ? dt / 10.0f : -dt / 10.0f;
        m_tilt += step;
        m_transform.transform.Rotate(step);
        m_x += kBeltX * dt;
        m_y += kBeltY * dt;
        m_lastUpdate = gameTime;
        Place();
        Invalidate();
        // From x 1200 the scanner's 600 is 600 px away, 1.25 s at 480 px/s. The item then waits in
        // kAtScanner while the bar sweeps; the "x" is ignored.
        if (m_state == kOnBelt && m_x < kScannerX) {
            m_state = kAtScanner;
            if (m_scanner)
                m_scanner->OnCorrect("x");
        } else if (m_state == kScanned && m_x < kBeltEnd) {
            // A scanned item rides on to x 200 before dropping.
            m_state = kFallingIntoBag;
        }
        break;
    }
    case kAtScanner:
    case kInBag:
    case kGone:
        m_lastUpdate = gameTime;
        break;
    case kFallingIntoBag:
    case kThrownAway:
        // Tumbles as it falls, faster while still over the belt.
        m_flag = m_x > kOverBelt;
        m_x += kFallX * dt;
        m_y += kFallY * dt;
        m_transform.transform.Rotate(-3.0f * dt);
        if (m_flag)
            m_transform.transform.Rotate(-dt / 3.5f);
        m_lastUpdate = gameTime;
        Place();
        Invalidate();
        // A bagged item stops at its own landing height, so later ones pile higher; a thrown one
        // falls on past y 900.
        if (m_state == kFallingIntoBag && m_y > m_landingHeight)
            m_state = kInBag;
        else if (m_state == kThrownAway && m_y > kGoneY)
            m_state = kGone;
        break;
    default:
        break;
    }
    KObject::Update(gameTime);
}

// --- KCheckoutText -----------------------------------------------------------------

KCheckoutText::KCheckoutText(KCheckoutGame* game, const TSharedString& text)
    : KObject(game), m_game(game), m_text(text), m_words(SplitWords(text))
{
    const TSharedString blanks = "          ";
    // Both labels, and every label after them, in the monospace font.
    SetGameFontName(kLabelFont);
    m_wordLabel = (new KBillboard(game, blanks, 30, TColorF(0.0f, 1.0f, 0.0f, 1.0f), 370, 531, 676, 570, false, false))
                      ->GetSharedThis();
    SetGameFontName(kLabelFont);
    m_typedLabel = (new KBillboard(game, blanks, 30, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 370, 570, 676, 616, false, false))
                       ->GetSharedThis();
    AddChild(m_wordLabel);
    AddChild(m_typedLabel);
    // SplitWords always returns at least one word, so index 0 exists. Both labels start with a
    // blank to keep them aligned in the monospace font.
    m_wordLabel->SetText(TSharedString(" ") + m_words[0]);
    m_typed = " ";
    m_typedLabel->SetText(m_typed);
    // True here only when the first word is empty.
    m_complete = TypedWholeWord();
}

std::vector<TSharedString> KCheckoutText::SplitWords(const TSharedString& text)
{
    std::vector<TSharedString> words;
    int start = 0;
    // With " ab cd" the search starts at 1 and gives " ab" and "cd"; "ab" with no blank gives
    // "ab".
    int from = 1;  // a blank at index 0 belongs to the first word
    for (;;) {
        const int blank = text.FindChar(' ', 0, from);
        if (blank < 0) {
            words.push_back(text.Substring(start));
            return words;
        }
        words.push_back(text.Substring(start, blank - start));
        start = blank + 1;
        from = start;
    }
}

TSharedString KCheckoutText::CurrentWord() const
{
    // Past the last word (out of words) there is none: keys that still come
    // add to the typed text of nothing.
    if (m_wordIndex >= static_cast<int>(m_words.size()))
        return TSharedString("");
    return m_words[static_cast<size_t>(m_wordIndex)];
}

bool KCheckoutText::TypedWholeWord() const
{
    // The typed text carries the leading blank, so the word gets one too.
    return m_typed.Compare(TSharedString(" ") + CurrentWord()) == 0;
}

void KCheckoutText::OnCorrect(const TSharedString&)
{
    ++m_typedCount;
    // The count includes wrong keys, so the right letter is taken by position. With "milk" typed
    // m, q, l, the third key appends word[2], 'l'.
    m_typed += CurrentWord().Substring(m_typedCount - 1, 1);
    m_complete = TypedWholeWord();
    m_typedLabel->SetText(m_typed);
}

void KCheckoutText::OnError(const TSharedString& typed)
{
    ++m_typedCount;
    // The red markup stays in the typed text, so later right keys can never make it match the word
    // again.
    m_complete = false;
    m_typed += TSharedString("<font color='ff0000'>") + typed + "</font>";
    m_typedLabel->SetText(m_typed);
}

bool KCheckoutText::NextWord()
{
    // Past the last word the index becomes the size, so CurrentWord is empty. The labels keep the
    // last word, and the answer is false even if it was typed right.
    if (m_wordIndex + 1 >= static_cast<int>(m_words.size())) {
        m_wordIndex = static_cast<int>(m_words.size());
        if (m_game != nullptr)
            m_game->SetOutOfWords();
        return false;
    }
    ++m_wordIndex;
    m_wordLabel->SetText(TSharedString(" ") + CurrentWord());
    m_typedCount = 0;
    m_typed = " ";
    m_typedLabel->SetText(m_typed);
    // Taken before the reset below, which recomputes completeness for the new word.
    const bool result = m_complete;
    // A word is complete once its letters are typed: an empty word at once.
    m_complete = TypedWholeWord();
    return result;
}

// --- KCheckoutGame -----------------------------------------------------------------

KCheckoutGame::KCheckoutGame(const TSharedString& text)
{
    // The win and lose pictures and the text are not in the object list; Draw draws them itself.
    m_winPicture = KGraphic::Create(this, "games/checkout/win");
    m_losePicture = KGraphic::Create(this, "games/checkout/lose");
    m_text = KCheckoutText::Create(this, text);
    m_counter = KGraphic::Create(this, "games/checkout/counter");
    AddObject(m_counter);
    m_scanner = KScanner::Create(this);
    AddObject(m_scanner);
    // Its top-left corner at (0, 488).
    m_foreground = KGraphic::Create(this, "games/checkout/foreground");
    m_foreground->SetPosition(0.0f, 488.0f, 1);

    m_lastUpdate = GetElapsedTime();
    m_started = true;
    m_landingHeight = kFirstLandingHeight;
    // The first item gets the first landing height, 700.
    AddItem();

    m_theme = TSound::Get(kTheme, true, kThemeGroup);
    m_bagSound = TSound::Get(kBagSound, true, kEffectGroup);
    m_throwSound = TSound::Get(kThrowSound, true, kEffectGroup);
    m_winSound = TSound::Get(kWinSound, true, kEffectGroup);
    // The program's music stops before the theme loops.
    if (CAppState* app = CAppState::GetExisting())
        app->StopMusic();
    Play(m_theme, true);
}

KCheckoutGame::~KCheckoutGame()
{
    // Stops the theme before handing the music back to the program.
    if (m_theme)
        m_theme->StopAll();
    if (CAppState* app = CAppState::GetExisting())
        app->PlayUserMusic();
}

void KCheckoutGame::AddItem()
{
    // An item's landing height is fixed when it is made, from the height at that moment.
    std::shared_ptr<KGroceryItem> item = KGroceryItem::Create(this, m_landingHeight, m_scanner);
    // Started at once, so it enters the belt without waiting for a key.
    item->OnCorrect("x");
    m_items.push_back(item);
}

void KCheckoutGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // End2d is called only when Begin2d succeeded.
    const bool began = renderer != nullptr && renderer->Begin2d();
    const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    // The base draw goes first, so everything below is drawn over it.
    KGame::Draw();
    if (m_won) {
        m_winPicture->Draw(identity);
    } else if (m_lost) {
        m_losePicture->Draw(identity);
    } else {
        // Oldest first, newer items over older ones. The items at rest
        // before the first one still moving never change again: drawn
        // through the still layer, which draws them once and then puts
        // their pixels back while nothing under them changes.
        const size_t count = m_items.size();
        size_t resting = 0;
        // Items are only added at the end and at-rest states never change, so this prefix only
        // grows.
        while (resting < count && m_items[resting]->IsAtRest())
            ++resting;
        // Each settled item is added to the rectangle once; m_boundedItems remembers how many
        // already are.
        for (; m_boundedItems < resting; ++m_boundedItems) {
            const TRect bounds = DrawnBounds(*m_items[m_boundedItems], identity);
            // The first item sets the rectangle rather than being joined to an empty one.
            if (m_boundedItems == 0)
                m_restingBounds = bounds;
            else
                m_restingBounds.Union(m_restingBounds, bounds);
        }
        // The layer calls back with a range of indices to draw.
        m_restingItems.Draw(resting, m_restingBounds, [this, &identity](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                m_items[i]->Draw(identity);
        });
        for (size_t i = resting; i < count; ++i)
            m_items[i]->Draw(identity);
        m_foreground->Draw(identity);
        // The word shows only after the bar's sweep, matching the host's rule that keys count only
        // then.
        if (m_scanner->IsReady())
            m_text->Draw(identity);
    }
    if (began)
        renderer->End2d();
}

void KCheckoutGame::OnCorrectKey(const TSharedString& typed)
{
    if (!m_started) {
        m_lastUpdate = GetElapsedTime();
        m_started = true;
    }
    m_text->OnCorrect(typed);
    KGame::OnCorrectKey(typed);
}

void KCheckoutGame::OnWrongKey(const TSharedString& typed)
{
    m_text->OnError(typed);
    KGame::OnWrongKey(typed);
}

void KCheckoutGame::Update(int32_t gameTime)
{
    // Items move before the bar, so one that reaches the scanner this update starts the sweep and
    // the bar moves in the same update.
    const size_t count = m_items.size();
    for (size_t i = 0; i < count; ++i)
        m_items[i]->Update(gameTime);
    m_scanner->Update(gameTime);
    if (!m_started)
        return;

    // Counts in ms toward kEndMs once the host has said won or lost; finished comes 2000 ms later.
    const int32_t dt = gameTime - m_lastUpdate;
    if (m_won || m_lost) {
        m_endElapsed += dt;
        if (m_endElapsed >= kEndMs)
            m_finished = true;
    }
    // The flag plays the win sound on the first update after winning only.
    if (m_won && !m_winSoundPlayed) {
        m_winSoundPlayed = true;
        Play(m_winSound);
    }
    // Copied for the host, which reads it to judge keys and to pause the session.
    m_scannerReady = m_scanner->IsReady();
    m_lastUpdate = gameTime;
    KGame::Update(gameTime);
    Invalidate();
}

void KCheckoutGame::ScanItem()
{
    AddItem();
    // Moving to the next word decides the old item's fate: bag if its word was whole and
    // error-free, else thrown.
    const bool ok = m_text->NextWord();
    const size_t count = m_items.size();
    for (size_t i = 0; i < count; ++i) {
        // Only the item at the scanner reacts; the new one is already started and ignores it.
        if (ok)
            m_items[i]->OnCorrect("x");
        else
            m_items[i]->OnError("x");
    }
    if (ok)
        m_landingHeight -= kBagRise;
    Play(m_bagSound);
    // Hides the word and blocks keys until the next item's sweep ends.
    m_scanner->SetReady(false);
}

void KCheckoutGame::RejectItem()
{
    AddItem();
    const size_t count = m_items.size();
    for (size_t i = 0; i < count; ++i)
        m_items[i]->OnError("x");
    Play(m_throwSound);
    // The answer does not matter here; the item is thrown anyway and the pile stays as it is.
    m_text->NextWord();
    m_scanner->SetReady(false);
}

}  // namespace TolvaGames
