// Reads arbitrary bytes as a lesson file (with and without accepting other
// version words); whatever reads must write and read back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tutor/lesson_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CLessonRecord strict;
    strict.ReadBytes(data, size, false);

    CLessonRecord record;
    if (!record.ReadBytes(data, size, true)) {
        return 0;
    }
    const std::string bytes = record.FileBytes();
    CLessonRecord back;
    if (!back.ReadBytes(bytes.data(), bytes.size(), false)) {
        std::abort();  // the writer's bytes always read
    }
    record.m_strVersion = "TOLVA2000";
    if (!(back == record)) {
        std::abort();  // what reads writes back to the same record
    }
    return 0;
}
