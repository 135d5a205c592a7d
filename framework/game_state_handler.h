// TGameStateHandler: a party that watches the game-state values of the
// program (TGameState) and may act on them, answer for them and hold the
// game. The game-portal integration is one; handler modules (shared objects
// whose names contain ".bkmod") are others.
//
// Modules compile against this header alone and export two plain functions:
//
//     extern "C" TGameStateHandler* CreateHandler();
//     extern "C" void DestroyHandler(TGameStateHandler* handler);
//
// The program calls the handler only through the virtual functions below, in
// this order of declaration, and never deletes a module's handler itself:
// DestroyHandler does. Everything here is inline so that a module needs
// nothing of the program's libraries.
#pragma once

class TGameStateHandler {
public:
    virtual ~TGameStateHandler() = default;

    // A value was set. True consumes it: no later handler and no built-in
    // treatment of the game state sees it.
    virtual bool OnValue(const char* key, const char* value) = 0;

    // The value to answer for the key, given the answer so far. The text only
    // has to stay valid until the next call into the handler: the caller copies
    // it at once. Null keeps the answer so far.
    virtual const char* Query(const char* key, const char* current)
    {
        (void)key;
        return current;
    }

    // Should the game restart, jump to its menu, be silent; is it held (the
    // event pump produces no ticks while any handler holds the game).
    virtual bool QueryRestartMode() { return false; }
    virtual bool QueryJumpToMenu() { return false; }
    virtual bool QueryMuteGame() { return false; }
    virtual bool IsGameHeld() { return false; }
};

// The exports of a handler module, "CreateHandler" and "DestroyHandler".
using TCreateHandlerFunction = TGameStateHandler* (*)();
using TDestroyHandlerFunction = void (*)(TGameStateHandler* handler);
