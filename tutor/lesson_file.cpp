/*
 * Writes CLessonRecord in its lesson file form and reads it back from disk or memory. FileBytes
 * lays out a version text, eight 32-bit numbers, 16-bit settings and flags, six texts and a
 * counted list of dictionary file names; WriteFile stores those bytes, and ReadFile loads a whole
 * file and hands it to ReadBytes. ReadBytes accepts the current version and two earlier ones and
 * fills a copy of the record through LessonFileReader, so the record changes only when the read
 * succeeds. Short files still load: numbers past the end keep the copy's values and texts come out
 * empty.
 */
#include "tutor/lesson_file.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/file_data.h"
#include "framework/file_system.h"
#include "framework/log.h"
#include "platform/text_encoding.h"
#include "tutor/lesson_record.h"

namespace {

// Reads the fields of a lesson file in order. Once the bytes run out the
// read has ended: later numbers are not read and later texts are empty. A
// negative length refuses the file.
class LessonFileReader {
public:
    LessonFileReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) { }

    bool Ended() const { return m_ended; }
    bool Refused() const { return m_refused; }

    // False, and the value untouched, past the end.
    bool Int32(int32_t& value)
    {
        if (!Take(4))
            return false;
        // Take has already moved past the four bytes, so they are read from just behind the
        // position.
        const uint8_t* p = m_data + m_pos - 4;
        value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
        return true;
    }

    // Sign-extended.
    bool Int16(int32_t& value)
    {
        if (!Take(2))
            return false;
        const uint8_t* p = m_data + m_pos - 2;
        // Only values in -32768 to 32767 come back as written: 40000 is stored as 0x9C40 and reads
        // back as -25536.
        value = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
        return true;
    }

    // False, and the text empty, past the end.
    bool String(TSharedString& text)
    {
        text = TSharedString();
        int32_t length = 0;
        if (!Int32(length))
            return false;
        // A negative length is the only thing that refuses a whole file; running short merely ends
        // the read.
        if (length < 0) {
            m_refused = true;
            m_ended = true;
            return false;
        }
        if (!Take(static_cast<size_t>(length)))
            return false;
        const char* bytes = reinterpret_cast<const char*>(m_data + m_pos - static_cast<size_t>(length));
        int count = 0;
        // The text stops at the first zero byte inside its length, while all bytes up to the
        // length are still consumed.
        while (count < length && bytes[count] != 0)
            ++count;
        text = TSharedString(bytes, count);
        return true;
    }

private:
    bool Take(size_t count)
    {
        // Once ended, every later take fails, even one that would fit, so no field is read out of
        // step after a short one.
        if (m_ended || count > m_size - m_pos) {
            m_ended = true;
            return false;
        }
        m_pos += count;
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ended = false;
    bool m_refused = false;
};

void PutInt32(std::string& out, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int b = 0; b < 4; ++b)
        out += static_cast<char>(v >> (8 * b));
}

void PutInt16(std::string& out, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    out += static_cast<char>(v);
    out += static_cast<char>(v >> 8);
}

void PutString(std::string& out, const TSharedString& text)
{
    PutInt32(out, text.Length());
    out.append(text.CStr(), static_cast<size_t>(text.Length()));
}

bool IsKnownVersion(const TSharedString& version)
{
    return version == kLessonFileVersion || version == kLessonFileVersion1700 || version == kLessonFileVersion1500;
}

// The bytes of a file, at most one more than the limit. Only a regular file
// opens, so a folder, a pipe or a device named as a lesson never blocks.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    TDiskFileData file;
    if (path.empty() || !file.Open(TFileLocation::Disk(path), kFileReadBinary))
        return false;
    bytes.clear();
    char buffer[65536];
    int got = 0;
    // Reading stops soon after the size limit is passed, so an oversized file still comes back
    // here and ReadBytes then turns it down by its size.
    while ((got = file.Read(buffer, static_cast<int>(sizeof buffer))) > 0) {
        bytes.append(buffer, static_cast<size_t>(got));
        if (bytes.size() > static_cast<size_t>(kMaxLessonFileSize))
            break;
    }
    return true;
}

}  // namespace

bool IsBigEndianHost()
{
    return std::endian::native == std::endian::big;
}

int CountLessonWords(const TSharedString& text)
{
    int words = 0;
    bool inWord = false;
    for (int i = 0; i < text.Length(); ++i) {
        const char c = text.CStr()[i];
        // Words are runs between newline, space and tab: "ab  cd\n" counts 2.
        const bool delimiter = c == '\n' || c == ' ' || c == '\t';
        if (!delimiter && !inWord)
            ++words;
        inWord = !delimiter;
    }
    return words;
}

