/*
 * Compiles the readable source of a content set into the byte layout that CContentSet reads.
 * BuildContentSet runs a ContentBuilder over the source lines: "#!" lines set its Options before
 * the first entry, AddLine accumulates an entry's decoded text, EndEntry appends the entry with
 * its terminator, and EndPassage closes a passage with the lead byte and a filler. Errors are
 * collected with their line numbers while building continues, so one run reports every problem it
 * finds.
 */
#include "tutor/content_source.h"

#include "tutor/content_set.h"

namespace {

constexpr char kSeparator = 7;
constexpr char kLeadByte = 0x1F;
// Written after each passage's 0x1F; the passage table of CContentSet skips it with a skip of 2.
constexpr char kPassageFiller = ' ';

// Set only by "#!" lines before the first entry; "one text" combined with any other option is
// reported as an error.
struct Options {
    bool linePerEntry = false;
    bool keepLineBreaks = false;
    bool leadingSeparator = false;
    bool passages = false;
    bool oneText = false;
};

class ContentBuilder {
public:
    ContentBuilder(const std::string& fileName, std::string& bytes, std::vector<SourceMessage>& errors)
        : m_fileName(fileName), m_bytes(bytes), m_errors(errors)
    {
    }

    bool Build(std::string_view source)
    {
        m_bytes.clear();
        const std::vector<std::string_view> lines = SplitSourceLines(source);
        bool started = false;
        for (size_t index = 0; index < lines.size(); ++index) {
            // Line numbers are 1-based; the end-of-file checks below use one past the last line.
            const int number = static_cast<int>(index) + 1;
            const std::string_view line = lines[index];
            // Option lines are recognized anywhere, so one after the first entry reports an error
            // instead of being read as text.
            if (line.substr(0, 2) == "#!") {
                if (started)
                    Error(number, "options come before the first entry");
                else
                    Option(number, TrimBlanks(line.substr(2)));
                continue;
            }
            // A '#' in the first column makes a comment line, even inside an entry; an indented
            // '#' is text.
            if (!line.empty() && line[0] == '#')
                continue;
            // Leading blank lines are dropped, so a leading separator goes right before the first
            // real entry.
            if (!started && TrimBlanks(line).empty())
                continue;
            if (!started) {
                started = true;
                if (m_options.leadingSeparator)
                    m_bytes += kSeparator;
            }
            const std::string_view trimmed = TrimBlanks(line);
            // Checked first, so in a one-text file these lines are errors whatever else is set.
            if (m_options.oneText && (trimmed == "---" || trimmed == "===")) {
                Error(number, "a file of one text has no \"" + std::string(trimmed) + "\" lines");
            } else if (trimmed == "---") {
                if (m_options.linePerEntry)
                    Error(number, "\"---\" separates entries only in a file of entry blocks");
                else
                    EndEntry(number, true);
            } else if (trimmed == "===") {
                if (!m_options.passages)
                    Error(number, "\"===\" separates passages only after \"#! passages\"");
                else
                    EndPassage(number);
            } else if (m_options.linePerEntry) {
                // Each non-blank line is a whole entry; blank lines are skipped and never produce
                // the "empty entry" error.
                if (!trimmed.empty()) {
                    AddLine(number, trimmed);
                    EndEntry(number, true);
                }
            } else {
                // With keepLineBreaks only the right side is trimmed, so leading indentation
                // stays; otherwise both sides are trimmed.
                AddLine(number, m_options.keepLineBreaks ? TrimEnd(line) : trimmed);
            }
        }
        const int end = static_cast<int>(lines.size()) + 1;
        // The last entry needs no closing "---"; ending it with separator false avoids the
        // empty-entry error.
        if (m_entryLine != 0)
            EndEntry(end, false);
        if (m_options.passages && m_passageEntries > 0)
            EndPassage(end);
        // Reported only when nothing else failed, so an empty result caused by earlier errors is
        // not reported twice.
        if (m_entries == 0 && m_errors.empty())
            Error(end - 1 > 0 ? end - 1 : 1, "the file holds no entry");
        // The whole set must fit in the kBufferSize - 1 bytes that GetEntry and LoadIntoBuffer
        // read.
        if (m_bytes.size() >= static_cast<size_t>(CContentSet::kBufferSize))
            Error(end - 1 > 0 ? end - 1 : 1, "the set holds " + std::to_string(m_bytes.size()) +
                                                 " bytes; a set holds at most " +
                                                 std::to_string(CContentSet::kBufferSize - 1));
        return m_errors.empty();
    }

private:
    static std::string_view TrimEnd(std::string_view text)
    {
        const size_t last = text.find_last_not_of(" \t");
        return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
    }

