#include "screens/app/docx_text.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>

#include "framework/file_data.h"
#include "framework/file_system.h"
#include "framework/log.h"
#include "platform/text_encoding.h"
#include "tutor/text_cleanup.h"

namespace {

// ---------------------------------------------------------------------------
// minizip's file functions over the framework's file data. The "file name"
// minizip passes through is a TFileLocation: a disk file or a memory block.

struct TArchiveStream {
    std::unique_ptr<TFileData> file;
    int64_t size = 0;
};

voidpf ZCALLBACK OpenStream(voidpf, const void* filename, int mode)
{
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    const TFileLocation& location = *static_cast<const TFileLocation*>(filename);
    auto stream = std::make_unique<TArchiveStream>();
    if (location.IsDisk())
        stream->file = std::make_unique<TDiskFileData>();
    else if (location.IsMemory())
        stream->file = std::make_unique<TMemoryFile>();
    else
        return nullptr;
    // The disk reader opens only a regular file, without waiting.
    if (!stream->file->Open(location, kFileReadBinary))
        return nullptr;
    // Sizes and offsets of the file layer are ints: a file of 2 GiB or more
    // reads as INT_MAX bytes, and its far end could not be reached.
    stream->size = stream->file->Size();
    if (stream->size >= INT_MAX)
        return nullptr;
    // minizip holds the stream until it calls CloseStream.
    return stream.release();
}

uLong ZCALLBACK ReadStream(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* source = static_cast<TArchiveStream*>(stream);
    const int count = static_cast<int>(std::min<uLong>(size, INT_MAX));
    const int got = source->file->Read(buffer, count);
    return got > 0 ? static_cast<uLong>(got) : 0;
}

uLong ZCALLBACK WriteStream(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(static_cast<TArchiveStream*>(stream)->file->Tell());
}

// 0 on success; -1 for a position outside the file, which the file layer
// would otherwise clamp to its end.
long ZCALLBACK SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* source = static_cast<TArchiveStream*>(stream);
    ZPOS64_T base;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = static_cast<ZPOS64_T>(source->file->Tell());
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = static_cast<ZPOS64_T>(source->size);
        break;
    default:
        return -1;
    }
    const auto size = static_cast<ZPOS64_T>(source->size);
    if (offset > size || base > size - offset)
        return -1;
    source->file->Seek(static_cast<int>(base + offset), kSeekStart);
    return 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf stream)
{
    std::unique_ptr<TArchiveStream> owned(static_cast<TArchiveStream*>(stream));
    owned->file->Close();
    return 0;
}

int ZCALLBACK StreamError(voidpf, voidpf)
{
    return 0;
}

unzFile OpenArchive(const TFileLocation& location)
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenStream;
    functions.zread_file = ReadStream;
    functions.zwrite_file = WriteStream;
    functions.ztell64_file = TellStream;
    functions.zseek64_file = SeekStream;
    functions.zclose_file = CloseStream;
    functions.zerror_file = StreamError;
    return unzOpen2_64(&location, &functions);
}

// ---------------------------------------------------------------------------
// Reading the main part

// Deflate cannot inflate more than 1032 bytes from one byte: a reservation
// for an entry's declared size is limited by what its compressed bytes can
// give, so a small hostile entry never makes a large allocation.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr size_t kReadPiece = size_t{1} << 16;

const char* DescribeExtractError(int result)
{
    switch (result) {
    case kDocxEntryTooLarge:
        return "inflates past the limit";
    case kDocxEntryEncrypted:
        return "is encrypted";
    case kDocxEntryShort:
        return "is shorter than its declared size";
    case UNZ_CRCERROR:
        return "fails its checksum";
    case UNZ_BADZIPFILE:
        return "is damaged";
    default:
        return "cannot be read";
    }
}

