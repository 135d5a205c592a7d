#include "framework/game_state.h"

#include <cstdint>

#include "framework/platform.h"
#include "framework/subsystem_interfaces.h"

namespace {

std::shared_ptr<TGameState>& Instance()
{
    static std::shared_ptr<TGameState> instance;
    return instance;
}

}  // namespace

TGameState* TGameState::Get()
{
    return GetShared().get();
}

std::shared_ptr<TGameState> TGameState::GetShared()
{
    std::shared_ptr<TGameState>& instance = Instance();
    if (instance)
        return instance;
    // Made only once the platform exists; its script functions go onto the
    // state of the window manager's script host.
    TPlatform* platform = TPlatform::Get();
    if (!platform)
        return instance;
    instance.reset(new TGameState());
    if (TWindowManagerBase* manager = platform->GetWindowManager()) {
        if (TWindowScriptBase* script = manager->GetScript())
            script->BindGameState(instance);
    }
    return instance;
}

TGameState* TGameState::GetExisting()
{
    return Instance().get();
}

void TGameState::Destroy()
{
    // Out of the accessor first: a handler that is being destroyed finds no
    // game state.
    std::shared_ptr<TGameState> instance = std::move(Instance());
    instance.reset();
}

TGameState::~TGameState()
{
    // Handlers go in the order they were added.
    for (std::unique_ptr<TGameStateHandler>& handler : m_handlers)
        handler.reset();
}

void TGameState::AddHandler(std::unique_ptr<TGameStateHandler> handler)
{
    if (handler)
        m_handlers.push_back(std::move(handler));
}

void TGameState::SetValue(const TSharedString& key, const TSharedString& givenValue)
{
    TSharedString name = key;
    TSharedString value = givenValue;
    // 1. "++name" counts "name" up.
    if (name.Find("++") == 0) {
        name = name.Substring(2);
        const int64_t next = static_cast<int64_t>(GetState(name).ToInt()) + 1;
        value = TSharedString::Format("%lld", static_cast<long long>(next));
    }

    // 2. Store it; keep what was there.
    TSharedString& stored = m_values[name];
    const TSharedString previous = stored;
    stored = value;

    // 3. The handlers, up to the first that consumes it. (Indexes: a handler
    // may add another while it is asked.)
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        if (m_handlers[i]->OnValue(name.CStr(), value.CStr()))
            return;
    }

    // 4. Muting. Without a sound manager there is nothing to silence or to
    // bring back.
    if (name != "mute")
        return;
    const bool wasMuted = previous.ToInt() != 0;
    const bool muted = value.ToInt() != 0;
    if (wasMuted == muted)
        return;
    TPlatform* platform = TPlatform::Get();
    TSoundManagerBase* sound = platform ? platform->GetSoundManager() : nullptr;
    if (!sound)
        return;
    if (muted) {
        m_savedMasterVolume = sound->GetVolume(-1);
        sound->SetMasterVolume(0.0f);
    } else {
        sound->SetMasterVolume(m_savedMasterVolume);
        m_savedMasterVolume = 0.0f;
    }
}

void TGameState::Notify(const TSharedString& key, int value)
{
    SetValue(key, TSharedString::Format("%d", value));
}

TSharedString TGameState::GetState(const TSharedString& key)
{
    TSharedString answer = m_values[key];
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        // The handler's text lives only until its next call: copied at once.
        if (const char* text = m_handlers[i]->Query(key.CStr(), answer.CStr()))
            answer = TSharedString(text);
    }
    return answer;
}

bool TGameState::AnyHandlerSays(bool (TGameStateHandler::*question)())
{
    for (size_t i = 0; i < m_handlers.size(); ++i) {
        if ((m_handlers[i].get()->*question)())
            return true;
    }
    return false;
}

bool TGameState::QueryRestartMode()
{
    return AnyHandlerSays(&TGameStateHandler::QueryRestartMode);
}

bool TGameState::QueryJumpToMenu()
{
    return AnyHandlerSays(&TGameStateHandler::QueryJumpToMenu);
}

bool TGameState::IsGameHeld()
{
    return AnyHandlerSays(&TGameStateHandler::IsGameHeld);
}

bool TGameState::QueryMuteGame()
{
    if (AnyHandlerSays(&TGameStateHandler::QueryMuteGame))
        return true;
    return GetState("mute").ToInt() != 0;
}

void ScriptSetState(const TSharedString& key, const TSharedString& value)
{
    if (TGameState* state = TGameState::Get())
        state->SetValue(key, value);
}
