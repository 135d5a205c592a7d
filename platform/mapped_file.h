// A read-only memory mapping of a whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;

    // Maps the file read-only, after unmapping whatever was mapped. False
    // (and nothing mapped) when the file is missing, not a regular file,
    // empty or cannot be mapped; a pipe, a device or a folder is refused
    // without waiting.
    bool Open(const std::string& path);
    void Close();

    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    bool IsOpen() const { return m_data != nullptr; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace platform
