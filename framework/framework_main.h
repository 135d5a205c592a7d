// FrameworkMain: the framework's main function. The program's entry point
// sets its own framework settings, then calls it once with the application's
// main function. FrameworkMain reads the command line, builds the platform and
// its main window, the sound manager and the display, publishes the start-up
// values as framework settings, calls the application's main function with the
// platform, and tears everything down when that function returns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"

// The application's main function: it owns the main loop and returns when the
// program is to end. Its result is not used.
using ApplicationMain = int (*)(TPlatform* platform, const char* commandLine);

// The command line from the program's arguments (without the program name),
// joined by blanks as the switch readers expect it. The folder of a "-wd="
// argument that holds a blank is put in double quotes, so that it stays one
// folder; every other argument is taken as it is. UTF-8, as the system gave it.
std::string JoinCommandLine(int argc, const char* const* argv);

// Runs the framework with the program's arguments and version record. The
// result is the process's exit code: 0 after a normal run and when another
// instance is running, -1 when the program was asked to run inside a foreign
// window ("-wnd="), which this system cannot do, 1 when no main window could
// be made.
int FrameworkMain(int argc, const char* const* argv, ApplicationMain applicationMain,
                  const TVersionInfo& version, bool skipSingleInstance = false);

// The same with everything given (tests, other front ends). setup.commandLine
// and setup.osCommandLine are the command line; the switches in it decide the
// rest.
int FrameworkMain(TPlatformSetup setup, ApplicationMain applicationMain);

// Seeds the C library's generator from the clock and builds the implementation.
std::unique_ptr<TPlatformImpl> CreatePlatformImpl(TPlatformSetup setup);

// The optional test-harness module "bkHarness.so" in the program's folder: its
// "TestHook" export receives the address of the command-line pointer (it may
// replace the command line) and returns the harness's window handle. No module
// or no export: nothing happens.
void LoadTestHarness(TSharedString& commandLine, const std::string& programFolder);
void ReleaseTestHarness();

// The game-state handler modules of the path index: keys at the top of the
// asset folder that contain ".bkmod" and are files of the disk inside the
// program's folder, as absolute paths in key order. Keys of the user and the
// common folder are never among them, nor archive entries.
std::vector<std::string> FindHandlerModules(const std::string& programFolder);

void CallApplicationMain(TPlatform* platform, const char* commandLine, ApplicationMain applicationMain);
void DestroyPlatform(std::unique_ptr<TPlatform> platform);
