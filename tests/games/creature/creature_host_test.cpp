// The creature lab's host on the game hosts' harness (a learner on a small
// syllabus, real sessions and generators, the in-memory store): made by its
// type name in a screen of its own with the two gauges beside it, the
// gauges it finds (or leaves out), its ends by the lab's flags, the typing
// mode when it goes, and a whole lab typed as character events with a pause
// and a Backspace, in both typing modes.
#include "games/creature/creature_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "games/creature/creature_game.h"
#include "games/creature/creature_pieces.h"
#include "screens/lesson/gauges.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "ui/image.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::Str;
using TolvaGames::KCreatureGame;
using TolvaGames::KDNA;

class CreatureHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    CreatureHostTest()
        : HostRig({{"games_fail_text", "\nOut of time.\nTry again."},
                   {"games_creature_text_lose", "\nToo many errors.\nTry again."}})
    {
    }

    // What the host's screen holds beside it.
    struct Screen {
        bool background = true;
        bool timeBar = true;
        const char* errorBarType = "KBar";  // null: none
    };

    // A window named as the screen names it; a bar gauge by the screen's
    // type name "KBar", else a picture.
    TWindow* Make(TWindow* parent, const char* type, const char* name)
    {
        std::unique_ptr<TWindow> window;
        if (std::string(type) == "KBar") {
            const TWindowCreator create = screen.rig.ui.manager->FindWindowType("KBar");
            EXPECT_NE(create, nullptr);
            window = create();
        } else if (std::string(type) == "Bitmap") {
            window = std::make_unique<TImage>();
        } else {
            window = std::make_unique<TWindow>();
        }
        window->SetName(name);
        return parent->AttachChild(std::move(window), false);
    }
    // The host by its type name in a screen of the shape given, with its
    // typing session's error limit out of the way; null `shape`: the host
    // stands alone, without a parent, when it starts.
    CreatureGame* Open(const Screen* shape)
    {
        const TWindowCreator create = screen.rig.ui.manager->FindWindowType("CreatureGame");
        EXPECT_NE(create, nullptr);
        std::unique_ptr<TWindow> window = create();
        EXPECT_TRUE(window->IsKindOf(CreatureGame::GetClassId()));
        EXPECT_TRUE(window->IsKindOf(BWordBankGame::GetClassId()));
        CreatureGame* host = static_cast<CreatureGame*>(window.get());
        if (shape == nullptr) {
            host->PostInit(MapStyle());
            layer->AttachChild(std::move(window), false);
        } else {
            TWindow* dialog = Make(layer, "Window", "creaturescreen");
            if (shape->background) {
                TWindow* background = Make(dialog, "Bitmap", "game_background_image");
                if (shape->timeBar)
                    Make(background, "KBar", "timeBar");
                if (shape->errorBarType != nullptr)
                    Make(background, shape->errorBarType, "errorBar");
            }
            dialog->AttachChild(std::move(window), false);
            host->PostInit(MapStyle());
        }
        if (host->GetLessonRecord() != nullptr)
            host->GetLessonRecord()->SetMaxErrors(255);
        return host;
    }
    void Close()
    {
        layer->DeleteChildren();
        screen.rig.ui.manager->FlushDeletions();
    }
    // The shown strand of a colour.
    static std::shared_ptr<KDNA> Shown(KCreatureGame& game, int colour)
    {
        const auto& strands = game.GetStrands();
        return strands[static_cast<size_t>(colour)]->m_visible ? strands[static_cast<size_t>(colour)]
                                                               : strands[static_cast<size_t>(colour + 5)];
    }
    // The word a letter picks: the first shown strand, A then B of each
    // colour in turn, whose word starts with it.
    static std::string PickedBy(KCreatureGame& game, char letter)
    {
        for (int colour = 0; colour < KCreatureGame::kColours; ++colour) {
            for (const int index : {colour, colour + KCreatureGame::kColours}) {
                const auto& strand = game.GetStrands()[static_cast<size_t>(index)];
                if (strand->m_visible && !strand->GetWord().IsEmpty() && strand->GetWord().CharAt(0) == letter)
                    return Str(strand->GetWord());
            }
        }
        return "";
    }
    // Picks by the first letter of the colour's shown word (an earlier
    // colour's strand takes it when it shares the letter, as a player would
    // see) and types the picked word to its end as characters; false when
    // the host refused a key.
    static bool TypeWord(CreatureGame& host, int colour)
    {
        KCreatureGame& game = *host.GetCreatureGame();
        const std::string word = PickedBy(game, Str(Shown(game, colour)->GetWord())[0]);
        EXPECT_FALSE(word.empty());
        bool taken = true;
        for (const char c : word)
            taken = host.OnChar(static_cast<uint8_t>(c)) && taken;
        return taken;
    }
};

