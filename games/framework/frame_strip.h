// KFrameStrip: an object that shows a fixed list of pictures in turn, one
// every 200 ms of game time, on one sprite. After the last picture it either
// stays there or starts again from the first. The games' strips (the finish
// line, the sinking jet ski, the jet ski's splash, the road) are its members,
// each a list of pictures and how it ends.
//
// The strip counts time from the game time at which it was built: a strip
// first updated long after it was made (the end of a race) shows its second
// picture on that update. At most one picture is advanced per update.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "games/framework/game_object.h"

class TTexture;

namespace TolvaGames {

class KFrameStrip : public KObject {
public:
    // How long each picture shows (ms): a picture gives way once more than
    // this has passed.
    static constexpr uint32_t kFrameMs = 200;

    // The pictures of the strip (asset names without extension) in order;
    // `loop` starts again after the last, otherwise the last one stays. A
    // picture that does not load shows nothing in its turn (logged once).
    static std::shared_ptr<KFrameStrip> Create(TWindow* game, const std::vector<TSharedString>& pictures, bool loop);
    std::shared_ptr<KFrameStrip> GetSharedThis() { return SharedAs(this); }

    const char* GetClassName() const override { return "KFrameStrip"; }
    // Adds the time since the last update; past the frame time the next
    // picture shows and the count starts again from 0.
    void Update(int32_t gameTime) override;

    // The picture shown, from 1.
    int GetFrame() const { return m_frame; }
    int GetFrameCount() const { return static_cast<int>(m_textures.size()); }
    bool Loops() const { return m_loop; }
    uint32_t GetAccumulated() const { return m_accumulated; }

    // "<prefix>NN" for NN = 01 to `count` (two digits), or "<prefix>N" with
    // `twoDigits` off.
    static std::vector<TSharedString> Numbered(const char* prefix, int count, bool twoDigits);

protected:
    KFrameStrip(TWindow* game, const std::vector<TSharedString>& pictures, bool loop);

private:
    std::vector<std::shared_ptr<TTexture>> m_textures;
    bool m_loop;
    int m_frame = 1;
    uint32_t m_accumulated = 0;
    int32_t m_lastUpdate = 0;
};

}  // namespace TolvaGames
