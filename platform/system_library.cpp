/*
 * Opens system libraries by name once per process and looks up their functions. Each successful
 * Open stores the object in a process-wide map guarded by a mutex, so repeated calls with the same
 * name return the same pointer, and the objects stay alive for the rest of the run.
 */
#include "platform/system_library.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace platform {

SystemLibrary* SystemLibrary::Open(const char* name, std::string* error)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<SystemLibrary>> opened;
    std::lock_guard<std::mutex> lock(mutex);
    if (name == nullptr || *name == '\0') {
        if (error)
            *error = "no library name";
        return nullptr;
    }
    auto found = opened.find(name);
    if (found != opened.end())
        return found->second.get();
    // By name through the system's library path: these are the system's own
    // libraries, never files of the program's or the user's folders.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error) {
            const char* reason = dlerror();
            *error = reason ? reason : std::string(name) + ": cannot be loaded";
        }
        return nullptr;
    }
    // Only a successful dlopen reaches the map, so a name that failed stays absent and the next
    // Open calls dlopen for it again.
    auto& slot = opened[name];
    slot.reset(new SystemLibrary(handle, name));
    return slot.get();
}

void* SystemLibrary::Symbol(const char* symbol, std::string* error) const
{
    void* address = symbol != nullptr ? dlsym(m_handle, symbol) : nullptr;
    if (address == nullptr && error)
        *error = m_name + " has no function " + (symbol ? symbol : "(none)");
    return address;
}

}  // namespace platform
