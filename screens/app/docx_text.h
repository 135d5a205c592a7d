// Document import: the text of a .docx document (a zip archive of XML parts)
// as one line of single-byte text, for the lesson designer and for a user's
// own text file.
//
// The archive is untrusted: minizip reads it through our own file functions
// over the framework's file data (a regular file only, never a pipe or a
// device, or a block of memory), the main part "word/document.xml" is
// inflated to memory and never past kXmlMaxUnpackedSize, its checksum is
// checked, and expat parses it there without namespace processing, refusing
// any DOCTYPE (so no entity is ever expanded). Every failure gives an empty
// text and a log line.
#pragma once

#include <minizip/unzip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/shared_string.h"

// The most bytes "word/document.xml" may inflate to.
inline constexpr int64_t kXmlMaxUnpackedSize = int64_t{64} << 20;

// The entry read and the copy of it left in the user folder.
inline constexpr const char* kDocxMainPart = "word/document.xml";
inline constexpr const char* kDocxScratchFile = "user:document.xml";

// Result codes of ExtractDocumentXml beside minizip's own (UNZ_OK is 0, its
// errors run from -1 to -106).
enum : int {
    kDocxEntryTooLarge = -1001,  // declared or inflated past kXmlMaxUnpackedSize
    kDocxEntryEncrypted = -1002,
    kDocxEntryShort = -1003,  // the entry ended before its declared size
};

// The document's text; empty when the archive, its main part or the XML
// cannot be read. The path is the operating system's, used as given (every
// byte of it); when no archive opens there, the path with ".zip" appended is
// tried once. The main part is copied to kDocxScratchFile (a failure to write
// it is only logged); the text always comes from the part as read.
TSharedString ReadDocxText(const TSharedString& path);

// The same steps over an archive held in memory, without the scratch copy.
std::string ReadDocxTextFromMemory(const void* data, size_t size);

// Opens an archive on disk (a regular file of less than 2 GiB) or in memory
// (the block is not owned and must outlive the archive); null when it is not
// a zip archive or cannot be read. Close with unzClose.
unzFile OpenDocxArchive(const std::string& path);
unzFile OpenDocxArchiveInMemory(const void* data, size_t size);

// Inflates the archive's current entry (the one unzLocateFile found) into xml:
// UNZ_OK (0) when it was read whole and its checksum matches, else minizip's
// error code or one of the codes above, with xml empty.
int ExtractDocumentXml(unzFile archive, std::string& xml);

// The text of a document part: the runs of its "w:t" elements in document
// order, a blank between paragraphs, table cells, tabs and line breaks. Empty
// (and a log line) when the XML is malformed or holds a DOCTYPE.
std::string ParseDocumentXml(std::string_view xml);

// Collects the text from the parser's element events, without recursion: a
// stack of one byte per open element. Text under "mc:Fallback" (the copy of
// its "mc:Choice" for older readers) is skipped.
class TDocxTextCollector {
public:
    // Names and attributes as the parser gives them: "w:t", {"xml:space",
    // "preserve", ..., null}; text as UTF-8.
    void StartElement(const char* name, const char* const* attributes);
    void EndElement(const char* name);
    void CharacterData(const char* text, int length);

    const std::string& Text() const { return m_text; }
    std::string TakeText() { return std::move(m_text); }

private:
    // Appends a run's UTF-8 text, each character mapped to one byte.
    void AppendRun(std::string_view run);
    // A blank before the next text, when there is text before it.
    void Separate() { m_blankPending = true; }

    std::string m_text;
    std::string m_run;            // the open "w:t" element's text so far
    std::vector<uint8_t> m_open;  // the kind of each open element
    size_t m_runDepth = 0;        // the open "w:t" element's depth; 0 when none is open
    size_t m_skipDepth = 0;       // elements open inside a skipped "mc:Fallback"
    bool m_preserve = false;      // the open "w:t" keeps its white space
    bool m_blankPending = false;
};

// One character of a document as a byte of the single-byte text: the curly
// quotes become straight ones and the en dash a hyphen, code points up to 255
// stay the byte of that value, and whatever a lesson cannot show (any other
// code point, 127, 128, the no-break space, the soft hyphen) becomes "?".
// Control characters up to 31 stay; zero stays zero (it adds nothing).
uint8_t MapDocxChar(char32_t code);
