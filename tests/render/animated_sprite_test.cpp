// Animated sprites: animations run by their scripts on the platform's task
// list with a timer moved by hand: the default animation, the library's
// frames, fades, loops and pauses, waits that cannot yield, dying, loading
// and running other animation files, errors, and a sprite or its scripts
// going away while its own animation runs.
#include "render/animated_sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "render/animated_texture.h"
#include "render/animation_script.h"
#include "tests/render/sprite_test_support.h"
#include "tests/ui/script_test_support.h"
#include "ui/animation_script_host.h"
#include "ui/lua_binding.h"
#include "ui/lua_handles.h"

namespace {

using sprite_test::AnmFrame;
using sprite_test::MakeAnm;
using sprite_test::PlatformRig;

// Four 8 x 8 frames side by side: red, green, blue, yellow.
constexpr uint32_t kFrameColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// Builds the shared atlas as a 32 x 8 PNG whose column x takes colour kFrameColours[x / 8], so
// frame i covers columns 8i to 8i + 7; column 17, for example, gives 17 / 8 = 2, which is blue.
std::string Atlas()
{
    // Row-major, one uint32_t per pixel: pixel (x, y) sits at y * 32 + x, for 256 entries in all.
    std::vector<uint32_t> pixels(32 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[y * 32 + x] = kFrameColours[x / 8];
    return image_test::WriteRgbaPng(32, 8, pixels);
}

class AnimatedSpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripts must be installed before any texture is loaded or played. TearDown clears
        // the factory again so no test leaves one behind for the next.
        InstallAnimationScripts();
        // Every .anm file made by Animation names atlas.png, so the atlas is registered once for
        // the whole fixture.
        rig.files.Add("anim/atlas.png", Atlas());
    }
    void TearDown() override { SetAnimationScriptFactory(nullptr); }

    // "anim/<name>.anm": `frames` frames of the atlas (registration point
    // (2, 2)) and the script (none: the default one).
    std::shared_ptr<TAnimatedTexture> Animation(const std::string& name, int frames, const char* script = nullptr)
    {
        std::vector<AnmFrame> list;
        for (int i = 0; i < frames; ++i) {
            AnmFrame f;
            // Frame i takes atlas column i % 4, so a fifth frame would be red again; only x, the
            // size and the registration point are set.
            f.x = (i % 4) * 8;
            f.w = 8;
            f.h = 8;
            f.regx = 2;
            f.regy = 2;
            list.push_back(f);
        }
        // `text` outlives the MakeAnm call because its address is passed. A null `script` passes
        // nullptr rather than an empty string, which gives the default animation.
        const std::string text = script ? script : "";
        rig.files.Add("anim/" + name + ".anm", MakeAnm(2, "atlas.png", list, script ? &text : nullptr));
        // The name is looked up without the .anm extension.
        return TAnimatedTexture::Get(("anim/" + name).c_str(), "", "");
    }

    std::shared_ptr<TAnimatedSprite> Sprite(const std::shared_ptr<TAnimatedTexture>& texture)
    {
        auto sprite = TAnimatedSprite::Create(0);
        sprite->SetTexture(texture);
        return sprite;
    }

    static lua_State* HostState(const TAnimatedSprite& sprite)
    {
        // Null before RegisterScriptFunctions or Play has made a host, and again after die() or a
        // cleared task list has removed it.
        return sprite.GetHost() ? sprite.GetHost()->GetLuaState() : nullptr;
    }
    static std::string Global(const TAnimatedSprite& sprite, const char* name)
    {
        return script_test::Global(HostState(sprite), name);
    }
    static std::string Run(const TAnimatedSprite& sprite, const std::string& code)
    {
        return script_test::RunLua(HostState(sprite), code);
    }

    // The tests below count the host itself as one listed task and a running animation as another.
    int ListedTasks() { return rig.Tasks().Count(); }

    PlatformRig rig{48, 32};
};

