// Flat-file archives (".bkp"): many asset files in one file, read straight
// out of a read-only memory mapping.
//
// Layout (little-endian): "BKPK", a signed 32-bit entry count, then for each
// entry a name length byte L, L name bytes, a signed 32-bit offset of the
// entry's data from the start of the file and a signed 32-bit size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_data.h"
#include "platform/mapped_file.h"

inline constexpr char kFlatFileMagic[4] = {'B', 'K', 'P', 'K'};
inline constexpr size_t kFlatFileHeaderSize = 8;
inline constexpr size_t kFlatFileMinEntrySize = 1 + 4 + 4;

// The mapping of one archive file, shared by the copies of its handler and by
// the entries opened from it (so a mapping outlives its slot while in use).
class TFileMapData {
public:
    bool Open(const std::string& path) { return m_file.Open(path); }
    void Close() { m_file.Close(); }
    const uint8_t* GetView() const { return m_file.Data(); }
    size_t GetSize() const { return m_file.Size(); }

private:
    platform::MappedFile m_file;
};

class TFileMapHandler {
public:
    virtual ~TFileMapHandler() = default;

    // Remembers the archive's virtual name and maps the file at path.
    bool Open(const std::string& name, const std::string& path);
    // Lets go of the mapping; it is unmapped once no open entry uses it.
    void Close();
    const uint8_t* GetView() const { return m_data ? m_data->GetView() : nullptr; }
    size_t GetSize() const { return m_data ? m_data->GetSize() : 0; }
    const std::string& GetName() const { return m_name; }
    const std::shared_ptr<TFileMapData>& GetData() const { return m_data; }

private:
    std::shared_ptr<TFileMapData> m_data;
    std::string m_name;
};

// One entry of an archive's directory, as stored (the name not lower-cased).
struct TFlatFileEntry {
    std::string name;
    int64_t offset = 0;
    int64_t size = 0;
};

// Reads an archive's directory from its bytes. False, with a log line, when
// the bytes are not an archive (too short or wrong magic). A directory that
// ends early is read as far as it goes; entries with an empty name, a negative
// offset or size, or data outside the file are skipped; each of these gets a
// log line naming the archive. Never reads outside [data, data + size).
bool ParseFlatFileDirectory(const uint8_t* data, size_t size, const std::string& archiveName,
                            std::vector<TFlatFileEntry>& entries);

// Maps the archive file at path under its virtual name and reads its
// directory. An archive of the same virtual name read before keeps its slot
// (its mapping replaced). Returns the slot, or -1 when the file cannot be
// mapped ("Failed to open flat file %s" in the log) or is not an archive; no
// slot is added then.
int ReadFlatFileArchive(const std::string& virtualName, const std::string& path,
                        std::vector<TFlatFileEntry>& entries);

// The archive table. Slots are numbered in the order archives were read.
int GetFlatFileSlotCount();
const TFileMapHandler* GetFlatFileSlot(int slot);
// Empties the table (before the path index is built again).
void ClearFlatFileArchives();

// One entry of a mapped archive. Every mode opens; writes do nothing. The end
// is reported only after a read asked for more than was left.
class TFlatFileMap : public TFileData {
public:
    bool Open(const TFileLocation& location, int mode) override;
    void Close() override;
    void Unget() override;
    void Seek(int offset, int origin) override;
    int Size() override { return m_size; }
    int Tell() override { return m_position; }
    int Read(void* buffer, int count) override;
    int Write(const void*, int) override { return 0; }
    bool AtEnd() override { return m_atEnd; }

private:
    int m_mode = 0;
    const uint8_t* m_data = nullptr;
    int m_size = 0;
    int m_position = 0;
    bool m_atEnd = false;
    std::shared_ptr<const TFileMapData> m_mapping;
};
