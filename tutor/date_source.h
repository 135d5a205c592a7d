// Today's date on the machine's local calendar, for the dates the records
// store (the register date, the date of each lesson). Tests replace the
// source to fix the day.
#pragma once

#include <functional>

struct CLocalDate {
    int year = 1970;  // four digits
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
};

// The replacement's date, or the system clock's local date.
CLocalDate GetLocalDate();

// Replaces the source; an empty function brings back the system clock.
void SetDateSource(std::function<CLocalDate()> source);
