// What the games' frame benchmarks share: wall time in ms, the resident
// memory, and the floor a game's frame is measured against (the sprites of
// the frame drawn straight through TSprite::Draw, with their combined
// parameters worked out beforehand).
#pragma once

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game_object.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "ui/window.h"

namespace bench_floor {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The resident memory (KB), from /proc/self/status.
inline double ResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6);
    }
    return 0.0;
}

// The floor's window: the sprites of a frame drawn straight.
class SpriteFloor : public TWindow {
public:
    struct Entry {
        std::shared_ptr<TSprite> sprite;
        TDrawParams params;
    };
    void Draw() override
    {
        TRenderer* renderer = TRenderer::GetInstance();
        const bool began = renderer->Begin2d();
        for (const Entry& entry : entries)
            entry.sprite->Draw(entry.params, -1);
        if (began)
            renderer->End2d();
    }
    std::vector<Entry> entries;
};

// The object's graphic and those of its visible children, as drawn under
// `parent`.
inline void Collect(const TolvaGames::KObject& object, const TDrawParams& parent, std::vector<SpriteFloor::Entry>& out)
{
    const TDrawParams combined = object.m_transform.Combine(parent);
    if (object.m_graphic)
        out.push_back({object.m_graphic, combined});
    for (const auto& child : object.GetChildren()) {
        if (child->m_visible)
            Collect(*child, combined, out);
    }
}

}  // namespace bench_floor
