// The tutor's start-up and main loop. The program's entry point names the
// application (PreInitFramework) and hands TutorApplicationMain to the
// framework's main function, which calls it once the platform, the main
// window, the sound manager and the log exist. TutorApplicationMain sets the
// tutor up (screen size, window title, application prefs, display, volumes
// and strings, the mouse cursor, the window types, the application state with
// its document, the key tables), runs "scripts/mainloop.lua", then the event
// loop until the program quits, and last the teardown: the current user is
// logged out (all records written) and the application state is destroyed,
// which writes the prefs file.
//
// The loop only takes events from the platform and hands them on: a close
// request asks the user through "scripts/yesno.lua" whether to quit; a
// display-mode change is stored in the global pref "fullscreen" and then goes
// to the window manager like every other event; a quit (from the window
// system, the close question, or a termination signal) ends it.
#pragma once

#include <functional>
#include <span>

#include "tutor/window_types.h"

class TPlatform;

// What start-up takes from outside; tests replace it.
struct TStartupOptions {
    // Writes the screen's width and height; empty: the desktop mode that the
    // display read.
    std::function<void(int& width, int& height)> screenSize;
    // The window types registered at start-up.
    std::span<const TWindowTypeRow> windowTypes = GetTutorWindowTypes();
};

// The options the next TutorApplicationMain uses (the defaults until set).
void SetStartupOptions(TStartupOptions options);

// The three framework settings that name the application; before the
// framework's main function, which derives the user folder from them.
void PreInitFramework();

// The application's main function: set-up, main script, event loop, teardown.
// Returns 0.
int TutorApplicationMain(TPlatform* platform, const char* commandLine);

// The event loop alone: returns when the program is to end (a quit, or a
// close request that cannot ask its question).
void RunEventLoop(TPlatform& platform);

// The Lua text that defines the question asked before the program quits,
// QuitQuestion(askWhenSaved), run in the script host before the main script:
// it saves the progress first. When that works it asks whether to quit, the
// progress being saved (with askWhenSaved false it asks nothing and answers
// "yes"); when it fails it says what is not saved, where and why, and offers
// to save again and quit ("retry"; a failure asks again), to quit all the
// same ("yes") or to stay ("no"). Returns "yes" or "no".
extern const char* const kQuitQuestionFunction;

// The Lua text a close request runs in the top modal window: it asks the
// quit question and posts the named message "Quit" when the answer is "yes".
extern const char* const kCloseQuestionText;