TEST_F(AnimatedSpriteTest, WithoutAScriptEveryFrameShowsFor60ms)
{
    auto sprite = Sprite(Animation("plain", 3));
    sprite->Play("DoAnim");
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    EXPECT_TRUE(sprite->IsPlaying(0));
    // The default animation changes frame every 60 ms: 59 ms leaves frame 0, 60 ms gives frame 1,
    // 120 ms frame 2, and at 180 ms the animation ends on that last frame.
    rig.Advance(59);
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    rig.Advance(1);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    rig.Advance(60);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);
    EXPECT_TRUE(sprite->IsPlaying(0));
    rig.Advance(60);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2) << "the last frame stays";
    EXPECT_FALSE(sprite->IsPlaying(0));
    // IsDone asks whether a host is left, not whether the animation has ended.
    EXPECT_FALSE(sprite->IsDone(0)) << "the host stays until the sprite dies";
}

TEST_F(AnimatedSpriteTest, LibraryAnimations)
{
    struct Case {
        const char* name;
        const char* script;
        std::vector<int> frames;    // after Play, then after every 10 ms
        std::vector<float> alphas;  // the same moments; empty: not checked
    };
    // Each case checks right after Play and then every 10 ms. Frame numbers in scripts start at 1,
    // so frames{3, 1} shows 2 then 0. fadeout(4) lowers alpha by a quarter per frame shown, and
    // fadein(2) raises it by a half from 0. pause(25) runs out at 25 ms, so frame 2 is first seen
    // at 30 ms; showFrame then holds frame 2 for one delay of 20 ms before frame 3, which shows at
    // 50 ms.
    const Case cases[] = {
        {"frames are numbered from 1", "function DoAnim() delay(10) frames{3, 1} end", {2, 0, 0}, {}},
        {"fade out over four frames",
         "function DoAnim() delay(10) fadeout(4) frames{1,1,1,1,1} end",
         {},
         {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}},
        {"fade in",
         "function DoAnim() delay(10) setAlpha(0) fadein(2) frames{1,2,3} end",
         {0, 1, 2},
         {0.5f, 1.0f, 1.0f}},
        {"loop", "function DoAnim() delay(10) loop(2, {1, 2}) end", {0, 1, 0, 1}, {}},
        {"pause and showFrame",
         "function DoAnim() delay(20) SetCurrentFrame(1) pause(25) SetCurrentFrame(2) "
         "showFrame() SetCurrentFrame(3) end",
         {1, 1, 1, 2, 2, 3},
         {}},
        {"globals stay visible",
         "function DoAnim() delay(10) frames{2, 4} SetCurrentFrame(count + frame) end",
         {1, 3, 6},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = Sprite(Animation("lib", 4, c.script));
        sprite->Play("DoAnim");
        // The step count is the longer of the two lists, so a case may check only frames or only
        // alpha.
        const size_t steps = std::max(c.frames.size(), c.alphas.size());
        for (size_t i = 0; i < steps; ++i) {
            // Step 0 reads the state left by Play's first resume, before any time has passed.
            if (i > 0)
                rig.Advance(10);
            if (i < c.frames.size()) {
                EXPECT_EQ(sprite->GetCurrentFrame(), c.frames[i]) << "step " << i;
            }
            if (i < c.alphas.size()) {
                EXPECT_FLOAT_EQ(sprite->GetDrawParams().alpha, c.alphas[i]) << "step " << i;
            }
        }
    }
}

TEST_F(AnimatedSpriteTest, PauseHoldsTheTreeAndResumesAMillisecondLater)
{
    // An endless frames{1, 2} loop, so both sprites keep playing until paused.
    const char* looping = "function DoAnim() delay(10) while true do frames{1, 2} end end";
    auto texture = Animation("loop", 2, looping);
    auto parent = Sprite(texture);
    auto child = Sprite(texture);
    // A child with no animation, so that a pause over the whole tree also passes a sprite that has
    // nothing to suspend.
    auto quiet = TAnimatedSprite::Create(0);  // never plays
    parent->AddChild(child);
    parent->AddChild(quiet);
    parent->Play("DoAnim");
    child->Play("DoAnim");
    rig.Advance(10);
    ASSERT_EQ(parent->GetCurrentFrame(), 1);
    ASSERT_EQ(child->GetCurrentFrame(), 1);

    // Depth -1 reaches every descendant. For 100 ms neither sprite moves off frame 1, yet both
    // still count as playing.
    parent->Pause(true, -1);
    rig.Advance(100);
    EXPECT_EQ(parent->GetCurrentFrame(), 1);
    EXPECT_EQ(child->GetCurrentFrame(), 1);
    EXPECT_TRUE(parent->IsPlaying(0)) << "suspended, not ended";
    EXPECT_TRUE(child->IsPlaying(0));

    // After resuming, the animation runs again 1 ms later instead of waiting out the old 10 ms
    // delay, so the loop wraps from frame 1 back to frame 0.
    parent->Pause(false, -1);
    rig.Advance(1);
    EXPECT_EQ(parent->GetCurrentFrame(), 0);
    EXPECT_EQ(child->GetCurrentFrame(), 0);

    // Depth 0 leaves the children alone.
    parent->Pause(true, 0);
    // The unpaused child moves from 0 to 1 while the parent paused at depth 0 stays on 0.
    rig.Advance(10);
    EXPECT_EQ(parent->GetCurrentFrame(), 0);
    EXPECT_EQ(child->GetCurrentFrame(), 1);

    // A sprite without a running animation passes nothing on.
    auto holder = TAnimatedSprite::Create(0);
    holder->AddChild(child);
    // The child stays on frame 0 rather than moving to 1 after 10 ms, because the pause does not
    // pass through a holder that has no animation of its own.
    holder->Pause(true, -1);
    rig.Advance(10);
    EXPECT_EQ(child->GetCurrentFrame(), 0);
}

TEST_F(AnimatedSpriteTest, AWaitAfterAPauseFromInsideSchedulesTheTaskAgain)
{
    auto sprite = Sprite(Animation(
        "halt", 3, "function DoAnim() SetCurrentFrame(1) halt() WaitLuaNextFrame(10) SetCurrentFrame(2) end"));
    sprite->Play("DoAnim");
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    rig.Advance(10);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);
}

