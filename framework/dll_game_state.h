// TDllGameState: a game-state handler that lives in a handler module, a
// shared object whose name contains ".bkmod" in the program's own folder. It
// loads the module, asks its "CreateHandler" for the handler object and
// forwards every question to that object; destroying it hands the object to
// the module's "DestroyHandler" and unloads the module.
#pragma once

#include <memory>
#include <string>

#include "framework/game_state_handler.h"

namespace platform {
class Module;
}

class TDllGameState final : public TGameStateHandler {
public:
    TDllGameState();
    // DestroyHandler with the handler object (when there is one), then the
    // module is unloaded.
    ~TDllGameState() override;
    TDllGameState(const TDllGameState&) = delete;
    TDllGameState& operator=(const TDllGameState&) = delete;

    // Loads the module at `path`, an absolute path that must lie inside
    // `programFolder` (a path ending in "/"): code is never loaded from
    // anywhere else, nor by bare name through the library search path. Both
    // exports must be there; true when "CreateHandler" gave a handler object.
    bool Load(const std::string& path, const std::string& programFolder);

    // Forwarded to the module's handler object; without one: false, and for
    // Query the answer so far.
    bool OnValue(const char* key, const char* value) override;
    const char* Query(const char* key, const char* current) override;
    bool QueryRestartMode() override;
    bool QueryJumpToMenu() override;
    bool QueryMuteGame() override;
    bool IsGameHeld() override;

private:
    struct Record {
        std::unique_ptr<platform::Module> module;
        TCreateHandlerFunction create = nullptr;
        TDestroyHandlerFunction destroy = nullptr;
        TGameStateHandler* handler = nullptr;  // the module's; freed by destroy
    };
    std::unique_ptr<Record> m_record;
};

// Loads a handler module with TDllGameState and adds it to the game state;
// false (and the module unloaded again) when it does not load.
bool LoadHandlerModule(const std::string& path, const std::string& programFolder);
