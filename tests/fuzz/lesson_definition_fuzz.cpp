// Reads arbitrary bytes as a syllabus lesson definition file, through the
// decoder and through the reader's Load from the virtual file system; what
// reads must write back to the same bytes' fields, and the placement
// checkpoints never leave the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/file_system.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LessonDefinition definition;
    const bool decoded = DecodeLessonDefinition(data, size, definition);
    if (decoded) {
        const std::string bytes = EncodeLessonDefinition(definition);
        LessonDefinition back;
        if (!DecodeLessonDefinition(bytes.data(), bytes.size(), back) || !(back == definition))
            std::abort();  // what reads writes back to the same fields
    }

    const std::string copy(reinterpret_cast<const char*>(data), size);
    RegisterMemoryFile("resources/lescont/06000.LSN", copy.data(), static_cast<int>(copy.size()));
    CLessonInfo info;
    const bool loaded = info.Load(6000);
    if (loaded != decoded)
        std::abort();
    if (loaded) {
        info.ExtractCheckpoints();
        const int length = info.GetDefinition().content.Length();
        for (int k = 0; k < CLessonInfo::kCheckpointCount; ++k, info.NextCheckpoint()) {
            if (info.GetCheckpoint() > length)
                std::abort();  // a checkpoint lies within the text
        }
        int source = 0;
        info.GetContent(source);
        info.GetLessonType();
    }
    RegisterMemoryFile("resources/lescont/06000.LSN", nullptr, 0);
    return 0;
}
