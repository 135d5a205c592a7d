// The two typing modes. Per-mode values are pairs indexed by the mode; a mode
// read from a stored record or passed in by a script may be anything, and
// every mode but the ten-key pad's counts as the standard keyboard, as the
// speed formulas treat it.
#pragma once

inline constexpr int kModeStandard = 0;  // goal speed in words per minute
inline constexpr int kModeTenKey = 1;    // goal speed in keys per minute

// The index of a mode's entry in a per-mode pair.
inline int ModeIndex(int mode)
{
    return mode == kModeTenKey ? 1 : 0;
}