TEST_F(CreatureHostTest, TheGaugesAreFoundByNameBesideTheHost)
{
    const struct {
        const char* what;
        bool alone;
        Screen shape;
        bool time;
        bool error;
    } rows[] = {
        {"both gauges", false, {}, true, true},
        {"no background", false, {false, true, "KBar"}, false, false},
        {"no time bar", false, {true, false, "KBar"}, false, true},
        {"no error bar", false, {true, true, nullptr}, true, false},
        {"an error bar of another type", false, {true, true, "Bitmap"}, true, false},
        {"no parent", true, {}, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CreatureGame* host = Open(row.alone ? nullptr : &row.shape);
        KCreatureGame* game = host->GetCreatureGame();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->GetTimeGauge() != nullptr, row.time);
        EXPECT_EQ(game->GetErrorGauge() != nullptr, row.error);
        if (row.time) {
            EXPECT_EQ(game->GetTimeGauge()->GetName(), TSharedString("timeBar"));
        }
        // The lab plays the same without a gauge: a letter that starts no
        // word is an error, and the first letter starts the clock.
        ASSERT_TRUE(host->OnChar('#'));
        EXPECT_EQ(game->GetErrors(), 1);
        EXPECT_TRUE(game->IsStarted());
        game->Update(game->GetElapsedTime() + 1000);
        EXPECT_FLOAT_EQ(game->GetTimeLeft(), 119.0f);
        if (row.error) {
            EXPECT_FLOAT_EQ(game->GetErrorGauge()->GetValue(), 1.0f / 25.0f);
        }
        Close();
    }
}

TEST_F(CreatureHostTest, TheLabsFlagsChooseTheEnd)
{
    const Screen shape;
    const struct {
        const char* what;
        const char* body;  // empty: the session's result
    } rows[] = {
        {"out of time", "Out of time.\nTry again."},
        {"too many errors", "Too many errors.\nTry again."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CreatureGame* host = Open(&shape);
        KCreatureGame* game = host->GetCreatureGame();
        ASSERT_NE(game, nullptr);
        const bool byTime = std::string(row.what) == "out of time";
        ASSERT_TRUE(host->OnChar('#'));
        const int32_t start = game->GetElapsedTime();
        if (byTime) {
            game->Update(start + 120000);
        } else {
            for (int i = 0; i < 25; ++i)
                ASSERT_TRUE(host->OnChar('#'));
        }
        ASSERT_TRUE(game->IsLost());
        EXPECT_EQ(game->IsTimeOut(), byTime);
        // Nothing until the lab is done.
        host->OnTimer();
        EXPECT_EQ(RunQueue(), "");
        game->Update(start + 120500);
        ASSERT_TRUE(game->IsDone());
        host->OnTimer();
        host->OnTimer();
        EXPECT_EQ(RunQueue(), std::string("scripts/endtypinggame.lua|creature|#") + row.body + ";");
        EXPECT_EQ(TimeUps(), 1);
        EXPECT_EQ(host->GetSession(), nullptr);
        CloseHosts();
    }
}

TEST_F(CreatureHostTest, TheTypingModeComesBackByTheHostsRule)
{
    enum class User { kStandard, kTenKey, kKeptByGamesHallCheckout };
    const struct {
        User user;
        int modeAfter;
        bool resultFlagAfter;
    } rows[] = {
        {User::kStandard, 0, true},
        // Nothing was switched: nothing is called, the result flag stays.
        {User::kTenKey, 1, true},
        // A mode kept for a while comes back and is forgotten.
        {User::kKeptByGamesHallCheckout, 0, false},
    };
    const Screen shape;
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.user));
        CTolvaDoc& doc = screen.Doc();
        doc.SetMode(row.user == User::kStandard ? 0 : 1);
        if (row.user == User::kKeptByGamesHallCheckout) {
            doc.SetMode(0);
            doc.SetModeKeepingPrevious(1);
        }
        doc.SetResultFlag(true);
        CreatureGame* host = Open(&shape);
        EXPECT_EQ(host->GetTypingMode(), doc.GetProfile().GetMode());
        Close();
        EXPECT_EQ(doc.GetMode(), row.modeAfter);
        EXPECT_EQ(doc.GetKeptMode(), -1);
        EXPECT_EQ(doc.GetResultFlag(), row.resultFlagAfter);
    }
}

