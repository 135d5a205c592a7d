/*
 * Runs the undersea typing game: a singer whose melody follows the typing, a dancing crab, a score
 * sign and a countdown. Before the first correct key the arrow script functions switch between
 * singers; that key starts the countdown. Each correct key plays the next note of the chosen
 * singer's melody, raises the score and moves the hand hints. Reaching the end of the melody wins,
 * and the countdown running out loses. The song file fills one melody slot per singer, and the
 * app's music is stopped for the game's lifetime.
 */
#include "games/undersea/undersea_game.h"

#include "framework/log.h"
#include "framework/xml_node.h"
#include "games/framework/game_text.h"
#include "games/undersea/undersea_pieces.h"
#include "render/animated_sprite.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "screens/app/word_lists.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"
#include "ui/lua_binding.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace TolvaGames {

namespace {

constexpr char kSong[] = "games/undersea/sfx/21001.xml";
constexpr char kSoundFolder[] = "games/undersea/sfx/";
constexpr int kNoteGroup = 1000;
constexpr int kCompletionGroup = 1001;
// Where the singers stand and the crab dances.
constexpr float kSingerX = 512.0f;
constexpr float kSingerY = 255.0f;
constexpr float kCrabX = 845.0f;
constexpr float kCrabY = 455.0f;
// The score: black figures on the score sign.
constexpr uint32_t kScoreFontSize = 60;
constexpr int kScoreLeft = 52;
constexpr int kScoreTop = 645;
constexpr int kScoreRight = 169;
constexpr int kScoreBottom = 712;
constexpr float kScoreSignX = 109.0f;
constexpr float kTimeSignX = 913.0f;
constexpr float kSignY = 665.0f;
// The countdown's label: its box and where it stands on the time sign.
constexpr int kCountdownRight = 122;
constexpr int kCountdownBottom = 80;
constexpr float kCountdownX = 910.0f;
constexpr float kCountdownY = 675.0f;

// For example, the name "x" becomes the folder followed by "x.ogg".
std::shared_ptr<TSound> SeaSound(const TSharedString& name, int group)
{
    return TSound::Get(TSharedString(kSoundFolder) + name + ".ogg", true, group);
}

}  // namespace

KUnderseaGame::KUnderseaGame(const TSharedString& text, int32_t speedGoal, BKeyboardBase* keyboard)
    : m_text(text), m_keyboard(keyboard)
{
    (void)speedGoal;
    BindScriptFunctions();
    const TColorF black(0.0f, 0.0f, 0.0f, 1.0f);
    // The label starts at "0", and OnCorrectKey rewrites it after each point.
    m_scoreLabel = (new KBillboard(this, "0", kScoreFontSize, black, kScoreLeft, kScoreTop, kScoreRight, kScoreBottom,
                                   true, false))
                       ->GetSharedThis();
    AddObject(m_scoreLabel);
    const bool spanish = UserIsSpanish();
    m_scorePicture = KGraphic::Create(this, spanish ? "games/undersea/score_es" : "games/undersea/score");
    AddObject(m_scorePicture);
    m_scorePicture->SetPosition(kScoreSignX, kSignY, 0);
    // The countdown is not added as an object: Update drives it only before a win, and Draw puts
    // its label over everything.
    m_countdown = KGameTimer::Create(this, kCountdownSeconds, 0, 0, kCountdownRight, kCountdownBottom, black,
                                     kCountdownX, kCountdownY);
    m_timePicture = KGraphic::Create(this, spanish ? "games/undersea/time_es" : "games/undersea/time");
    AddObject(m_timePicture);
    m_timePicture->SetPosition(kTimeSignX, kSignY, 0);
    m_singer = KSinger::Create(this, m_singerIndex);
    AddObject(m_singer);
    m_singer->SetPosition(kSingerX, kSingerY, 0);
    m_crab = KCrab::Create(this);
    AddObject(m_crab);
    m_crab->SetPosition(kCrabX, kCrabY, 0);
    // The hands show the first character of the text before any key is typed.
    ShowHands();
    if (CAppState* app = CAppState::GetExisting())
        app->StopMusic();
    LoadSong(kSong);
}

KUnderseaGame::~KUnderseaGame()
{
    if (CAppState* app = CAppState::GetExisting())
        app->PlayUserMusic();
}

void KUnderseaGame::BindScriptFunctions()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
    // Without a window manager, script host or Lua state, the arrows stay unbound and the first
    // singer cannot be changed.
    if (L == nullptr)
        return;
    BindMember(L, "PressLeftArrow", this, m_lifetime, &KUnderseaGame::PressLeftArrow);
    BindMember(L, "PressRightArrow", this, m_lifetime, &KUnderseaGame::PressRightArrow);
}

BKeyboardBase* KUnderseaGame::GetKeyboard() const
{
    return static_cast<BKeyboardBase*>(m_keyboard.Get());
}

void KUnderseaGame::ShowHands()
{
    if (BKeyboardBase* keyboard = GetKeyboard())
        keyboard->ShowHandsForChar(m_text.CharAt(m_position));
}

