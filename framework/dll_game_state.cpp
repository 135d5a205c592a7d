/*
 * Hosts a game-state handler from a module. Load opens it through platform::Module, looks up its
 * two exports and asks CreateHandler for the object. Every question then goes to that object,
 * answered with false or the caller's current value while there is none. Teardown hands the object
 * to DestroyHandler before the module is unloaded.
 */
#include "framework/dll_game_state.h"

#include "framework/game_state.h"
#include "platform/modules.h"

TDllGameState::TDllGameState() : m_record(std::make_unique<Record>())
{
}

TDllGameState::~TDllGameState()
{
    // The object is handed back while the module's code is still loaded; it is cleared before the
    // unload.
    if (m_record->handler && m_record->destroy)
        m_record->destroy(m_record->handler);
    m_record->handler = nullptr;
    m_record->module.reset();
}

bool TDllGameState::Load(const std::string& path, const std::string& programFolder)
{
    // A second Load on a loaded instance fails and leaves the first module in place.
    if (m_record->module)
        return false;
    m_record->module = platform::Module::Load(path, programFolder);
    if (!m_record->module)
        return false;
    m_record->create = reinterpret_cast<TCreateHandlerFunction>(m_record->module->Symbol("CreateHandler"));
    m_record->destroy = reinterpret_cast<TDestroyHandlerFunction>(m_record->module->Symbol("DestroyHandler"));
    // A missing export leaves the module loaded with no handler, so forwarding gives defaults
    // until destruction.
    if (!m_record->create || !m_record->destroy)
        return false;
    m_record->handler = m_record->create();
    return m_record->handler != nullptr;
}

bool TDllGameState::OnValue(const char* key, const char* value)
{
    return m_record->handler && m_record->handler->OnValue(key, value);
}

const char* TDllGameState::Query(const char* key, const char* current)
{
    return m_record->handler ? m_record->handler->Query(key, current) : current;
}

bool TDllGameState::QueryRestartMode()
{
    return m_record->handler && m_record->handler->QueryRestartMode();
}

bool TDllGameState::QueryJumpToMenu()
{
    return m_record->handler && m_record->handler->QueryJumpToMenu();
}

bool TDllGameState::QueryMuteGame()
{
    return m_record->handler && m_record->handler->QueryMuteGame();
}

bool TDllGameState::IsGameHeld()
{
    return m_record->handler && m_record->handler->IsGameHeld();
}

bool LoadHandlerModule(const std::string& path, const std::string& programFolder)
{
    TGameState* state = TGameState::Get();
    if (!state)
        return false;
    auto module = std::make_unique<TDllGameState>();
    if (!module->Load(path, programFolder))
        return false;  // destroyed here, which unloads it
    // The game state takes ownership; from here it decides when the module unloads.
    state->AddHandler(std::move(module));
    return true;
}
