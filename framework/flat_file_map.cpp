/*
 * Keeps one process-wide table of memory-mapped flat-file archives, reads each archive's directory
 * out of its mapped bytes, and serves single entries as read-only files. ReadFlatFileArchive maps
 * a file through a TFileMapHandler, parses the directory with ParseFlatFileDirectory, and only
 * after that stores the handler in a slot, reusing the slot of an earlier archive with the same
 * virtual name. TFlatFileMap finds an entry's archive by slot and checks its offset and size
 * against that mapping. It holds its own shared reference to the mapping, so the bytes stay mapped
 * after the slot is replaced or cleared.
 */
#include "framework/flat_file_map.h"

#include <climits>
#include <cstring>

#include "framework/log.h"

namespace {

// A function-local static, so the table exists on first use whatever the static initialisation
// order; slot numbers are indices into it.
std::vector<TFileMapHandler>& ArchiveTable()
{
    static std::vector<TFileMapHandler> table;
    return table;
}

// Builds the value byte by byte, so it reads little-endian on any host and at unaligned positions;
// bytes 01 00 00 80 give 0x80000001, which comes out negative and is rejected by the callers'
// negative checks.
int32_t ReadInt32(const uint8_t* p)
{
    uint32_t value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// TFileMapHandler

bool TFileMapHandler::Open(const std::string& name, const std::string& path)
{
    // Closing first means a failed open leaves no mapping, though m_name already holds the new
    // name.
    Close();
    m_name = name;
    // The new mapping goes into a fresh object and is installed only once it has opened.
    auto data = std::make_shared<TFileMapData>();
    if (!data->Open(path))
        return false;
    m_data = std::move(data);
    return true;
}

void TFileMapHandler::Close()
{
    m_data.reset();
}

// ---------------------------------------------------------------------------
// Archive directory

bool ParseFlatFileDirectory(const uint8_t* data, size_t size, const std::string& archiveName,
                            std::vector<TFlatFileEntry>& entries)
{
    entries.clear();
    const char* name = archiveName.c_str();
    // The size check comes first, so memcmp and the count read stay inside the eight header bytes.
    if (!data || size < kFlatFileHeaderSize || std::memcmp(data, kFlatFileMagic, 4) != 0) {
        LogPrintf("ReadFlatFileArchive: %s is not a flat file archive", name);
        return false;
    }
    int32_t count = ReadInt32(data + 4);
    // A zero or negative count is an archive with no entries, not an error.
    if (count <= 0)
        return true;
    // Each entry takes at least nine bytes, so a count larger than the rest of
    // the file can hold is known to be wrong before anything is read.
    size_t room = (size - kFlatFileHeaderSize) / kFlatFileMinEntrySize;
    // Reserves only a plausible count, so a corrupt huge count cannot force a huge allocation; the
    // loop below still stops at the end of the bytes.
    if (static_cast<uint64_t>(count) > room)
        LogPrintf("ReadFlatFileArchive: %s: entry count %d is more than the file can hold", name, count);
    else
        entries.reserve(static_cast<size_t>(count));

    size_t pos = kFlatFileHeaderSize;
    for (int32_t i = 0; i < count; ++i) {
        // pos never passes size, because it advances only after the check below, so this
        // subtraction cannot wrap.
        if (size - pos < 1) {
            LogPrintf("ReadFlatFileArchive: %s: directory ends after %d of %d entries", name, i, count);
            break;
        }
        size_t length = data[pos];
        // Written as a subtraction so length + 8 cannot overflow against pos. With 20 bytes left
        // and length 12, 19 < 20 and the directory stops.
        if (size - pos - 1 < length + 8) {
            LogPrintf("ReadFlatFileArchive: %s: directory ends after %d of %d entries", name, i, count);
            break;
        }
        const char* text = reinterpret_cast<const char*>(data + pos + 1);
        TFlatFileEntry entry;
        entry.name.assign(text, length);
        entry.offset = ReadInt32(data + pos + 1 + length);
        entry.size = ReadInt32(data + pos + 1 + length + 4);
        // pos moves on before the entry is checked, so a skipped entry does not shift the entries
        // after it.
        pos += 1 + length + 8;

        if (entry.name.empty() || entry.name.find('\0') != std::string::npos) {
            LogPrintf("ReadFlatFileArchive: %s: entry %d skipped: bad name", name, i);
            continue;
        }
        // Both values are non-negative 32-bit numbers, so their 64-bit sum cannot overflow.
        if (entry.offset < 0 || entry.size < 0 ||
            static_cast<uint64_t>(entry.offset) + static_cast<uint64_t>(entry.size) > size) {
            LogPrintf("ReadFlatFileArchive: %s: entry %d (%s) skipped: offset %lld size %lld outside the file",
                      name, i, entry.name.c_str(), static_cast<long long>(entry.offset),
                      static_cast<long long>(entry.size));
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

int ReadFlatFileArchive(const std::string& virtualName, const std::string& path,
                        std::vector<TFlatFileEntry>& entries)
{
    entries.clear();
    auto& table = ArchiveTable();
    // Starts as the end of the table, which means a new slot unless a same-named archive is found.
    int slot = static_cast<int>(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].GetName() == virtualName) {
            // Drops the table's share of the old mapping; entries still open from it keep it
            // mapped.
            table[i].Close();
            slot = static_cast<int>(i);
            break;
        }
    }
    TFileMapHandler handler;
    if (!handler.Open(virtualName, path)) {
        LogPrintf("Failed to open flat file %s", virtualName.c_str());
        return -1;
    }
    if (!ParseFlatFileDirectory(handler.GetView(), handler.GetSize(), virtualName, entries))
        return -1;
    // The handler is stored only after its directory parsed.
    if (slot == static_cast<int>(table.size()))
        table.push_back(std::move(handler));
    else
        table[static_cast<size_t>(slot)] = std::move(handler);
    return slot;
}

int GetFlatFileSlotCount()
{
    return static_cast<int>(ArchiveTable().size());
}

const TFileMapHandler* GetFlatFileSlot(int slot)
{
    auto& table = ArchiveTable();
    if (slot < 0 || static_cast<size_t>(slot) >= table.size())
        return nullptr;
    return &table[static_cast<size_t>(slot)];
}

void ClearFlatFileArchives()
{
    ArchiveTable().clear();
}

// ---------------------------------------------------------------------------
// TFlatFileMap

bool TFlatFileMap::Open(const TFileLocation& location, int mode)
{
    Close();
    if (!location.IsArchive())
        return false;
    const TFileMapHandler* handler = GetFlatFileSlot(location.slot);
    if (!handler)
        return false;
    // The size must fit the int m_size, and the entry must lie inside the current mapping of its
    // slot.
    if (!handler->GetView() || location.offset < 0 || location.size < 0 || location.size > INT_MAX ||
        static_cast<uint64_t>(location.offset) + static_cast<uint64_t>(location.size) > handler->GetSize()) {
        LogPrintf("error reading %s from flat file", location.Describe().c_str());
        return false;
    }
    // Shares ownership, so ClearFlatFileArchives or a re-read of the archive cannot unmap bytes
    // this entry still points into.
    m_mapping = handler->GetData();
    m_data = handler->GetView() + location.offset;
    m_size = static_cast<int>(location.size);
    m_mode = mode;
    m_position = 0;
    m_atEnd = false;
    return true;
}

void TFlatFileMap::Close()
{
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    m_atEnd = true;
    m_mapping.reset();
}

void TFlatFileMap::Unget()
{
    // Stepping back one byte clears the end flag, so the next read returns that byte again.
    Seek(-1, kSeekCurrent);
    m_atEnd = false;
}

void TFlatFileMap::Seek(int offset, int origin)
{
    if (!m_data)
        return;
    // The wanted position is taken in 64 bits only to decide the end flag. With size 10, Seek(12)
    // from the start wants 12 > 10 and leaves the flag as it was, while Seek(10) clears it.
    int64_t wanted = origin == kSeekCurrent ? int64_t{m_position} + offset
                     : origin == kSeekEnd   ? int64_t{m_size} + offset
                                            : int64_t{offset};
    m_position = static_cast<int>(file_data_detail::SeekTarget(m_position, m_size, offset, origin));
    if (origin < kSeekCurrent || origin > kSeekEnd || wanted <= m_size)
        m_atEnd = false;
}

int TFlatFileMap::Read(void* buffer, int count)
{
    if (!m_data || !buffer || count <= 0)
        return 0;
    bool textMode = m_mode == kFileReadText;
    int stored = file_data_detail::CopyOut(m_data, m_size, &m_position, buffer, count, textMode);
    // The end counts as reached once a read wanted more than was left.
    if (stored < count)
        m_atEnd = true;
    return stored;
}
