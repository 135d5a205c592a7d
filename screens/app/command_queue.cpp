#include "screens/app/command_queue.h"

#include <memory>

#include "framework/log.h"
#include "tutor/lua_text.h"
#include "ui/message.h"
#include "ui/window_manager.h"
#include "ui/window_script.h"

namespace {

// Main thread only.
int32_t g_nextCommand = 0;

}  // namespace

void QueueLuaCommand(const TSharedString& luaText)
{
    const int32_t number = g_nextCommand;
    // Unsigned, so that the count never overflows into undefined behaviour.
    g_nextCommand = static_cast<int32_t>(static_cast<uint32_t>(g_nextCommand) + 1u);

    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    if (host == nullptr) {
        LogPrintf("QueueLuaCommand: no script host for the command %s", luaText.CStr());
        return;
    }
    // The caller's text goes in as bytes: a "%" in it stays what it is.
    TSharedString code = TSharedString::Format("gDoFunction%d = function()\t", number);
    code.Append(luaText.CStr(), luaText.Length());
    code += TSharedString::Format("end;table.insert( gCommandQueue, gDoFunction%d );", number);
    if (host->DoLuaString(code))
        WakeScriptForCommand();
}

void WakeScriptForCommand()
{
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr)
        return;
    const auto* script = dynamic_cast<const TWindowScript*>(manager->GetScriptHost());
    if (script == nullptr || (!script->IsYielded() && script->GetWaitingState() != TWindowScript::kWaitingForMessage))
        return;
    // Delivered once the event being handled is done: no window takes it, so
    // it reaches the script as a delivery without a message of its own.
    manager->PostMessage(std::make_unique<TMessage>(kScriptCommand, TSharedString()));
}

void ShowErrorDialog(const TSharedString& title, const TSharedString& body)
{
    QueueLuaCommand(TSharedString::Format("DisplayDialog{ \"scripts/error.lua\", title = \"%s\", body = \"%s\" }; ",
                                          EscapeLuaString(title).CStr(), EscapeLuaString(body).CStr()));
}

int32_t GetNextLuaCommandNumber()
{
    return g_nextCommand;
}

void ResetLuaCommandCounterForTests()
{
    g_nextCommand = 0;
}
