// A game-state handler module for the tests. It writes what happens to it to
// the file named by TOLVA_TEST_MODULE_LOG, one line each: being loaded and
// unloaded, the handler made and destroyed, every value offered and every
// question asked. It consumes "module.consume"; it answers "module.query"
// with "from module" in a text that its next call frees again; and its yes/no
// answers are the last values it saw of "module.restart", "module.menu",
// "module.mute" and "module.held".
//
// Variants: WITHOUT_DESTROY_HANDLER lacks the "DestroyHandler" export;
// NULL_HANDLER makes no handler.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "framework/game_state_handler.h"
#include "tests/modules/module_log.h"

namespace {

class ModuleHandler final : public TGameStateHandler {
public:
    ~ModuleHandler() override { FreeAnswer(); }

    bool OnValue(const char* key, const char* value) override
    {
        FreeAnswer();
        Record(std::string("value ") + key + "=" + value);
        m_values[key] = value;
        return std::strcmp(key, "module.consume") == 0;
    }
    const char* Query(const char* key, const char* current) override
    {
        FreeAnswer();
        Record(std::string("query ") + key + " (" + current + ")");
        if (std::strcmp(key, "module.query") != 0)
            return current;
        m_answer = static_cast<char*>(std::malloc(16));
        std::strcpy(m_answer, "from module");
        return m_answer;
    }
    bool QueryRestartMode() override { return Answer("restart"); }
    bool QueryJumpToMenu() override { return Answer("menu"); }
    bool QueryMuteGame() override { return Answer("mute"); }
    bool IsGameHeld() override { return Answer("held"); }

private:
    bool Answer(const char* question)
    {
        FreeAnswer();
        Record(std::string("asked ") + question);
        return m_values[std::string("module.") + question] == "1";
    }
    void FreeAnswer()
    {
        std::free(m_answer);
        m_answer = nullptr;
    }

    std::map<std::string, std::string> m_values;
    char* m_answer = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TGameStateHandler* CreateHandler()
{
    Record("create handler");
#ifdef NULL_HANDLER
    return nullptr;
#else
    return new ModuleHandler();
#endif
}

#ifndef WITHOUT_DESTROY_HANDLER
extern "C" __attribute__((visibility("default"))) void DestroyHandler(TGameStateHandler* handler)
{
    Record("destroy handler");
    delete handler;
}
#endif