TEST_F(AnimatedSpriteTest, AWaitOfNoTimeLastsOneFrameInterval)
{
    auto sprite = Sprite(Animation("zero", 3,
                                   "function DoAnim() SetCurrentFrame(1) WaitLuaNextFrame(0) SetCurrentFrame(2) "
                                   "WaitLuaNextFrame(-5) SetCurrentFrame(0) end"));
    sprite->Play("DoAnim");
    // Advance(0) must not count as the due time of a zero wait.
    rig.Advance(0);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1) << "not due on every pass";
    // A wait of 0 or less lasts one frame interval, which comes to 12 ms in this rig: frame 1
    // still shows at 11 ms and frame 2 at 12 ms. The -5 wait then takes another 12 ms.
    rig.Advance(11);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    rig.Advance(1);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);
    rig.Advance(12);
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
}

TEST_F(AnimatedSpriteTest, DyingEndsTheAnimationForGood)
{
    auto sprite = Sprite(Animation("die", 3,
                                   "function DoAnim() SetCurrentFrame(1) die() end\n"
                                   "function Linger() die() SetCurrentFrame(1) WaitLuaNextFrame(10) "
                                   "SetCurrentFrame(2) end"));
    sprite->Play("DoAnim");
    // die() takes the host away at once, so IsDone is true even while Play is still on the call
    // stack.
    EXPECT_TRUE(sprite->IsDone(0));
    EXPECT_FALSE(sprite->IsPlaying(0));
    EXPECT_EQ(sprite->GetHost(), nullptr);
    rig.Advance(100);
    // The frame set before die() is kept, and no later time moves it.
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);

    // Code after die() runs up to the next wait, which is never over.
    sprite->SetCurrentFrame(0);
    // In Linger, SetCurrentFrame(1) after die() still runs, but SetCurrentFrame(2) behind the wait
    // never does.
    sprite->Play("Linger");
    EXPECT_TRUE(sprite->IsDone(0));
    rig.Advance(100);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);

    // The next Play builds a new host.
    sprite->SetCurrentFrame(0);
    // With the old host gone, this Play builds a new host and runs DoAnim again from the start.
    sprite->Play("DoAnim");
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
}