TEST_F(CreatureHostTest, WithoutTheApplicationStateTheHostGoesQuietly)
{
    const Screen shape;
    {
        game_test::SoundLog sounds;
        screen.Doc().SetMode(1);
        Open(&shape);
        Close();
        // With the application: the lab's music is asked for (missing in
        // this fixture, so nothing plays and nothing is stopped).
        EXPECT_NE(std::find(sounds.lines.begin(), sounds.lines.end(), "missing games/creature/sfx/Dnagame.ogg 1001"),
                  sounds.lines.end());
        for (const std::string& line : sounds.lines)
            EXPECT_EQ(line.rfind("missing ", 0), 0u) << line;
        EXPECT_EQ(screen.Doc().GetMode(), 1);
    }
    CreatureGame* host = Open(&shape);
    ASSERT_NE(host->GetSession(), nullptr);
    // The application goes first, as at shutdown; the host must not reach
    // its freed document.
    CAppState::Destroy();
    ASSERT_EQ(CAppState::GetExisting(), nullptr);
    Close();
    EXPECT_EQ(CAppState::GetExisting(), nullptr);
}

// A whole lab typed as character events, the words picked by colour, with
// a pause and a Backspace on the way: one end dialog with the session's
// result.
class CreatureHostModeTest : public CreatureHostTest, public ::testing::WithParamInterface<int> { };

TEST_P(CreatureHostModeTest, AWholeLabTypedWinsOnce)
{
    screen.Doc().SetMode(GetParam());
    const Screen shape;
    CreatureGame* host = Open(&shape);
    KCreatureGame* game = host->GetCreatureGame();
    ASSERT_NE(game, nullptr);
    CClsRmBase& session = *host->GetSession();
    ASSERT_NE(game->GetTimeGauge(), nullptr);
    ASSERT_NE(game->GetErrorGauge(), nullptr);
    // The bank holds 60 words at least (a ten-key bank holds more).
    EXPECT_GE(game->GetWordList().size(), static_cast<size_t>(KCreatureGame::kBankWords));

    const int colours[15] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        if (i == 4) {
            // Esc pauses, no error; keys are refused until the game resumes.
            const int errors = session.GetErrorCount();
            EXPECT_TRUE(host->OnChar(27));
            EXPECT_TRUE(host->IsPaused());
            EXPECT_EQ(RunQueue(), "scripts/pausegame.lua|creature|;");
            EXPECT_FALSE(host->OnChar('a'));
            screen.Lua("ResumeGame()");
            EXPECT_FALSE(host->IsPaused());
            EXPECT_EQ(session.GetErrorCount(), errors);
            EXPECT_EQ(game->GetErrors(), 0);
            // Backspace is refused and reaches nobody.
            EXPECT_FALSE(host->OnChar(8));
        }
        ASSERT_TRUE(TypeWord(*host, colours[i]));
        EXPECT_EQ(session.GetErrorCount(), game->GetErrors());
        if (game->IsWon())
            break;
    }
    // Words typed whole until the creature is complete.
    for (int extra = 0; extra < 60 && !game->IsWon(); ++extra)
        ASSERT_TRUE(TypeWord(*host, extra % 5));
    ASSERT_TRUE(game->IsWon());
    EXPECT_EQ(session.GetErrorCount(), 0);
    host->OnTimer();
    EXPECT_EQ(RunQueue(), "");
    game->Update(game->GetElapsedTime() + 5000);
    ASSERT_TRUE(game->IsDone());
    host->OnTimer();
    host->OnTimer();
    const std::string dialogs = RunQueue();
    EXPECT_EQ(dialogs.rfind("scripts/endtypinggame.lua|creature|#", 0), 0u) << dialogs;
    EXPECT_EQ(dialogs.find(';'), dialogs.size() - 1) << "one dialog: " << dialogs;
    EXPECT_EQ(TimeUps(), 1);
    EXPECT_EQ(host->GetSession(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, CreatureHostModeTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Standard" : "TenKey"; });

}  // namespace
