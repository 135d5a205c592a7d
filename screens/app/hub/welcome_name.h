// The greeting of the hub screens, the designer, the games hall and the
// settings: each registers the Lua function SetWelcomeName, and each calls
// this helper on its own window.
#pragma once

#include "framework/shared_string.h"

class TWindow;

// With no players, hides the descendants "welcome" and "changeplayer" of the
// window (each only when it exists; their other flags stay). Otherwise the
// text window "welcome" shows the string "welcome" with the current player's
// name as its first substitution. A "welcome" that is missing or no text
// window is skipped.
void SetWelcomeName(TWindow& window);

// A player's name (single-byte text) as the substitution of a mark-up
// string: EscapeMarkup, and a leading "%" written "\%", which the text engine
// shows as "%" but the string table does not take for a place holder.
TSharedString WelcomeNameArgument(const TSharedString& name);
