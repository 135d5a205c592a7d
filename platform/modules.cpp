/*
 * Finds the running program's path through /proc/self/exe and takes its folder. Shared libraries
 * are loaded with dlopen only when their path lies under that folder with no empty, dot or dot-dot
 * component. Module owns the handle, closes it when destroyed and looks symbols up in it.
 */
#include "platform/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

namespace platform {

std::string ProgramFilePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        // readlink adds no terminator and truncates silently, so a result that fills the buffer
        // may be cut off. The buffer then doubles and the call repeats, giving up at 1048576
        // bytes.
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        if (buffer.size() >= (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string FolderOf(const std::string& filePath)
{
    size_t slash = filePath.rfind('/');
    if (slash == std::string::npos)
        return {};
    return filePath.substr(0, slash + 1);
}

bool IsPathInsideFolder(const std::string& path, const std::string& folder)
{
    // The folder must be absolute and end in a slash, so a folder /app/ cannot match a path such
    // as /apple/x by prefix alone.
    if (folder.empty() || folder[0] != '/' || folder.back() != '/')
        return false;
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    // Every component below the folder must be a plain name.
    size_t start = folder.size();
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        // An empty part catches a doubled or trailing slash, so the path must name something below
        // the folder.
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::unique_ptr<Module> Module::Load(const std::string& path, const std::string& programFolder,
                                     std::string* error)
{
    if (!IsPathInsideFolder(path, programFolder)) {
        if (error)
            *error = path + ": not inside the program folder " + programFolder;
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* reason = dlerror();
            *error = reason ? reason : path + ": cannot be loaded";
        }
        return nullptr;
    }
    return std::unique_ptr<Module>(new Module(handle, path));
}

Module::~Module()
{
    if (m_handle)
        dlclose(m_handle);
}

void* Module::Symbol(const char* name) const
{
    return m_handle && name ? dlsym(m_handle, name) : nullptr;
}

}  // namespace platform