    // The file name and the message vector are references, so the builder must not outlive
    // BuildContentSet's arguments.
    void Error(int line, std::string text) { m_errors.push_back({m_fileName, line, std::move(text)}); }

    void Option(int line, std::string_view option)
    {
        if (option == "one entry per line")
            m_options.linePerEntry = true;
        else if (option == "keep line breaks")
            m_options.keepLineBreaks = true;
        else if (option == "leading separator")
            m_options.leadingSeparator = true;
        else if (option == "passages")
            m_options.passages = true;
        else if (option == "one text")
            m_options.oneText = true;
        else
            Error(line, "unknown option \"" + std::string(option) +
                            "\" (options: one entry per line, keep line breaks, leading separator, passages, one "
                            "text)");
        // Checked after every option line, so each option after the conflict reports again; "one
        // text" then "passages" reports at the passages line.
        if (m_options.oneText &&
            (m_options.linePerEntry || m_options.keepLineBreaks || m_options.leadingSeparator || m_options.passages))
            Error(line, "\"one text\" goes with no other option");
    }

    // One line of the entry being read.
    void AddLine(int line, std::string_view text)
    {
        // An m_entryLine of 0 means no entry is open. The first non-blank line opens one and
        // records where it starts, for a later size error.
        if (m_entryLine == 0) {
            // Blank lines before an entry's first line are not part of it.
            if (text.empty())
                return;
            m_entryLine = line;
            m_blankLines = 0;
        } else if (text.empty()) {
            // Blank lines inside an entry are only counted; they decide the joiner once the next
            // text line arrives, and trailing ones are dropped.
            ++m_blankLines;
            return;
        } else if (m_options.keepLineBreaks) {
            // One blank line between two lines gives two line breaks: the line's own and the blank
            // one.
            m_entry.append(static_cast<size_t>(m_blankLines) + 1, '\n');
        } else if (m_options.oneText && m_blankLines > 0) {
            // A new paragraph: one line break code, typed as Enter.
            m_entry += kLeadByte;
            m_entry += '@';
        } else {
            // Otherwise lines join with one space, however many blank lines lay between them.
            m_entry += ' ';
        }
        m_blankLines = 0;
        std::string message;
        // Decoding appends to the entry; on failure the message is recorded at this line and
        // reading continues.
        if (!DecodeSourceText(text, m_entry, message))
            Error(line, message);
    }

    // Ends the entry being read at a separator (or at the end of the file).
    void EndEntry(int line, bool separator)
    {
        // Reached with no open entry for consecutive separators or at the end of the file; only
        // the separator case is an error.
        if (m_entryLine == 0) {
            if (separator)
                Error(line, "empty entry");
            return;
        }
        // Measured before the terminator is added, so an entry may hold at most kBufferSize - 1
        // bytes.
        if (m_entry.size() >= static_cast<size_t>(CContentSet::kBufferSize))
            Error(m_entryLine, "entry of " + std::to_string(m_entry.size()) + " bytes: an entry holds at most " +
                                   std::to_string(CContentSet::kBufferSize - 1));
        m_bytes += m_entry;
        // One text ends with a lone lead byte: preparation ends the text there,
        // and an "@" put after it makes a line break, never a typed "@".
        m_bytes += m_options.oneText ? kLeadByte : kSeparator;
        m_entry.clear();
        m_entryLine = 0;
        ++m_entries;
        // m_passageEntries counts entries since the last passage end, which lets EndPassage reject
        // a passage with none.
        ++m_passageEntries;
    }

    void EndPassage(int line)
    {
        if (m_entryLine != 0)
            EndEntry(line, false);
        if (m_passageEntries == 0) {
            Error(line, "empty passage");
            return;
        }
        // The marker follows the last entry's own byte 7, which matches the 7-then-0x1F test of
        // LoadUnitEntries.
        m_bytes += kLeadByte;
        m_bytes += kPassageFiller;
        m_passageEntries = 0;
    }

    const std::string& m_fileName;
    std::string& m_bytes;
    std::vector<SourceMessage>& m_errors;
    Options m_options;
    std::string m_entry;
    int m_entryLine = 0;   // where the entry being read starts; 0: none
    int m_blankLines = 0;  // blank lines since its last line
    int m_entries = 0;
    int m_passageEntries = 0;
};

}  // namespace

bool BuildContentSet(std::string_view source, const std::string& fileName, std::string& bytes,
                     std::vector<SourceMessage>& errors)
{
    // Collecting into a fresh vector keeps the result tied to this file's messages even when
    // errors already holds others.
    const size_t before = errors.size();
    std::vector<SourceMessage> found;
    ContentBuilder builder(fileName, bytes, found);
    builder.Build(source);
    errors.insert(errors.end(), found.begin(), found.end());
    return errors.size() == before;
}