// Locates and inflates the main part; logs what goes wrong.
int ReadMainPart(unzFile archive, const char* what, std::string& xml)
{
    xml.clear();
    int result = unzLocateFile(archive, kDocxMainPart, 2);  // 2: letter case ignored
    if (result != UNZ_OK) {
        LogPrintf("ReadDocxText: %s has no %s", what, kDocxMainPart);
        return result;
    }
    result = ExtractDocumentXml(archive, xml);
    if (result != UNZ_OK)
        LogPrintf("ReadDocxText: %s of %s %s (%d)", kDocxMainPart, what, DescribeExtractError(result), result);
    return result;
}

// ---------------------------------------------------------------------------
// Collecting the text

enum : uint8_t {
    kElementOther,
    kElementParagraph,  // w:p
    kElementRun,        // w:r
    kElementText,       // w:t
    kElementBreak,      // w:tab, w:br, w:cr: a blank inside a run
    kElementHyphen,     // w:noBreakHyphen: "-" inside a run
};

uint8_t ClassifyElement(const char* name)
{
    if (name[0] != 'w' || name[1] != ':')
        return kElementOther;
    const char* local = name + 2;
    switch (local[0]) {
    case 'p':
        return local[1] == '\0' ? kElementParagraph : kElementOther;
    case 'r':
        return local[1] == '\0' ? kElementRun : kElementOther;
    case 't':
        if (local[1] == '\0')
            return kElementText;
        return std::strcmp(local, "tab") == 0 ? kElementBreak : kElementOther;
    case 'b':
        return std::strcmp(local, "br") == 0 ? kElementBreak : kElementOther;
    case 'c':
        return std::strcmp(local, "cr") == 0 ? kElementBreak : kElementOther;
    case 'n':
        return std::strcmp(local, "noBreakHyphen") == 0 ? kElementHyphen : kElementOther;
    default:
        return kElementOther;
    }
}

bool PreservesSpace(const char* const* attributes)
{
    for (int i = 0; attributes && attributes[i]; i += 2) {
        if (std::strcmp(attributes[i], "xml:space") == 0)
            return attributes[i + 1] && std::strcmp(attributes[i + 1], "preserve") == 0;
    }
    return false;
}

std::string_view TrimXmlSpace(std::string_view text)
{
    constexpr std::string_view kXmlSpace = " \t\r\n";
    const size_t first = text.find_first_not_of(kXmlSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kXmlSpace) - first + 1);
}

// ---------------------------------------------------------------------------
// The parse

struct TParseContext {
    XML_Parser parser = nullptr;
    TDocxTextCollector collector;
    bool doctype = false;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    static_cast<TParseContext*>(data)->collector.StartElement(name, attributes);
}

void XMLCALL OnEnd(void* data, const XML_Char* name)
{
    static_cast<TParseContext*>(data)->collector.EndElement(name);
}

void XMLCALL OnCharacters(void* data, const XML_Char* text, int length)
{
    static_cast<TParseContext*>(data)->collector.CharacterData(text, length);
}

// A document part has no business declaring a DOCTYPE: it could only bring
// entities, whose expansion is the classic way to make a parser eat memory.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    auto* context = static_cast<TParseContext*>(data);
    context->doctype = true;
    XML_StopParser(context->parser, XML_FALSE);
}

}  // namespace

// ---------------------------------------------------------------------------

uint8_t MapDocxChar(char32_t code)
{
    uint8_t byte;
    switch (code) {
    case 0x201C:
    case 0x201D:
        byte = 148;
        break;
    case 0x2018:
    case 0x2019:
        byte = 146;
        break;
    case 0x2013:
        byte = 150;
        break;
    default:
        if (code > 0xFF)
            return '?';
        byte = static_cast<uint8_t>(code);
        break;
    }
    switch (byte) {
    case 145:
    case 146:
        return '\'';
    case 147:
    case 148:
        return '"';
    case 150:
        return '-';
    default:
        break;
    }
    return byte <= 32 || IsDisplayableChar(byte) ? byte : '?';
}

