// The deferred Lua command: program code hands the main script a piece of Lua
// text to run on its next turn, after the current event has been handled.
// QueueLuaCommand wraps the text in a new global function "gDoFunction<n>"
// (n from a counter that only grows while the program runs) and appends that
// function to the Lua table gCommandQueue, which the main script's loop
// empties one command a turn, newest first (WaitForMessage of the window
// library).
//
// The main script sleeps until something is delivered to it, also while a
// screen waits in DoModal, where a queued command alone would wait for the
// next click. So each command also posts a wake-up: an empty script-command
// message that, once the current event is done, reaches the waiting script and
// lets it run one queued command.
#pragma once

#include <cstdint>

#include "framework/shared_string.h"

// Defines gDoFunction<n> with the text as its body (the text goes in as it
// stands, byte for byte, right before "end": it must end with ";" or a blank)
// and appends it to gCommandQueue, then wakes the main script. The counter
// grows also when the text does not compile. Without a script host only a log
// line is written.
void QueueLuaCommand(const TSharedString& luaText);

// Posts the wake-up for one command that was put into gCommandQueue; nothing
// while no main script runs (the script host never waited for a message).
void WakeScriptForCommand();

// Opens "scripts/error.lua" with two string-table labels on the main script's
// next turn.
void ShowErrorDialog(const TSharedString& title, const TSharedString& body);

// The number the next command's function takes.
int32_t GetNextLuaCommandNumber();
// Sets the counter back to 0. For tests: the program never resets it.
void ResetLuaCommandCounterForTests();
