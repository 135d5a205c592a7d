// Zip archives for the document import's tests and benchmark, written with
// minizip's own zip API: entries stored or deflated, encrypted, or written
// raw with the sizes and checksum a test chooses.
#pragma once

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zip_test {

struct Entry {
    std::string name = {};
    std::string data = {};
    int method = Z_DEFLATED;         // or 0: stored
    const char* password = nullptr;  // encrypted with it
    // Written raw (data as it stands, stored) with these in the headers.
    std::optional<uint32_t> rawCrc = std::nullopt;
    std::optional<uint64_t> rawUncompressedSize = std::nullopt;
    // The entry's data given in pieces of this many zero bytes instead, so
    // that a large entry needs no buffer of its size (deflated only).
    uint64_t zeros = 0;
};

inline uint32_t Crc(const std::string& data)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Writes the archive; false when minizip refuses a step.
inline bool WriteZip(const std::string& path, const std::vector<Entry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        const bool raw = entry.rawCrc.has_value() || entry.rawUncompressedSize.has_value();
        const int method = raw ? 0 : entry.method;
        const int level = method == 0 ? 0 : Z_BEST_SPEED;
        ok = ok &&
             zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level,
                                     raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, entry.password,
                                     entry.password ? Crc(entry.data) : 0, 0, 0, entry.zeros > 0xFFFFFFFFu) == ZIP_OK;
        if (entry.zeros > 0) {
            const std::string piece(1 << 20, '\0');
            for (uint64_t left = entry.zeros; ok && left > 0;) {
                const auto n = static_cast<unsigned>(std::min<uint64_t>(left, piece.size()));
                ok = zipWriteInFileInZip(zip, piece.data(), n) == ZIP_OK;
                left -= n;
            }
        } else if (!entry.data.empty()) {
            ok = ok && zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
        }
        if (raw) {
            ok = ok && zipCloseFileInZipRaw64(zip, entry.rawUncompressedSize.value_or(entry.data.size()),
                                              entry.rawCrc.value_or(Crc(entry.data))) == ZIP_OK;
        } else {
            ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
        }
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The smallest main part with the runs given, one paragraph each.
inline std::string DocumentXml(const std::vector<std::string>& paragraphs)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      "<w:body>";
    for (const std::string& text : paragraphs)
        xml += "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
    return xml + "</w:body></w:document>";
}

}  // namespace zip_test
