// Libraries of the system that only one feature uses (printing: cairo and
// CUPS, with the dozens of libraries they bring along) are opened by their
// versioned name when that feature is first used, not when the program
// starts: loading them would hold back the first picture for nothing.
#pragma once

#include <mutex>
#include <string>

namespace platform {

class SystemLibrary {
public:
    // The library of that name (e.g. "libcups.so.2"), opened on the first
    // call and kept for the rest of the run. Null when it cannot be opened,
    // with the reason in `error`; a later call tries again.
    static SystemLibrary* Open(const char* name, std::string* error = nullptr);

    // The function of that name into `function`; false, with the reason in
    // `error`, when the library has none.
    template <typename Function> bool Bind(const char* symbol, Function*& function, std::string* error = nullptr) const
    {
        function = reinterpret_cast<Function*>(Symbol(symbol, error));
        return function != nullptr;
    }

    const std::string& Name() const { return m_name; }

private:
    SystemLibrary(void* handle, std::string name) : m_handle(handle), m_name(std::move(name)) { }
    void* Symbol(const char* symbol, std::string* error) const;

    void* m_handle;
    std::string m_name;
};

// A table of functions of one library (a struct of function pointers),
// bound once for the whole run by the first Load that succeeds; `bind`
// (const SystemLibrary&, Table&, std::string& error) fills a table and says
// whether every function was there.
template <typename Table> class LibraryFunctions {
public:
    template <typename Bind> static bool Load(const char* library, Bind bind, std::string& error)
    {
        State& state = Shared();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.loaded)
            return true;
        const SystemLibrary* opened = SystemLibrary::Open(library, &error);
        Table table;
        if (opened == nullptr || !bind(*opened, table, error))
            return false;
        state.table = table;
        state.loaded = true;
        return true;
    }

    // The bound table: only after a Load that succeeded.
    static const Table& Get() { return Shared().table; }

private:
    struct State {
        std::mutex mutex;
        Table table;
        bool loaded = false;
    };
    static State& Shared()
    {
        static State state;
        return state;
    }
};

}  // namespace platform
