// Text put inside a quoted string of a Lua text that the program builds and
// runs: every byte that would end the string, start an escape or break the
// line is written as an escape, so any text reads back as itself.
#pragma once

#include "framework/shared_string.h"

// The text as the body of a Lua string literal in single or double quotes:
// backslash and both quotes escaped, line feed and carriage return as "\n"
// and "\r", other control bytes (and 127) as "\ddd"; bytes from 128 as they
// are.
TSharedString EscapeLuaString(const TSharedString& text);
