// Shared objects that the program loads at run time (the optional test
// harness, the game-state handler modules). They are loaded only by absolute
// path and only from the program's own folder (or a folder below it), never
// by a bare name through the library search path and never from the user's
// data folders.
#pragma once

#include <memory>
#include <string>

namespace platform {

// The running program's file, from /proc/self/exe; empty when unknown.
std::string ProgramFilePath();

// The folder of a file path with its trailing "/" ("/" for a file at the top).
std::string FolderOf(const std::string& filePath);

// Whether `path` is an absolute path inside `folder` (a path ending in "/"),
// with no "." or ".." component and no empty one.
bool IsPathInsideFolder(const std::string& path, const std::string& folder);

class Module {
public:
    // Loads the shared object at `path` when it lies inside `programFolder`;
    // null otherwise or when loading fails, with the reason in `error`.
    static std::unique_ptr<Module> Load(const std::string& path, const std::string& programFolder,
                                        std::string* error = nullptr);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The address of an exported symbol; null when there is none.
    void* Symbol(const char* name) const;
    const std::string& Path() const { return m_path; }

private:
    Module(void* handle, std::string path) : m_handle(handle), m_path(std::move(path)) {}

    void* m_handle;
    std::string m_path;
};

}  // namespace platform
