/*
 * Tests TClock against a platform timer that the fixture drives by hand. SetUp routes the timer to
 * the fixture's now value, and TearDown restores the system source. A clock starts paused at 0,
 * Start returns how long it was paused, Pause reports whether it was already paused, and SetTime
 * and Stop keep or force the paused state. The last tests cover counting across the 32-bit timer
 * wrap and the real system timer.
 */
#include "framework/clock.h"

#include <gtest/gtest.h>

#include "framework/platform_timer.h"

namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this, so each change to now is seen at once. TearDown must clear the
        // source before the fixture is destroyed, or the source would refer to a dead object.
        SetPlatformTimerSource([this] { return now; });
    }
    void TearDown() override { SetPlatformTimerSource(nullptr); }

    uint32_t now = 0;
};

TEST_F(ClockTest, NewClockIsPausedAtZero)
{
    now = 700;
    TClock clock;
    EXPECT_TRUE(clock.IsPaused());
    now = 5000;
    EXPECT_EQ(clock.GetTime(), 0u);
    EXPECT_TRUE(clock.Pause());  // already paused
}

TEST_F(ClockTest, PausedAndResumedContinuesWhereItStopped)
{
    TClock clock;
    now = 1000;
    EXPECT_EQ(clock.Start(), 0u);  // first start: time 0
    now = 1500;
    EXPECT_EQ(clock.GetTime(), 500u);
    EXPECT_FALSE(clock.Pause());
    now = 3000;
    EXPECT_EQ(clock.GetTime(), 500u);  // frozen
    now = 4000;
    // The clock was paused at 1500 and restarted at 4000, so Start returns 2500.
    EXPECT_EQ(clock.Start(), 2500u);  // how long it stood still
    EXPECT_EQ(clock.GetTime(), 500u);
    now = 4100;
    EXPECT_EQ(clock.GetTime(), 600u);

    // Starting a running clock changes nothing.
    EXPECT_EQ(clock.Start(), 0u);
    EXPECT_EQ(clock.GetTime(), 600u);

    // A second pause and resume adds up.
    clock.Pause();
    now = 4600;
    EXPECT_EQ(clock.Start(), 500u);
    now = 4700;
    EXPECT_EQ(clock.GetTime(), 700u);
}

TEST_F(ClockTest, SetTimeKeepsThePausedState)
{
    TClock clock;
    now = 100;
    // While paused, SetTime returns the new time, and that time does not advance with the timer.
    EXPECT_EQ(clock.SetTime(300), 300u);
    now = 900;
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_EQ(clock.GetTime(), 300u);

    clock.Start();  // the first start sets the time to 0
    now = 950;
    EXPECT_EQ(clock.GetTime(), 50u);
    clock.SetTime(10000);
    now = 1000;
    // The clock was set to 10000 at 950 and read at 1000, so the result is 10000 + 50.
    EXPECT_EQ(clock.GetTime(), 10050u);
    EXPECT_FALSE(clock.IsPaused());
}

TEST_F(ClockTest, StopResetsToZeroAndPauses)
{
    TClock clock;
    now = 0;
    clock.Start();
    now = 800;
    clock.Stop();
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_EQ(clock.GetTime(), 0u);
    now = 2000;
    clock.Start();
    now = 2250;
    EXPECT_EQ(clock.GetTime(), 250u);
}

TEST_F(ClockTest, CountsAcrossThePlatformTimerWrap)
{
    TClock clock;
    now = 0xFFFFFF00u;
    clock.Start();
    now = 0x00000100u;
    // The timer wraps from 0xFFFFFF00 to 0x100: 0x100 ticks before the wrap plus 0x100 after it
    // give 0x200, as unsigned subtraction works modulo 2^32.
    EXPECT_EQ(clock.GetTime(), 0x200u);
    clock.Pause();
    now = 0x00000300u;
    EXPECT_EQ(clock.Start(), 0x200u);
    EXPECT_EQ(clock.GetTime(), 0x200u);
}

TEST(PlatformTimerTest, SystemClockStartsNearZeroAndNeverGoesBack)
{
    SetPlatformTimerSource(nullptr);
    RestartPlatformTimer();
    const uint32_t first = GetPlatformTimer();
    // A restart brings the system timer back near zero, so the first reading stays below 1000.
    EXPECT_LT(first, 1000u);
    const uint32_t second = GetPlatformTimer();
    EXPECT_GE(second, first);

    SetPlatformTimerSource([] { return 42u; });
    EXPECT_EQ(GetPlatformTimer(), 42u);
    SetPlatformTimerSource(nullptr);
    // The fake source returning 42 did not disturb the system timer, which resumes at or after the
    // earlier reading.
    EXPECT_GE(GetPlatformTimer(), second);
}

}  // namespace