TEST_F(AnimatedSpriteTest, AWaitBehindANativeCallOnlyReschedules)
{
    auto sprite = Sprite(
        Animation("meta", 3,
                  "function DoAnim()\n"
                  "  local t = setmetatable({}, {__index = function() WaitLuaNextFrame(100) return 7 end})\n"
                  "  marker = t.x\n"
                  "  pcall(WaitLuaNextFrame, 100)\n"
                  "  SetCurrentFrame(1)\n"
                  "  coroutine.yield()\n"
                  "  SetCurrentFrame(2)\n"
                  "end"));
    // The wait inside the __index metamethod and the one under pcall cannot yield; they only set
    // the due time to 100 ms and the code carries on. The explicit coroutine.yield() is the first
    // real suspension.
    sprite->Play("DoAnim");
    EXPECT_EQ(Global(*sprite, "marker"), "7") << "the metamethod did not yield";
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    // Still frame 1 at 99 ms; the task becomes due at 100 ms, the time set by those non-yielding
    // waits.
    rig.Advance(99);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    rig.Advance(1);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2) << "the waits scheduled the task";
}

TEST_F(AnimatedSpriteTest, AWaitOutsideAnyAnimationNeitherSchedulesNorYields)
{
    auto sprite = Sprite(Animation("outside", 3,
                                   "function DoAnim() SetCurrentFrame(1) WaitLuaNextFrame(50) "
                                   "SetCurrentFrame(2) end"));
    // This builds the host without playing anything, so a wait run through it belongs to no
    // animation.
    sprite->RegisterScriptFunctions();
    ASSERT_NE(sprite->GetHost(), nullptr);
    // The wait returns at once and the code after it runs; no second task is listed beside the
    // host.
    EXPECT_EQ(Run(*sprite, "WaitLuaNextFrame(5) return 'went on'"), "went on");
    EXPECT_EQ(rig.Tasks().Count(), 1) << "the host only";

    sprite->Play("DoAnim");
    const int32_t due = sprite->GetRunningTask()->GetTask().GetDueTime();
    // Code run from outside while an animation is waiting leaves that animation's due time
    // untouched, so it still ends on its own 50 ms wait.
    EXPECT_EQ(Run(*sprite, "WaitLuaNextFrame(5) WaitLuaNextFrame() return 1"), "1");
    EXPECT_EQ(sprite->GetRunningTask()->GetTask().GetDueTime(), due);
    rig.Advance(50);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);
}

TEST_F(AnimatedSpriteTest, BoundFunctions)
{
    auto sprite = Sprite(Animation("bound", 3, "function DoAnim() end"));
    auto other = Animation("other", 2, "function DoAnim() frames{2} end");
    auto parent = TAnimatedSprite::Create(0);
    parent->AddChild(sprite);
    sprite->RegisterScriptFunctions();

    // Random(1, 7) is a whole number from 1 to 6; an empty range gives a.
    for (int i = 0; i < 300; ++i) {
        const uint32_t r = sprite->LuaRandom(1, 7);
        ASSERT_GE(r, 1u);
        ASSERT_LE(r, 6u);
    }
    EXPECT_EQ(Run(*sprite, "local r = Random(1, 7) return r >= 1 and r <= 6"), "true");
    EXPECT_EQ(Run(*sprite, "return Random(5, 5), Random(9, 9.9), random(3, 4)"), "5, 9, 3");

    // SetCurrentFrame, SetAlpha, SetLayer.
    Run(*sprite, "SetCurrentFrame(-2)");
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    Run(*sprite, "SetCurrentFrame(2.9) SetAlpha(0.25) SetLayer(-3)");
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);
    EXPECT_FLOAT_EQ(sprite->GetDrawParams().alpha, 0.25f);
    EXPECT_EQ(sprite->GetLayer(), -3);
    Run(*sprite, "SetCurrentFrame(7)");
    // The sprite keeps 7 while the shared texture stays on 2, the last frame it accepted.
    EXPECT_EQ(sprite->GetCurrentFrame(), 7) << "stored, though the texture has no such frame";
    EXPECT_EQ(sprite->GetAnimatedTexture()->GetCurrentFrame(), 2);

    // IsPlaying and Pause answer for the sprite.
    EXPECT_EQ(Run(*sprite, "return IsPlaying(-1), isPlaying()"), "false, false");

    // Load makes another file the animation texture; the drawn one stays.
    EXPECT_EQ(Run(*sprite, "return Load('anim/missing', '', '')"), "false");
    EXPECT_EQ(Run(*sprite, "return Load('anim/other', '', ''), GetScript()"), "true, function DoAnim() frames{2} end");
    EXPECT_EQ(sprite->GetAnimatedTexture(), other);
    // The texture that is drawn is not replaced by Load.
    EXPECT_NE(sprite->GetTexture(), std::static_pointer_cast<TTexture>(other));

    // RemoveSprite takes the sprite from its parent.
    Run(*sprite, "RemoveSprite() RemoveSprite()");
    EXPECT_EQ(sprite->GetParent(), nullptr);
    EXPECT_TRUE(parent->GetChildren().empty());
}

