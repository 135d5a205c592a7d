// The game state: handler chains (consuming, the order of answers, "++"
// counting, the yes/no questions), its built-in muting, and its life with the
// platform.
#include "framework/game_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/framework/platform_test_support.h"

namespace {

using platform_test::Log;

// A handler for the tables: it writes what it is offered and asked to a log
// shared by the handlers of a case.
struct HandlerSpec {
    // Each log line starts with this name, and Query appends it to the answer it passes on, so the
    // log and the answers both show which handler acted.
    const char* name;
    // OnValue returns true only when the offered key equals this one; when it is null, the handler
    // consumes nothing.
    const char* consumes = nullptr;    // the key it consumes
    const char* answersFor = nullptr;  // the key it answers: the answer so far with its name appended
    // These are the canned answers to the four yes/no questions. Each question is logged as
    // "<name> asked <question>" before its answer is returned.
    bool restart = false;
    bool menu = false;
    bool mute = false;
    bool held = false;
};

class TableHandler final : public TGameStateHandler {
public:
    // The log is held by reference, so it must outlive the handler. The tests declare it before
    // the platform that owns the game state, so it is destroyed later.
    TableHandler(const HandlerSpec& spec, Log& log) : m_spec(spec), m_log(log) { }
    // The destructor logs, so LivesFromThePlatformToItsShutDown can see when and in what order the
    // game state destroys its handlers.
    ~TableHandler() override { m_log.push_back(std::string(m_spec.name) + " destroyed"); }

    bool OnValue(const char* key, const char* value) override
    {
        m_log.push_back(std::string(m_spec.name) + " " + key + "=" + value);
        // Returning true consumes the value; per the table cases, a consumed value is still stored
        // but no later handler is offered it.
        return m_spec.consumes && std::string(key) == m_spec.consumes;
    }
    const char* Query(const char* key, const char* current) override
    {
        // A handler that does not answer this key returns `current` untouched, so a chain only
        // grows at matching handlers.
        if (!m_spec.answersFor || std::string(key) != m_spec.answersFor)
            return current;
        // The answer lives in a member so the returned pointer stays valid after Query returns.
        // Example: with current "x", A returns "xA" and B then returns "xAB".
        m_answer = std::string(current) + m_spec.name;
        return m_answer.c_str();
    }
    bool QueryRestartMode() override { return Asked("restart", m_spec.restart); }
    bool QueryJumpToMenu() override { return Asked("menu", m_spec.menu); }
    bool QueryMuteGame() override { return Asked("mute", m_spec.mute); }
    bool IsGameHeld() override { return Asked("held", m_spec.held); }

private:
    // Logging before answering lets the expected logs show exactly which handlers a question
    // reached before the chain stopped.
    bool Asked(const char* question, bool answer)
    {
        m_log.push_back(std::string(m_spec.name) + " asked " + question);
        return answer;
    }

