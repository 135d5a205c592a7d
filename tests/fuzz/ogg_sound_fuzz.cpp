// Loads arbitrary bytes as an Ogg Vorbis sound, kept in memory and streamed,
// and decodes whatever loads (looping too); nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/file_system.h"
#include "render/sound/sound.h"
#include "render/sound/stream_spooler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kNothing = 0;
    if (size > (1u << 24))
        return 0;
    RegisterMemoryFile("fuzz.ogg", data ? data : &kNothing, static_cast<int>(size));
    for (bool keepInMemory : {true, false}) {
        std::shared_ptr<TSound> sound = TSound::Get("fuzz.ogg", keepInMemory, 0);
        if (!sound)
            continue;
        std::vector<uint8_t> chunk(8192);
        for (bool loop : {false, true}) {
            TMemSpooler spooler(sound->GetData());
            for (int i = 0; i < 64; ++i) {
                int written = 0;
                if (!spooler.Fill(static_cast<int>(chunk.size()), chunk.data(), &written, loop))
                    break;
            }
        }
    }
    RegisterMemoryFile("fuzz.ogg", nullptr, 0);
    return 0;
}