TEST_F(AnimatedSpriteTest, RunPlaysAnotherFileInsideTheAnimation)
{
    // The returned pointer is kept so the test can check that run{} switched the sprite's
    // animation texture to this one.
    auto other = Animation("second", 4, "function DoAnim() delay(10) frames{2, 3} end");
    auto sprite = Sprite(Animation("first", 4,
                                   "function DoAnim() delay(10) frames{1} run{'anim/second'} "
                                   "SetCurrentFrame(3) end"));
    sprite->Play("DoAnim");
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    rig.Advance(10);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    EXPECT_EQ(sprite->GetAnimatedTexture(), other);
    rig.Advance(10);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);
    rig.Advance(10);
    EXPECT_EQ(sprite->GetCurrentFrame(), 3);
    EXPECT_FALSE(sprite->IsPlaying(0));
    // The global count is left at 2 by the inner file's frames{2, 3}, in the same host.
    EXPECT_EQ(Global(*sprite, "count"), "2");

    // A file that does not load runs nothing.
    auto lone = Sprite(Animation("lone", 2, "function DoAnim() run{'anim/none', anim = 'X'} SetCurrentFrame(1) end"));
    lone->Play("DoAnim");
    EXPECT_EQ(lone->GetCurrentFrame(), 1);
}

TEST_F(AnimatedSpriteTest, ErrorsAreLogged)
{
    auto sprite = Sprite(
        Animation("errors", 3,
                  "function Early() error('early trouble') end\n"
                  "function Late() SetCurrentFrame(1) WaitLuaNextFrame(10) error('late trouble') end"));
    // Playing a function the script lacks is logged as a resume error and leaves nothing playing.
    sprite->Play("Missing");
    EXPECT_TRUE(rig.Logged("lua_resume error: "));
    EXPECT_FALSE(sprite->IsPlaying(0));

    sprite->Play("Early");
    EXPECT_TRUE(rig.Logged("lua_resume error: "));
    EXPECT_TRUE(rig.Logged("early trouble"));

    // The error after the wait surfaces only at the 10 ms tick, when the coroutine resumes. The
    // final 100 ms checks that nothing further runs.
    sprite->Play("Late");
    rig.Advance(10);
    EXPECT_TRUE(rig.Logged("late trouble"));
    EXPECT_FALSE(sprite->IsPlaying(0));
    EXPECT_EQ(sprite->GetCurrentFrame(), 1) << "the sprite keeps its last frame";
    rig.Advance(100);

    // A texture whose script does not compile: reported, nothing to play.
    auto broken = Sprite(Animation("broken", 1, "function DoAnim( frames{1} end"));
    broken->Play("DoAnim");
    EXPECT_TRUE(rig.Logged("DoLuaString"));
    EXPECT_FALSE(broken->IsPlaying(0));
}

