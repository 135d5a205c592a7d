/*
 * Collects named byte blobs in memory and serializes them into one flat archive: magic, entry
 * count, a directory of name, offset and size, then all entries' bytes back to back. AddFile and
 * the recursive folder walk both funnel into AddEntry, so its name rules and duplicate replacement
 * apply everywhere. Failures return false and leave a message in m_error.
 */
#include "framework/archive_writer.h"

#include <cstdint>
#include <cstdio>

#include "framework/flat_file_map.h"
#include "platform/atomic_write.h"
#include "platform/folders.h"
#include "platform/text_encoding.h"

namespace {

// Appends the low 32 bits of value little-endian, low byte first: 0x01020304 becomes 04 03 02 01.
void PutInt32(std::string& out, int64_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file)
        return false;
    bytes.clear();
    char buffer[65536];
    size_t got;
    // fread returning 0 ends the loop; ferror then tells a read error from end of file.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace

bool TArchiveWriter::AddEntry(const std::string& name, const std::string& bytes)
{
    if (name.empty() || name.size() > 255) {
        m_error = "bad entry name \"" + name + "\"";
        return false;
    }
    // A duplicate name replaces the bytes but keeps the entry's first position in the archive.
    for (Entry& entry : m_entries) {
        if (entry.name == name) {
            entry.bytes = bytes;
            return true;
        }
    }
    m_entries.push_back({name, bytes});
    return true;
}

bool TArchiveWriter::AddFile(const std::string& path, const std::string& name)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        m_error = "cannot read " + path;
        return false;
    }
    return AddEntry(name, bytes);
}

bool TArchiveWriter::AddFolder(const std::string& folder)
{
    if (!platform::IsFolder(folder)) {
        m_error = "not a folder: " + folder;
        return false;
    }
    return AddFolderBelow(folder, "", 0);
}

bool TArchiveWriter::AddFolderBelow(const std::string& folder, const std::string& prefix, int depth)
{
    // Deep enough for any real tree; stops a link that loops.
    if (depth > 64) {
        m_error = "folders nested too deep at " + folder;
        return false;
    }
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(folder, entries)) {
        m_error = "cannot list " + folder;
        return false;
    }
    for (const platform::FolderEntry& entry : entries) {
        std::string path = platform::JoinPath(folder, entry.name);
        // Entry names join folder names with "/" and pass through Utf8ToCp1252.
        std::string name = prefix + platform::Utf8ToCp1252(entry.name);
        bool ok = entry.IsFolder() ? AddFolderBelow(path, name + "/", depth + 1) : AddFile(path, name);
        if (!ok)
            return false;
    }
    return true;
}

bool TArchiveWriter::Build(std::string& archive) const
{
    int64_t directorySize = 0;
    for (const Entry& entry : m_entries)
        directorySize += static_cast<int64_t>(1 + entry.name.size() + 8);
    int64_t total = static_cast<int64_t>(kFlatFileHeaderSize) + directorySize;
    for (const Entry& entry : m_entries)
        total += static_cast<int64_t>(entry.bytes.size());
    // Checking the total first guarantees that every offset and size written below fits a 32-bit
    // field.
    if (total > INT32_MAX) {
        m_error = "archive larger than 2 GB";
        return false;
    }
    archive.clear();
    archive.reserve(static_cast<size_t>(total));
    archive.append(kFlatFileMagic, 4);
    PutInt32(archive, static_cast<int64_t>(m_entries.size()));
    // Data starts after header and directory; in the example above "a" gets offset
    // kFlatFileHeaderSize + 21 and "bc" kFlatFileHeaderSize + 24.
    int64_t offset = static_cast<int64_t>(kFlatFileHeaderSize) + directorySize;
    for (const Entry& entry : m_entries) {
        archive.push_back(static_cast<char>(entry.name.size()));
        archive += entry.name;
        PutInt32(archive, offset);
        PutInt32(archive, static_cast<int64_t>(entry.bytes.size()));
        offset += static_cast<int64_t>(entry.bytes.size());
    }
    for (const Entry& entry : m_entries)
        archive += entry.bytes;
    return true;
}

bool TArchiveWriter::Write(const std::string& path) const
{
    std::string archive;
    if (!Build(archive))
        return false;
    if (!platform::WriteFileAtomically(path, archive.data(), archive.size())) {
        m_error = "cannot write " + path;
        return false;
    }
    return true;
}
