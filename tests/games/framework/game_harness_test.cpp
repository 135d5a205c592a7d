// The games' harness itself: every rig starts the program-wide generators
// afresh, time moves only by hand, and the session stand-in reads back what
// the test gives it.
#include <gtest/gtest.h>

#include <vector>

#include "framework/platform.h"
#include "framework/random.h"
#include "tests/games/harness/game_test_support.h"

namespace {

std::vector<uint32_t> Draws()
{
    game_test::GameRig rig;
    return {TPlatform::Get()->Random(), TPlatform::Get()->Random(), static_cast<uint32_t>(CRand()),
            static_cast<uint32_t>(CRand())};
}

TEST(GameHarnessTest, EveryRigStartsTheGeneratorsAfresh)
{
    const std::vector<uint32_t> first = Draws();
    CRand();  // whatever ran between two tests
    EXPECT_EQ(Draws(), first);
    EXPECT_EQ(first[2], 41u);
}

TEST(GameHarnessTest, TimeMovesOnlyByHand)
{
    game_test::GameRig rig;
    EXPECT_EQ(rig.Clock().GetTime(), 0u);
    EXPECT_FALSE(rig.Clock().IsPaused());
    rig.Step(50);
    EXPECT_EQ(rig.Clock().GetTime(), 50u);
    rig.MoveTimer(7);
    EXPECT_EQ(rig.Clock().GetTime(), 57u);
}

TEST(GameHarnessTest, TheSessionReadsBackWhatTheTestSets)
{
    game_test::GameRig rig;
    std::unique_ptr<CClsRmBase> session = rig.Session("the cat sat", 4);
    EXPECT_EQ(session->GetPosition(), 4);
    EXPECT_EQ(session->GetState(), CClsRmBase::kStateRunning);
    EXPECT_EQ(session->GetExpectedCharText(), TSharedString("c"));
    session->SetWpm(42);
    session->SetAccuracy(0.75);
    EXPECT_EQ(session->GetWpm(), 42);
    EXPECT_DOUBLE_EQ(session->GetAccuracy(), 0.75);
}

}  // namespace