void TDocxTextCollector::StartElement(const char* name, const char* const* attributes)
{
    if (m_skipDepth > 0) {
        ++m_skipDepth;
        return;
    }
    if (name[0] == 'm' && std::strcmp(name, "mc:Fallback") == 0) {
        m_skipDepth = 1;
        return;
    }
    const uint8_t kind = ClassifyElement(name);
    const bool inRun = !m_open.empty() && m_open.back() == kElementRun;
    m_open.push_back(kind);
    switch (kind) {
    case kElementParagraph:
        Separate();
        break;
    case kElementText:
        if (m_runDepth == 0) {
            m_runDepth = m_open.size();
            m_run.clear();
            m_preserve = PreservesSpace(attributes);
        }
        break;
    // Tab stops are "w:tab" elements too, in a paragraph's properties: only
    // those that stand in a run are text.
    case kElementBreak:
        if (inRun)
            Separate();
        break;
    case kElementHyphen:
        if (inRun)
            AppendRun("-");
        break;
    default:
        break;
    }
}

void TDocxTextCollector::EndElement(const char*)
{
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return;
    }
    if (m_open.empty())
        return;
    if (m_runDepth == m_open.size()) {
        AppendRun(m_preserve ? std::string_view(m_run) : TrimXmlSpace(m_run));
        m_run.clear();
        m_runDepth = 0;
    }
    m_open.pop_back();
}

void TDocxTextCollector::CharacterData(const char* text, int length)
{
    if (m_skipDepth == 0 && m_runDepth != 0 && m_runDepth == m_open.size() && length > 0)
        m_run.append(text, static_cast<size_t>(length));
}

void TDocxTextCollector::AppendRun(std::string_view run)
{
    // The bytes of the code points below 128, looked up: most text is ASCII.
    static const std::array<uint8_t, 128> kAscii = [] {
        std::array<uint8_t, 128> table{};
        for (char32_t code = 0; code < table.size(); ++code)
            table[code] = MapDocxChar(code);
        return table;
    }();
    // Each character gives at most one byte, plus a separating blank.
    const size_t start = m_text.size();
    m_text.resize(start + run.size() + 1);
    char* out = m_text.data() + start;
    size_t pos = 0;
    while (pos < run.size()) {
        const auto lead = static_cast<unsigned char>(run[pos]);
        uint8_t byte;
        if (lead < 0x80) {
            byte = kAscii[lead];
            ++pos;
        } else {
            char32_t code;
            byte = platform::DecodeUtf8(run, pos, code) ? MapDocxChar(code) : '?';
        }
        if (byte == 0)
            continue;
        // One blank between paragraphs, cells and breaks; none doubled, none
        // at the start.
        if (m_blankPending) {
            m_blankPending = false;
            if (start > 0 && m_text[start - 1] != ' ' && byte != ' ')
                *out++ = ' ';
        }
        *out++ = static_cast<char>(byte);
    }
    m_text.resize(static_cast<size_t>(out - m_text.data()));
}

