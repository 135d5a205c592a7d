// Opens arbitrary bytes as background music (Ogg Vorbis or MPEG audio, told
// apart by content) and decodes whatever opens, once and looping, with a
// return to the start and a seek; nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/file_data.h"
#include "render/sound/music_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kNothing = 0;
    if (size > (1u << 24))
        return 0;
    std::vector<uint8_t> chunk(17640);  // a tenth of a second of 44,100 Hz stereo
    for (bool loop : {false, true}) {
        auto file = std::make_unique<TMemoryFile>();
        if (!file->Open(TFileLocation::Memory(data ? data : &kNothing, static_cast<int64_t>(size)), kFileReadBinary))
            return 0;
        std::unique_ptr<TMusicSpooler> spooler = TMusicSpooler::Open(std::move(file), "fuzz");
        if (!spooler)
            return 0;
        for (int i = 0; i < 48; ++i) {
            int written = 0;
            if (!spooler->Fill(static_cast<int>(chunk.size()), chunk.data(), &written, loop))
                break;
            if (i == 16)
                spooler->Reset();
            if (i == 32)
                spooler->Seek(spooler->GetLength() / 2);
        }
        spooler->Close();
    }
    return 0;
}