void KUnderseaGame::LoadSong(const TSharedString& fileName)
{
    // The slots are cleared so that a reload keeps no notes from earlier songs.
    m_slots = {};
    TXmlNode root;
    root.ParseFile(fileName);
    TSharedString name;
    TXmlNode* music = nullptr;
    // The sequence text is kept from one melody to the next.
    TSharedString sequence;
    int read = 0;
    root.ResetChildIterator();
    while (root.NextChild(name, music)) {
        if (name != TSharedString("music"))
            continue;
        TXmlNode* melody = nullptr;
        music->ResetChildIterator();
        while (music->NextChild(name, melody)) {
            if (name != TSharedString("melody"))
                continue;
            // Extra melodies are only logged, but read still counts them so each message names the
            // right melody.
            if (read >= kSlotCount) {
                LogPrintf("KUnderseaGame::LoadSong: %s has more than %d melodies; melody %d is left out",
                          fileName.CStr(), kSlotCount, read + 1);
                ++read;
                continue;
            }
            // Slots fill in the order the melodies appear across all music elements, and
            // m_singerIndex later picks one.
            TMelodySlot& slot = m_slots[static_cast<size_t>(read)];
            TXmlNode* part = nullptr;
            melody->ResetChildIterator();
            while (melody->NextChild(name, part)) {
                if (name == TSharedString("complete")) {
                    slot.complete = SeaSound(part->GetText(), kCompletionGroup);
                } else if (name == TSharedString("notes")) {
                    TSharedString noteName;
                    TXmlNode* note = nullptr;
                    part->ResetChildIterator();
                    while (part->NextChild(noteName, note))
                        slot.notes[noteName] = SeaSound(note->GetText(), kNoteGroup);
                } else if (name == TSharedString("sequence")) {
                    sequence = part->GetText();
                }
            }
            // Names are split on single blanks, so "a b c" gives three names.
            slot.sequence = SplitString(sequence, " ");
            ++read;
        }
    }
}

void KUnderseaGame::OnCorrectKey(const TSharedString& typed)
{
    if (!m_bStarted) {
        m_bStarted = true;
        // m_lastUpdate is set here so the first time difference in Update is measured from this
        // key, not from zero.
        m_lastUpdate = GetElapsedTime();
        m_countdown->Start(this);
    }
    const TMelodySlot& slot = m_slots[static_cast<size_t>(m_singerIndex)];
    // Signed: an empty slot completes on the first right key.
    const int names = static_cast<int>(slot.sequence.size());
    // With three names, keys one and two play notes a and b, and key three finds position 2 >= 2
    // and wins; the completion sound plays instead of c.
    if (m_position >= names - 1) {
        SetWon();
        return;
    }
    // A name with no note, or a note that did not load, plays nothing, but the key still counts.
    const auto note = slot.notes.find(slot.sequence[static_cast<size_t>(m_position)]);
    if (note != slot.notes.end() && note->second != nullptr)
        note->second->Play(false);
    ++m_position;
    ShowHands();
    ++m_score;
    m_scoreLabel->SetText(TSharedString::Format("%i", m_score));
    m_singer->GetSprite()->SetCurrentFrame(kSingerRightFrame);
    m_crab->OnCorrect(typed);
    KGame::OnCorrectKey(typed);
}

void KUnderseaGame::OnWrongKey(const TSharedString& typed)
{
    // A wrong key changes only the singer's frame: the position, the score and the hands stay as
    // they are.
    m_singer->GetSprite()->SetCurrentFrame(kSingerWrongFrame);
    KGame::OnWrongKey(typed);
}

void KUnderseaGame::SetWon()
{
    // Only flags and the sound change here; Update then counts kEndingMs before it sets
    // m_bFinished.
    m_bWon = true;
    const TMelodySlot& slot = m_slots[static_cast<size_t>(m_singerIndex)];
    if (slot.complete != nullptr)
        slot.complete->Play(false);
}

void KUnderseaGame::Update(int32_t gameTime)
{
    // Before the first correct key nothing updates, not even the objects, while a singer is
    // chosen.
    if (!m_bStarted)
        return;
    if (m_bWon) {
        // The unsigned subtraction still gives the elapsed milliseconds if the game time wraps.
        m_endTimer += static_cast<uint32_t>(gameTime) - static_cast<uint32_t>(m_lastUpdate);
        if (m_endTimer > kEndingMs)
            m_bFinished = true;
    } else {
        m_countdown->Update(gameTime);
        // An expired countdown sets both flags at once, with no ending delay as a win has.
        if (m_countdown->IsExpired()) {
            m_bLost = true;
            m_bFinished = true;
        }
    }
    m_lastUpdate = gameTime;
    KGame::Update(gameTime);
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void KUnderseaGame::Draw()
{
    TRenderer* renderer = TRenderer::GetInstance();
    // Drawing goes ahead without a renderer or a begun 2D pass; End2d is called only when Begin2d
    // succeeded.
    const bool began = renderer != nullptr && renderer->Begin2d();
    const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    KGame::Draw();
    m_countdown->GetLabel()->Draw(identity);
    if (began)
        renderer->End2d();
}

void KUnderseaGame::PressRightArrow()
{
    // The choice wraps: from the last singer it goes to 0, and once the game has started the
    // arrows do nothing.
    if (!m_bStarted)
        ChangeSinger(m_singerIndex == kSingerCount - 1 ? 0 : m_singerIndex + 1);
}

void KUnderseaGame::PressLeftArrow()
{
    if (!m_bStarted)
        ChangeSinger(m_singerIndex == 0 ? kSingerCount - 1 : m_singerIndex - 1);
}

void KUnderseaGame::ChangeSinger(int index)
{
    m_singerIndex = index;
    // The old singer is only hidden; it stays among the game's objects.
    m_singer->m_visible = false;
    m_singer = KSinger::Create(this, index);
    AddObject(m_singer);
    m_singer->SetPosition(kSingerX, kSingerY, 0);
}

}  // namespace TolvaGames