std::string ParseDocumentXml(std::string_view xml)
{
    if (xml.size() > static_cast<size_t>(kXmlMaxUnpackedSize)) {
        LogPrintf("ParseDocumentXml: %zu bytes are past the limit", xml.size());
        return {};
    }
    // No namespace processing: names arrive as the document spells them
    // ("w:t"). The encoding comes from the document (UTF-8 or UTF-16).
    TParseContext context;
    context.parser = XML_ParserCreate(nullptr);
    if (!context.parser)
        return {};
    XML_SetUserData(context.parser, &context);
    XML_SetElementHandler(context.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(context.parser, OnCharacters);
    XML_SetStartDoctypeDeclHandler(context.parser, OnDoctype);
    const XML_Status status = XML_Parse(context.parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE);
    if (status != XML_STATUS_OK) {
        if (context.doctype) {
            LogPrintf("ParseDocumentXml: a document part with a DOCTYPE is refused");
        } else {
            LogPrintf("ParseDocumentXml: %s at line %lu", XML_ErrorString(XML_GetErrorCode(context.parser)),
                      static_cast<unsigned long>(XML_GetCurrentLineNumber(context.parser)));
        }
        XML_ParserFree(context.parser);
        return {};
    }
    XML_ParserFree(context.parser);
    return context.collector.TakeText();
}

int ExtractDocumentXml(unzFile archive, std::string& xml)
{
    xml.clear();
    unz_file_info64 info;
    char name[256];
    int result = unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK)
        return result;
    if (info.flag & 1)
        return kDocxEntryEncrypted;
    constexpr auto kCap = static_cast<uint64_t>(kXmlMaxUnpackedSize);
    if (info.uncompressed_size > kCap)
        return kDocxEntryTooLarge;
    result = unzOpenCurrentFile(archive);
    if (result != UNZ_OK)
        return result;

    if (info.compressed_size <= kCap)
        xml.reserve(std::min<uint64_t>(info.uncompressed_size, info.compressed_size * kMaxDeflateRatio + 4096));
    for (;;) {
        const size_t have = xml.size();
        // One byte past the limit shows an entry that goes on beyond it.
        const size_t room = std::min<size_t>(std::max(kReadPiece, xml.capacity() - have), kCap + 1 - have);
        xml.resize(have + room);
        const int got = unzReadCurrentFile(archive, xml.data() + have, static_cast<unsigned>(room));
        xml.resize(have + static_cast<size_t>(std::max(got, 0)));
        if (got < 0) {
            result = got;
            break;
        }
        if (xml.size() > kCap) {
            result = kDocxEntryTooLarge;
            break;
        }
        if (got == 0)
            break;
    }
    // A stored entry whose compressed size is too small ends early without a
    // checksum test.
    if (result == UNZ_OK && xml.size() != info.uncompressed_size)
        result = kDocxEntryShort;
    // After a whole read, closing tests the checksum.
    const int closed = unzCloseCurrentFile(archive);
    if (result == UNZ_OK)
        result = closed;
    if (result != UNZ_OK) {
        xml.clear();
        xml.shrink_to_fit();
    }
    return result;
}

unzFile OpenDocxArchive(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return nullptr;
    return OpenArchive(TFileLocation::Disk(path));
}

unzFile OpenDocxArchiveInMemory(const void* data, size_t size)
{
    if (!data || size > static_cast<size_t>(INT_MAX))
        return nullptr;
    return OpenArchive(TFileLocation::Memory(data, static_cast<int64_t>(size)));
}

TSharedString ReadDocxText(const TSharedString& path)
{
    const std::string given(path.CStr(), static_cast<size_t>(path.Length()));
    unzFile archive = OpenDocxArchive(given);
    if (!archive && !given.empty())
        archive = OpenDocxArchive(given + ".zip");
    if (!archive) {
        LogPrintf("ReadDocxText: %s is not a zip archive that can be read", given.c_str());
        return TSharedString();
    }
    std::string xml;
    const int result = ReadMainPart(archive, given.c_str(), xml);
    unzClose(archive);
    if (result != UNZ_OK)
        return TSharedString();
    // The copy is for whoever looks at the user folder; the text comes from
    // the part as read, so a copy that cannot be written changes nothing.
    if (!WriteFileAtomically(TSharedString(kDocxScratchFile), xml.data(), static_cast<int>(xml.size())))
        LogPrintf("ReadDocxText: %s not written", kDocxScratchFile);
    const std::string text = ParseDocumentXml(xml);
    return TSharedString(text.data(), static_cast<int>(text.size()));
}

std::string ReadDocxTextFromMemory(const void* data, size_t size)
{
    unzFile archive = OpenDocxArchiveInMemory(data, size);
    if (!archive) {
        LogPrintf("ReadDocxText: %zu bytes are not a zip archive", size);
        return {};
    }
    std::string xml;
    const int result = ReadMainPart(archive, "the archive", xml);
    unzClose(archive);
    return result == UNZ_OK ? ParseDocumentXml(xml) : std::string();
}
