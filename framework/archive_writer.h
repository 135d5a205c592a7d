// TArchiveWriter: packs files into a flat-file archive (".bkp"), the format
// read by framework/flat_file_map.h. Used by the packer tool and by tests.
#pragma once

#include <string>
#include <vector>

class TArchiveWriter {
public:
    // Adds (or replaces) an entry. Names are program text with "/" between
    // folders, at most 255 bytes; false for an empty or longer name.
    bool AddEntry(const std::string& name, const std::string& bytes);
    // Adds a file of the disk under the given entry name.
    bool AddFile(const std::string& path, const std::string& name);
    // Adds every file below a folder under its path below it ("fonts/a.mvec").
    bool AddFolder(const std::string& folder);

    // The archive's bytes: header, directory, then the entries' data in the
    // order added. False when the whole does not fit the format's 32-bit offsets.
    bool Build(std::string& archive) const;
    // Builds and writes the archive (crash-safe).
    bool Write(const std::string& path) const;

    const std::string& GetError() const { return m_error; }
    size_t GetEntryCount() const { return m_entries.size(); }

private:
    struct Entry {
        std::string name;
        std::string bytes;
    };
    bool AddFolderBelow(const std::string& folder, const std::string& prefix, int depth);

    std::vector<Entry> m_entries;
    mutable std::string m_error;
};