// A sprite, or the scripts it retires, going away while its own animation
// runs: nothing may be freed under the running coroutine (checked by the
// sanitizer build).
TEST_F(AnimatedSpriteTest, ScriptsOutliveTheAnimationCodeThatEndsThem)
{
    struct Case {
        const char* name;
        const char* body;
        bool atTick;         // after the first wait, else in Play's resume
        bool removesSprite;  // the parent held the last reference
    };
    // The same body runs either within Play or at the first tick. When it calls RemoveSprite the
    // parent drops the last reference, so the sprite is freed while its own coroutine is still on
    // the stack.
    const Case cases[] = {
        {"RemoveSprite in Play", "RemoveSprite() SetCurrentFrame(2) frames{3}", false, true},
        {"RemoveSprite at a tick", "RemoveSprite() SetCurrentFrame(2) frames{3}", true, true},
        {"die() twice in Play", "die() die() SetCurrentFrame(2) frames{3}", false, false},
        {"die() twice at a tick", "die() die() SetCurrentFrame(2) frames{3}", true, false},
        {"die() then RemoveSprite() in Play", "die() RemoveSprite() SetCurrentFrame(2)", false, true},
        {"die() then RemoveSprite() at a tick", "die() RemoveSprite() SetCurrentFrame(2)", true, true},
        {"RemoveSprite() then die()", "RemoveSprite() die() die()", true, true},
        {"halt, RemoveSprite, wait", "halt() RemoveSprite() WaitLuaNextFrame(5) frames{1,2}", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With atTick, frames{2} waits 10 ms first, so the body runs from the timer instead of
        // from Play's resume.
        const std::string script = std::string("function DoAnim() delay(10) ") + (c.atTick ? "frames{2} " : "") +
                                   c.body + " end";
        auto parent = TAnimatedSprite::Create(0);
        std::weak_ptr<TAnimatedSprite> weak;
        {
            // The inner scope drops the test's reference, so only the parent keeps the sprite
            // alive.
            auto sprite = Sprite(Animation("gone", 4, script.c_str()));
            parent->AddChild(sprite);
            weak = sprite;
        }
        // lock() keeps the sprite alive only for the duration of the Play call.
        weak.lock()->Play("DoAnim");
        if (c.atTick)
            rig.Advance(10);
        EXPECT_EQ(weak.expired(), c.removesSprite);
        // No TAnimationRun may stay pending once the code that ended it has returned.
        EXPECT_EQ(TAnimationRun::GetPendingCount(), 0) << "deleted once the animation code ended";
        if (!weak.expired()) {
            EXPECT_TRUE(weak.lock()->IsDone(0));
            // Every body sets frame 2 after die() or RemoveSprite(), so a surviving sprite shows
            // 2.
            EXPECT_EQ(weak.lock()->GetCurrentFrame(), 2);
        }
        rig.Advance(100);
        parent.reset();
        // Releasing the parent must free the sprite and leave no task behind, including after
        // die() was called twice.
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(ListedTasks(), 0) << "no script is left in the task list";
    }
}

TEST_F(AnimatedSpriteTest, ASpriteDiesWhilePlayingOrAfterThePlatform)
{
    auto sprite = Sprite(Animation("long", 2, "function DoAnim() delay(10) while true do frames{1, 2} end end"));
    sprite->Play("DoAnim");
    // The host and the running animation each hold one listed task.
    EXPECT_EQ(ListedTasks(), 2);
    sprite->Stop();
    EXPECT_EQ(ListedTasks(), 1) << "the task is retired, the host stays";
    EXPECT_FALSE(sprite->IsPlaying(0));
    sprite->Play("DoAnim");
    // Destroying a sprite while it plays removes both of its tasks.
    sprite.reset();
    EXPECT_EQ(ListedTasks(), 0);

    // The platform clears its task list (at shut-down) before the sprite dies.
    auto late = Sprite(Animation("long", 2));
    late->Play("DoAnim");
    // Clearing the list drops the host. The later Stop and reset must cope with a list that no
    // longer holds the sprite's tasks.
    rig.Tasks().Clear();
    EXPECT_EQ(late->GetHost(), nullptr);
    EXPECT_FALSE(late->IsPlaying(0));
    late->Stop();
    late.reset();
}

TEST_F(AnimatedSpriteTest, ATableArgumentAfterTheTaskWasDeletedGoesToTheHost)
{
    static int s_seen = 0;
    auto sprite = Sprite(Animation("tables", 2, "function DoAnim() WaitLuaNextFrame(10) end"));
    sprite->Play("DoAnim");
    lua_State* L = HostState(*sprite);
    ASSERT_NE(L, nullptr);
    // The bound function records element 1 of the table it receives, -1 when that element is
    // missing, and -2 when no table arrives.
    BindFunction(
        L, "TakeTable", +[](TLuaTable* table) { s_seen = table ? table->GetInt(1, -1) : -2; });
    // The first stop retires the task, the second deletes it; "_SCRIPT"
    // named the task and goes back to the host.
    sprite->Stop();
    sprite->Play("DoAnim");
    sprite->Stop();
    sprite->Stop();
    // With the animation's task deleted, the table argument is still handed to the bound function
    // through the host's state.
    EXPECT_EQ(Run(*sprite, "TakeTable({5}) return 1"), "1");
    EXPECT_EQ(s_seen, 5);
    // The host's state maps back to the host itself as its script.
    EXPECT_EQ(TScript::FromState(L), dynamic_cast<TScript*>(sprite->GetHost()));
}

TEST_F(AnimatedSpriteTest, PlayingAndDoneAcrossTheTree)
{
    auto texture = Animation("tree", 2, "function DoAnim() delay(10) frames{1, 2} end");
    auto parent = TAnimatedSprite::Create(0);
    auto child = Sprite(texture);
    auto grandchild = Sprite(texture);
    parent->AddChild(child);
    child->AddChild(grandchild);
    // A tree with no host anywhere counts as done at every depth.
    EXPECT_TRUE(parent->IsDone(-1));
    grandchild->Play("DoAnim");
    // The depth counts levels below the sprite: 0 is the sprite itself, 1 its children, 2 its
    // grandchildren, and -1 all of them. Only the grandchild plays, so only depths 2 and -1 report
    // it.
    EXPECT_FALSE(parent->IsPlaying(0));
    EXPECT_FALSE(parent->IsPlaying(1));
    EXPECT_TRUE(parent->IsPlaying(2));
    EXPECT_TRUE(parent->IsPlaying(-1));
    EXPECT_TRUE(parent->IsDone(0));
    EXPECT_TRUE(parent->IsDone(1));
    EXPECT_FALSE(parent->IsDone(-1));
    // Two 10 ms steps play the grandchild's frames{1, 2} out.
    rig.Advance(10);
    rig.Advance(10);
    EXPECT_FALSE(parent->IsPlaying(-1));
    EXPECT_FALSE(parent->IsDone(-1)) << "ended, but the host is still there";
    // Die removes the grandchild's host, so the whole tree is done.
    grandchild->Die();
    EXPECT_TRUE(parent->IsDone(-1));
}

TEST_F(AnimatedSpriteTest, PlayNeedsAnAnimationTexture)
{
    auto sprite = TAnimatedSprite::Create(0);
    // A sprite with no texture still reports one frame. Play then builds neither a host nor a
    // task.
    EXPECT_EQ(sprite->GetFrameCount(), 1);
    sprite->Play("DoAnim");
    EXPECT_EQ(sprite->GetHost(), nullptr);
    EXPECT_EQ(ListedTasks(), 0);

    // A plain picture leaves the sprite without an animation texture.
    auto animated = Sprite(Animation("plain", 3));
    EXPECT_EQ(animated->GetFrameCount(), 3);
    // Setting a plain texture also clears the animation texture, so Play does nothing.
    animated->SetTexture(sprite_test::SolidTexture(4, 4, 0xFFFFFFFF));
    EXPECT_EQ(animated->GetAnimatedTexture(), nullptr);
    animated->Play("DoAnim");
    EXPECT_EQ(animated->GetHost(), nullptr);
}

TEST_F(AnimatedSpriteTest, RegisterScriptFunctionsGivesAFreshHostForANewTexture)
{
    auto sprite = Sprite(Animation("one", 4, "function DoAnim() SetCurrentFrame(1) WaitLuaNextFrame(10) end"));
    sprite->Play("DoAnim");
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    // Sets a global in the first host, which must not survive into the next one.
    Run(*sprite, "left_behind = 1");
    sprite->Stop();
    sprite->SetTexture(Animation("two", 4, "function DoAnim() SetCurrentFrame(3) end"));
    // After the texture changes, RegisterScriptFunctions builds a new host, so left_behind reads
    // nil and DoAnim comes from the new file.
    sprite->RegisterScriptFunctions();
    EXPECT_EQ(Global(*sprite, "left_behind"), "nil");
    sprite->Play("DoAnim");
    EXPECT_EQ(sprite->GetCurrentFrame(), 3);
}

TEST_F(AnimatedSpriteTest, EachSpriteDrawsItsOwnFrameOfASharedTexture)
{
    auto texture = Animation("shared", 4);
    auto a = Sprite(texture);
    auto b = Sprite(texture);
    a->SetCurrentFrame(1);
    b->SetCurrentFrame(3);
    // Each sprite keeps its own frame and position while sharing one texture.
    a->GetDrawParams() = TDrawParams(TVec2(10, 10), 1.0f, 1.0f, 0);
    b->GetDrawParams() = TDrawParams(TVec2(30, 10), 1.0f, 1.0f, 0);
    auto hidden = Sprite(texture);
    // -2 is refused and frame 0 stays; -1 is accepted and draws nothing.
    hidden->SetCurrentFrame(-2);
    EXPECT_EQ(hidden->GetCurrentFrame(), 0) << "below -1: ignored";
    hidden->SetCurrentFrame(-1);
    hidden->GetDrawParams() = TDrawParams(TVec2(10, 24), 1.0f, 1.0f, 0);
    rig.Frame([&] {
        a->Draw(TDrawParams(), -1);
        b->Draw(TDrawParams(), -1);
        hidden->Draw(TDrawParams(), -1);
    });
    // Registration point (2, 2) at the position.
    EXPECT_EQ(rig.LastFrame().Pixel(8, 8), kFrameColours[1]);
    EXPECT_EQ(rig.LastFrame().Pixel(15, 15), kFrameColours[1]);
    EXPECT_EQ(rig.LastFrame().Pixel(28, 8), kFrameColours[3]);
    EXPECT_EQ(rig.LastFrame().Pixel(7, 8), 0xFF000000u);
    // Frame 0 at (10, 24) would have covered (12, 26) in red.
    EXPECT_EQ(rig.LastFrame().Pixel(12, 26), 0xFF000000u) << "frame -1 shows nothing";
}

TEST_F(AnimatedSpriteTest, BoundsFollowTheRegistrationPoint)
{
    auto sprite = Sprite(Animation("bounds", 2));
    sprite->GetDrawParams() = TDrawParams(TVec2(20, 20), 1.0f, 1.0f, 0);
    TRect bounds;
    // Position (20, 20) minus the registration point (2, 2) gives the corner (18, 18). The 8 x 8
    // frame then reaches (26, 26).
    sprite->GetBounds(bounds, TDrawParams(), -1);
    EXPECT_EQ(bounds, TRect(18, 18, 26, 26));
    EXPECT_FALSE(sprite->GetDrawParams().flags & TDrawParams::kUseCentre) << "the flag is set for the call only";

    // Flipping mirrors the registration point to 8 - 2 = 6 on each axis, so the corner moves to 20
    // - 6 = 14 and the bounds become (14, 14) to (22, 22).
    sprite->GetDrawParams().flags = TDrawParams::kFlipHorizontal | TDrawParams::kFlipVertical;
    sprite->GetBounds(bounds, TDrawParams(), -1);
    EXPECT_EQ(bounds, TRect(14, 14, 22, 22));

    // (15, 15) lies inside the flipped bounds and (23, 23) lies outside them.
    EXPECT_TRUE(sprite->HitTestPixel(15, 15, TDrawParams(), -1, 1));
    EXPECT_FALSE(sprite->HitTestPixel(23, 23, TDrawParams(), -1, -1));
}

}  // namespace
