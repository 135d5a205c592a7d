// The harness of the game tests, on the screen harness (screen_test::ScreenRig:
// the real window manager and script host, a headless 1024 x 768 screen, the
// tutor's application state, an asset folder of the test's own that
// TOLVA_ASSET_DIR names).
//
// GameRig adds:
//   - one modal layer for the game ("layer"), pushed over the bottom one, with
//     a black backdrop at its back; its clock reads the platform timer, which
//     only the rig moves; animated sprites play their scripts;
//   - Step(ms): time passes in steps of 20 ms (the last one shorter), each a
//     turn of the main loop: the frame tasks, the platform's tasks (sprite
//     animations) and the top layer's tasks (window animations: the game's
//     tick), then the queued messages. Nothing sleeps;
//   - AddGame<G>(...): builds a game (it takes the top layer's clock and the
//     focus, as under its host) and puts it in the layer;
//   - stub art in the asset folder: StubPicture (a PNG of one colour) and
//     StubAnimation (an atlas and an XML animation of N frames with named
//     points); tests that need the shipped art stage it with Stage;
//   - SoundLog: every sound request (TSound::Play with name, group and loop,
//     StopAll, SetPaused, TSoundInstance::Stop, and gets of missing files) as
//     text lines;
//   - Session(text): a typing session on a fixture text without the lesson
//     flow, whose state and position the test sets;
//   - ResetGameState, run by every rig once it is built: the program-wide
//     state that games share goes back to a fixed start (the generators
//     seeded with 1), so runs repeat. Whatever else games keep program-wide
//     is reset here too.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/platform.h"
#include "framework/random.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "tests/render/image_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/cls_rm_base.h"
#include "ui/animation_script_host.h"
#include "ui/modal_window.h"

namespace game_test {

// The program-wide state of the games as a fixed start gives it: the C
// generator and std::srand seeded with 1, the platform's generator with 1.
inline void ResetGameState()
{
    std::srand(1);
    SeedCRand(1);
    if (TPlatform* platform = TPlatform::Get())
        platform->SeedRandom(1);
}

// Records what sounds are asked to do while it lives, as lines such as
// "play games/x/sfx/hit.ogg 1000 loop", "stop all ...", "pause ... on",
// "stop ...", "missing ...".
class SoundLog {
public:
    SoundLog()
    {
        SetSoundListener([this](const TSoundRequest& request) {
            static const char* const kKinds[] = {"missing", "play", "stop all", "pause", "stop"};
            std::string line = std::string(kKinds[request.kind]) + " " + request.name.CStr() + " " +
                               std::to_string(request.group);
            if (request.kind == TSoundRequest::kPlay && request.flag)
                line += " loop";
            if (request.kind == TSoundRequest::kSetPaused)
                line += request.flag ? " on" : " off";
            lines.push_back(line);
        });
    }
    ~SoundLog() { SetSoundListener(nullptr); }
    SoundLog(const SoundLog&) = delete;
    SoundLog& operator=(const SoundLog&) = delete;

    std::vector<std::string> lines;
};

// The back of the game layer: black, so that every frame starts clean (the
// layer covers the screen, so nothing below it is drawn).
class Backdrop : public TWindow {
public:
    Backdrop()
    {
        SetName("backdrop");
        SetSize(1024, 768);
    }
    void Draw() override { TRenderer::GetInstance()->FillRect(GetClientRect(), TColorF(0.0f, 0.0f, 0.0f, 1.0f)); }
};

// A named point of every frame of a stub animation.
struct StubPoint {
    std::string name;
    int x = 0;
    int y = 0;
};

class GameRig {
public:
    // The longest turn of the loop in Step: the play field's tick.
    static constexpr uint32_t kStepMs = 20;

    GameRig()
    {
        auto modal = std::make_unique<TModalWindow>();
        modal->SetName("gamelayer");
        modal->SetSize(1024, 768);
        layer = screen.rig.ui.manager->PushModal(std::move(modal));
        layer->AttachChild(std::make_unique<Backdrop>(), false);
        // Animated sprites run their scripts as the program's do.
        InstallAnimationScripts();
        ResetGameState();
        screen.rig.log.Clear();
    }
    GameRig(const GameRig&) = delete;
    GameRig& operator=(const GameRig&) = delete;