    HandlerSpec m_spec;
    Log& m_log;
    std::string m_answer;
};

class GameStateTest : public ::testing::Test {
protected:
    platform_test::PlatformEnvironment env;
};

TEST_F(GameStateTest, HandlerChains)
{
    // One step: "set k=v", "get k" (expecting `result`), or one of the questions
    // "restart", "menu", "mute", "held" (expecting "1" or "0").
    struct Step {
        const char* action;
        const char* result = nullptr;
    };
    struct Case {
        const char* name;
        std::vector<HandlerSpec> handlers;
        std::vector<Step> steps;
        Log log;  // what the handlers saw, in order
    };
    // Worked example for the case where ++ counts from the handlers' answer: "score=1" is stored,
    // and handler "7" appends its name, so the value read is "17". "++score" counts that up to 18,
    // handlers are offered "score=18", and the read gives "18" plus "7", which is "187".
    const Case cases[] = {
        {"every handler sees a value, in the order they were added",
         {{"A"}, {"B"}},
         {{"set level=3"}, {"get level", "3"}},
         {"A level=3", "B level=3"}},
        {"a consumed value reaches no later handler but is stored",
         {{"A", "pause"}, {"B"}},
         {{"set pause=1"}, {"set other=2"}, {"get pause", "1"}},
         {"A pause=1", "A other=2", "B other=2"}},
        {"answers are passed along in order, the last counts",
         {{"A", nullptr, "mode"}, {"B", nullptr, "mode"}},
         {{"set mode=x"}, {"get mode", "xAB"}, {"get never", ""}},
         {"A mode=x", "B mode=x"}},
        {"a key nobody knows answers the stored value, or nothing",
         {{"A", nullptr, "mode"}},
         {{"set sublevel=2"}, {"get sublevel", "2"}, {"get unset", ""}},
         {"A sublevel=2"}},
        {"++ counts up from 41, whatever value is given",
         {{"A"}},
         {{"set score=41"}, {"set ++score=7"}, {"get score", "42"}},
         {"A score=41", "A score=42"}},
        {"++ counts up from nothing", {}, {{"set ++score=x"}, {"set ++score="}, {"get score", "2"}}, {}},
        {"++ counts from the handlers' answer",
         {{"7", nullptr, "score"}},
         {{"set score=1"}, {"set ++score=0"}, {"get score", "187"}},
         {"7 score=1", "7 score=18"}},
        {"the questions stop at the first handler that says yes",
         {{"A", nullptr, nullptr, false, true, false, true}, {"B", nullptr, nullptr, true, true, false, false}},
         {{"restart", "1"}, {"menu", "1"}, {"held", "1"}},
         {"A asked restart", "B asked restart", "A asked menu", "A asked held"}},
        {"without a handler that says yes, the answer is no",
         {{"A"}, {"B"}},
         {{"restart", "0"}, {"held", "0"}},
         {"A asked restart", "B asked restart", "A asked held", "B asked held"}},
        {"muting: a handler's yes, else the stored value",
         {{"A", "mute"}, {"B", nullptr, nullptr, false, false, false, false}},
         {{"mute", "0"}, {"set mute=2"}, {"mute", "1"}},
         {"A asked mute", "B asked mute", "A mute=2", "A asked mute", "B asked mute"}},
        {"no handlers: the stored mute value decides",
         {},
         {{"mute", "0"}, {"set mute=1"}, {"mute", "1"}, {"set mute=0"}, {"mute", "0"}, {"held", "0"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;  // outlives the handlers
        // Each case gets a fresh platform and so a fresh game state. Because `running` is declared
        // after `log`, it is destroyed first and takes the handlers with it while the log still
        // exists.
        platform_test::PlatformUnderTest running(env);
        TGameState* state = TGameState::Get();
        ASSERT_NE(state, nullptr);
        for (const HandlerSpec& spec : c.handlers)
            state->AddHandler(std::make_unique<TableHandler>(spec, log));
        for (const Step& step : c.steps) {
            const std::string action = step.action;
            // rfind with position 0 is a prefix test. Anything not starting with "set " or "get "
            // is taken as one of the four questions.
            if (action.rfind("set ", 0) == 0) {
                // The split is at the first '='. For example, "set ++score=7" gives the key
                // "++score" and the value "7", and "set ++score=" gives an empty value.
                const size_t equals = action.find('=');
                state->SetValue(action.substr(4, equals - 4).c_str(), action.substr(equals + 1).c_str());
            } else if (action.rfind("get ", 0) == 0) {
                // For keys that were never stored and that no handler answers, the expected result
                // is "".
                EXPECT_STREQ(state->GetState(action.substr(4).c_str()).CStr(), step.result) << action;
            } else {
                bool answer = false;
                if (action == "restart")
                    answer = state->QueryRestartMode();
                else if (action == "menu")
                    answer = state->QueryJumpToMenu();
                else if (action == "mute")
                    answer = state->QueryMuteGame();
                else
                    answer = state->IsGameHeld();
                // An expected "1" means yes; any other expected result means no.
                EXPECT_EQ(answer, std::string(step.result) == "1") << action;
            }
        }
        // The whole sequence is compared, so a handler offered a consumed value, or asked a
        // question after a yes, fails the case.
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(GameStateTest, MuteSilencesOnceAndRestores)
{
    Log log;
    platform_test::PlatformUnderTest running(env);
    platform_test::RecordingSound& sound = *running.standIns.sound;
    sound.masterVolume = 0.8f;
    TGameState* state = TGameState::Get();

    ScriptSetState("mute", "1");
    ScriptSetState("mute", "1");
    ScriptSetState("mute", "3");  // still muted: no change of state
    // Only the first "1" changes the volume: repeated or other non-zero values leave it at 0 with
    // a single change counted.
    EXPECT_EQ(sound.masterVolume, 0.0f);
    EXPECT_EQ(sound.volumeChanges, 1);
    EXPECT_TRUE(state->QueryMuteGame());

    ScriptSetState("mute", "0");
    // Unmuting restores the volume that was set before muting, not a fixed level.
    EXPECT_EQ(sound.masterVolume, 0.8f);
    EXPECT_EQ(sound.volumeChanges, 2);
    EXPECT_FALSE(state->QueryMuteGame());
    ScriptSetState("mute", "");  // 0 again
    EXPECT_EQ(sound.volumeChanges, 2);

    // A handler that consumes "mute" keeps the sound as it is.
    state->AddHandler(std::make_unique<TableHandler>(HandlerSpec{"A", "mute"}, log));
    // With "mute" consumed, the volume is not touched, but the stored value is still updated, as
    // the next check shows.
    ScriptSetState("mute", "1");
    EXPECT_EQ(sound.masterVolume, 0.8f);
    EXPECT_EQ(sound.volumeChanges, 2);
    EXPECT_TRUE(state->QueryMuteGame());  // the stored value still says so
}

TEST_F(GameStateTest, MutingWithoutASoundManagerDoesNothing)
{
    platform_test::Parts parts;
    // The platform here runs without its sound part, so muting has nothing to silence.
    parts.sound = false;
    platform_test::PlatformUnderTest running(env, "", parts);
    ScriptSetState("mute", "1");
    ScriptSetState("mute", "0");
    // Even with no sound manager, the stored value follows the last set.
    EXPECT_TRUE(TGameState::Get()->GetState("mute") == "0");
}

TEST_F(GameStateTest, LivesFromThePlatformToItsShutDown)
{
    // Before any platform exists, Get returns null, and ScriptSetState must tolerate that without
    // effect.
    EXPECT_EQ(TGameState::Get(), nullptr);  // no platform yet
    ScriptSetState("level", "1");           // nothing to set it on
    Log log;
    {
        platform_test::PlatformUnderTest running(env);
        // GetExisting only reports the state and never creates it; Get creates it on first use and
        // then keeps returning the same one.
        EXPECT_EQ(TGameState::GetExisting(), nullptr);  // made on first use
        TGameState* state = TGameState::Get();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(TGameState::Get(), state);
        EXPECT_EQ(TGameState::GetExisting(), state);
        state->AddHandler(std::make_unique<TableHandler>(HandlerSpec{"A"}, log));
        state->AddHandler(std::make_unique<TableHandler>(HandlerSpec{"B"}, log));
        // A null handler is not counted.
        state->AddHandler(nullptr);
        EXPECT_EQ(state->GetHandlerCount(), 2);
        ScriptSetState("level", "1");
        EXPECT_TRUE(state->GetState("level") == "1");
        // The weak pointer shows whether Shutdown releases the last owner of the state.
        std::weak_ptr<TGameState> weak = TGameState::GetShared();
        running.platform->Shutdown();
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(TGameState::GetExisting(), nullptr);
    }
    // Both handlers saw the value once and were destroyed in the order they were added, during
    // Shutdown rather than at the end of the scope.
    EXPECT_EQ(log, (Log{"A level=1", "B level=1", "A destroyed", "B destroyed"}));
    // After shutdown, Get does not create a new state.
    EXPECT_EQ(TGameState::Get(), nullptr);
}

TEST_F(GameStateTest, ThePumpSaysSessionReadyOnceAndPassesHostCodes)
{
    Log log;
    platform_test::PlatformUnderTest running(env);
    // A fixed clock makes every pump call return a tick in this test.
    SetPlatformTimerSource([] { return 1000u; });
    TGameState::Get()->AddHandler(std::make_unique<TableHandler>(HandlerSpec{"A"}, log));
    EXPECT_EQ(running.NextEvent().kind, kEventTick);
    EXPECT_EQ(running.NextEvent().kind, kEventTick);
    // A host-code message with the value 7 is queued for the pump; handlers see it as
    // "windowmessage=7".
    running.window.queue.push_back(platform_test::Message(platform::MessageKind::HostCode, 7));
    EXPECT_EQ(running.NextEvent().kind, kEventTick);  // the code went to the window procedure
    // Every look at the queue asks whether the game is held (an idle pass
    // looks twice: before and after its wait); the notices come once each.
    Log notices;
    size_t asked = 0;
    for (const std::string& line : log) {
        if (line == "A asked held")
            ++asked;
        else
            notices.push_back(line);
    }
    // The count is a lower bound, because an idle pass asks twice and the number of passes may
    // vary.
    EXPECT_GE(asked, 3u);
    EXPECT_EQ(notices, (Log{"A sessionready=0", "A windowmessage=7"}));
}

}  // namespace
