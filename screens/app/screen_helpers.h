// Small helpers of the screens and games: the Enter test of typed keys, a
// checked cast of a window to a button, the row number in a row button's
// name, a one-colour line, and a label kept to one line.
#pragma once

#include <cstdint>

#include "framework/math_types.h"
#include "framework/shared_string.h"

class TButton;
class TText;
class TWindow;

// True when the low byte of the key code is 3, 10 or 13.
bool IsEnterKey(int32_t keyCode);

// The window as a button when it is one (or of a type derived from it); null
// for anything else, null included.
TButton* CastToButton(TWindow* window);

// The row k of a button named `prefix` followed by k ("btn_file3"): k when
// it is written in digits alone and is below `rows`; -1 for any other name.
int32_t RowOfButtonName(const TSharedString& name, const char* prefix, uint32_t rows);

// Draws a line from `from` to `to` (screen pixels) in `colour`, additively
// (blend mode 2) and without a texture, while the renderer draws a frame.
// The texture is left unbound; the blend mode is put back as it was.
void DrawLine(const TVec2& from, const TVec2& to, TColor32 colour);

// Sets the text's mark-up; when it lays out taller than the window (a name
// too long for its row wraps), it loses whole characters at its end behind
// an ellipsis until it fits.
void SetTextOnOneLine(TText* text, const TSharedString& markup);