    // --- Time ---
    // `ms` of the platform timer pass in turns of the main loop of at most
    // 20 ms each.
    void Step(uint32_t ms)
    {
        while (ms > 0) {
            const uint32_t step = std::min<uint32_t>(ms, kStepMs);
            screen.Pass(step);
            ms -= step;
        }
    }
    // Moves the platform timer without a turn of the loop (time that passes
    // inside a call, such as an update).
    void MoveTimer(uint32_t ms)
    {
        screen.rig.now += ms;
        screen.rig.ui.host->time += ms;
    }
    TClock& Clock() { return layer->GetClock(); }

    // --- Games ---
    // Builds a game of type G with these arguments and puts it in the layer.
    template <class G, class... Args> G* AddGame(Args&&... args)
    {
        auto game = std::make_unique<G>(std::forward<Args>(args)...);
        return layer->AttachChild(std::move(game), false);
    }

    // --- Stub art, in the rig's asset folder ---
    // "<name>.png" of width x height pixels of one colour (0xAARRGGBB); games
    // name it without the extension.
    void StubPicture(const std::string& name, uint32_t width, uint32_t height, uint32_t argb)
    {
        screen.Write(
            name + ".png",
            image_test::WriteRgbaPng(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb)));
    }
    // "<name>.xml": `frames` frames of width x height, side by side in the
    // atlas "<name>.png" of one colour, each registered at its centre and
    // carrying the named points; no script, so "DoAnim" shows every frame
    // once, 60 ms apart.
    void StubAnimation(const std::string& name, int frames, uint32_t width, uint32_t height, uint32_t argb,
                       const std::vector<StubPoint>& points = {})
    {
        const uint32_t atlasWidth = width * static_cast<uint32_t>(frames);
        StubPicture(name, atlasWidth, height, argb);
        const std::string image = name.substr(name.find_last_of('/') + 1) + ".png";
        std::string xml = "<sequence name=\"stub\"><img name=\"" + image + "\" w=\"" + std::to_string(atlasWidth) +
                          "\" h=\"" + std::to_string(height) + "\"/><framelist>";
        for (int i = 0; i < frames; ++i) {
            xml += "<frame x=\"" + std::to_string(i * static_cast<int>(width)) + "\" y=\"0\" w=\"" +
                   std::to_string(width) + "\" h=\"" + std::to_string(height) + "\" regx=\"" +
                   std::to_string(width / 2) + "\" regy=\"" + std::to_string(height / 2) + "\">";
            for (const StubPoint& point : points)
                xml += "<anchor name=\"" + point.name + "\" x=\"" + std::to_string(point.x) + "\" y=\"" +
                       std::to_string(point.y) + "\"/>";
            xml += "</frame>";
        }
        xml += "</framelist></sequence>";
        screen.Write(name + ".xml", xml);
    }

    // --- The typing session ---
    // A session on `text` at `position`, in `state` (running by default),
    // without the lesson flow: no lesson was loaded or begun. Games and hosts
    // read its text and position; tests set the figures that the games read
    // back (SetWpm, SetAccuracy).
    std::unique_ptr<CClsRmBase> Session(const std::string& text, int32_t position = 0,
                                        int32_t state = CClsRmBase::kStateRunning)
    {
        auto session = std::make_unique<CClsRmBase>();
        session->SetText(TSharedString(text.data(), static_cast<int>(text.size())));
        session->m_nPos = position;
        session->m_nState = state;
        return session;
    }

    // --- Looking ---
    const platform::Surface& DrawFrame() { return screen.DrawFrame(); }
    // The window messages queued for the next tick.
    int QueuedMessages() { return screen.rig.ui.manager->GetQueuedMessageCount(); }

    screen_test::ScreenRig screen;
    TModalWindow* layer = nullptr;
};

}  // namespace game_test
