#include "framework/log.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

constexpr uint32_t kWrapLimit = 102400;
constexpr uint32_t kWrapPosition = 51200;
constexpr char kWrapBanner[] = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";

struct LogState {
    std::mutex mutex;
    TSharedString path;          // empty: logging is off
    uint32_t writePosition = 0;  // byte offset of the next line
};

LogState& State()
{
    static LogState state;
    return state;
}

// The current local time in the C library's ctime form without its line
// feed ("Thu Dec  3 04:59:23 2026"). Built by hand with localtime_r so that
// no shared buffer is used and the names stay English whatever the locale.
TSharedString CurrentTimeText()
{
    static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local) == nullptr)
        return TSharedString();
    const int day = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
    const int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
    return TSharedString::Format("%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[day], kMonths[month], local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
}

}  // namespace

void OpenLogFile(const char* folder)
{
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.writePosition = 0;
    if (folder == nullptr || folder[0] == '\0') {
        state.path = TSharedString();
        return;
    }
    struct stat info {};
    if (stat(folder, &info) != 0)
        mkdir(folder, 0755);
    state.path = folder;
    state.path += "/logfile.txt";
    std::remove(state.path.CStr());
}

void LogPrintf(const char* format, ...)
{
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.path.IsEmpty())
        return;

    va_list args;
    va_start(args, format);
    const TSharedString text = TSharedString::FormatV(format, args);
    va_end(args);
    TSharedString line = CurrentTimeText();
    line += ": ";
    line += text;
    line += '\n';

    // Open without truncating; create the file when it is not there yet. A
    // log that cannot be written (a read-only or full folder) is not lost:
    // its lines go to standard error.
    FILE* file = std::fopen(state.path.CStr(), "r+");
    if (file == nullptr)
        file = std::fopen(state.path.CStr(), "w");
    if (file == nullptr) {
        std::fwrite(line.CStr(), 1, size_t(line.Length()), stderr);
        return;
    }

    if (state.writePosition > kWrapLimit) {
        std::fseek(file, kWrapPosition, SEEK_SET);
        std::fwrite(kWrapBanner, 1, sizeof(kWrapBanner) - 1, file);
        state.writePosition = kWrapPosition;
    } else {
        std::fseek(file, long(state.writePosition), SEEK_SET);
    }
    bool written = std::fwrite(line.CStr(), 1, size_t(line.Length()), file) == size_t(line.Length());
    const long end = std::ftell(file);
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written) {
        std::fwrite(line.CStr(), 1, size_t(line.Length()), stderr);
        return;
    }
    if (end >= 0)
        state.writePosition = uint32_t(end);
}

TSharedString GetLogFilePath()
{
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.path.IsEmpty())
        return TSharedString();
    // A copy of its own: the caller may keep it on another thread while the
    // log is reopened, so it must not share the block of the log's path.
    return TSharedString(state.path.CStr(), state.path.Length());
}