std::string CLessonRecord::FileBytes() const
{
    std::string out;
    PutString(out, kLessonFileVersion);
    for (int32_t value : {m_nMaxTime, m_nMaxErrors, m_nSpeedGoal, m_nAccuracyGoal, m_nWordCount, m_nLessonType, m_mode,
                          m_eCustLessonSource})
        PutInt32(out, value);
    // Settings and every flag but the last go out as 16-bit values, matching the Int16 reads in
    // ReadBytes.
    for (int32_t setting : m_bSettings)
        PutInt16(out, setting);
    // Flag 24 is not kept in the file.
    for (int i = 0; i < kFlagCount - 1; ++i)
        PutInt16(out, m_bFlags[static_cast<size_t>(i)]);
    for (const TSharedString* text :
         {&m_strTitle, &m_strDesc, &m_strContent, &m_strSpecialCont, &m_copyright, &m_transInstr})
        PutString(out, *text);
    PutInt32(out, static_cast<int32_t>(m_dictFilenames.size()));
    for (const TSharedString& name : m_dictFilenames)
        PutString(out, name);
    return out;
}

bool CLessonRecord::WriteFile(const TSharedString& path)
{
    const std::string bytes = FileBytes();
    if (!WriteFileAtomically(path, bytes.data(), static_cast<int>(bytes.size()))) {
        LogPrintf("CLessonRecord::WriteFile: %s could not be written", path.CStr());
        return false;
    }
    // The version becomes the current one only after a successful write.
    m_strVersion = kLessonFileVersion;
    return true;
}

bool CLessonRecord::ReadFile(const TSharedString& path, bool acceptOtherVersion)
{
    std::string name(path.CStr(), static_cast<size_t>(path.Length()));
    if (name.empty())
        return false;
    // A name not starting with '/' is joined to the current directory: "x.lsn" in "/home/u"
    // becomes "/home/u/x.lsn".
    if (name[0] != '/') {
        const TSharedString folder = GetCurrentDir();
        name = std::string(folder.CStr(), static_cast<size_t>(folder.Length())) + "/" + name;
    }
    // The path as given; a name the program built in its own text is found
    // under its UTF-8 form.
    std::string bytes;
    if (!ReadWholeFile(name, bytes) && !ReadWholeFile(platform::Cp1252ToUtf8(name), bytes))
        return false;
    return ReadBytes(bytes.data(), bytes.size(), acceptOtherVersion);
}

bool CLessonRecord::ReadBytes(const void* data, size_t size, bool acceptOtherVersion)
{
    if (size > static_cast<size_t>(kMaxLessonFileSize))
        return false;
    LessonFileReader in(static_cast<const uint8_t*>(data), size);
    // Reading into a copy means unread numbers keep the record's current values and a refusal
    // leaves the record untouched.
    CLessonRecord read(*this);

    in.String(read.m_strVersion);
    if (in.Refused())
        return false;
    // An unknown version is still reported: the record takes the version text it found although
    // false comes back.
    if (!IsKnownVersion(read.m_strVersion) && !acceptOtherVersion) {
        m_strVersion = read.m_strVersion;
        return false;
    }
    // Only the newest version stores a word count; for older files it is derived from the content
    // below.
    const bool newest = read.m_strVersion == kLessonFileVersion;
    in.Int32(read.m_nMaxTime);
    in.Int32(read.m_nMaxErrors);
    in.Int32(read.m_nSpeedGoal);
    in.Int32(read.m_nAccuracyGoal);
    if (newest)
        in.Int32(read.m_nWordCount);
    in.Int32(read.m_nLessonType);
    in.Int32(read.m_mode);
    in.Int32(read.m_eCustLessonSource);
    for (int32_t& setting : read.m_bSettings)
        in.Int16(setting);
    for (int i = 0; i < kFlagCount - 1; ++i)
        in.Int16(read.m_bFlags[static_cast<size_t>(i)]);
    // The last flag is never in the file and is reset to 0 on every read.
    read.m_bFlags[kFlagCount - 1] = 0;
    in.String(read.m_strTitle);
    in.String(read.m_strDesc);
    in.String(read.m_strContent);
    if (!newest)
        read.m_nWordCount = CountLessonWords(read.m_strContent);
    in.String(read.m_strSpecialCont);
    in.String(read.m_copyright);
    in.String(read.m_transInstr);
    // The names are appended as they are read: a count never makes room for
    // names the file does not hold.
    int32_t count = 0;
    in.Int32(count);
    for (int32_t i = 0; i < count && !in.Ended(); ++i) {
        TSharedString name;
        if (in.String(name))
            read.m_dictFilenames.push_back(name);
    }
    // A negative text length anywhere after the version still rejects the whole file here.
    if (in.Refused())
        return false;
    *this = std::move(read);
    return true;
}
