/*
 * Keeps one process-wide replaceable source in a function-local static. GetLocalDate asks it when
 * it is set and otherwise reads the clock with localtime_r.
 */
#include "tutor/date_source.h"

#include <ctime>
#include <utility>

namespace {

std::function<CLocalDate()>& Source()
{
    static std::function<CLocalDate()> source;
    return source;
}

}  // namespace

CLocalDate GetLocalDate()
{
    if (Source()) {
        return Source()();
    }
    CLocalDate date;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the conversion fails, the struct keeps its defaults; tm_year counts from 1900 and tm_mon
    // from 0, hence the offsets.
    if (localtime_r(&now, &local) != nullptr) {
        date.year = local.tm_year + 1900;
        date.month = local.tm_mon + 1;
        date.day = local.tm_mday;
    }
    return date;
}

void SetDateSource(std::function<CLocalDate()> source)
{
    Source() = std::move(source);
}
