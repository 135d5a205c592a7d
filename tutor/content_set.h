// CContentSet: the numbered content set files beside the program (word
// lists, passages, coaching phrases, key names, the key orders), loaded one
// at a time and looked up by entry. The document owns one that every caller
// shares (tutor/tutor_context.h); callers load the set they need just before
// reading it.
//
// Set n is "resources/contents/0<n>.CNT", or "resources/contents_sp/0<n>.CNT"
// while the current user's profile says Spanish: single-byte text whose
// entries are separated by the byte 7 (the last entry normally followed by
// one as well); entry i is the text after the i-th separator. Passage tables
// end each passage with a 7 followed by the byte 0x1F and one filler byte.
//
// Each file is read once per language and kept; every load works on its own
// copy of those bytes (the text copies on write), so a load gives what
// reading the file again would give.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>

#include "framework/shared_string.h"

class CContentSet {
public:
    // The largest entry GetEntry returns is one byte less, and LoadIntoBuffer
    // reads at most this much.
    static constexpr int kBufferSize = 325000;
    // An entry table records at most this many separators.
    static constexpr int kMaxEntries = 200;
    // Classic-literature sets, drawn by LoadRandomSet.
    static constexpr int kFirstRandomSet = 9030;
    static constexpr int kLastRandomSet = 9041;
    // A larger file is not read.
    static constexpr int kMaxFileSize = 64 * 1024 * 1024;

    CContentSet();
    virtual ~CContentSet();
    CContentSet(const CContentSet&) = delete;
    CContentSet& operator=(const CContentSet&) = delete;

    virtual bool IsReady() const { return true; }

    // "resources/contents/0<n>.CNT", or the Spanish folder's.
    static TSharedString FileName(int n, bool spanish);

    // --- Loading ---
    // The text becomes the whole of set n (the Spanish folder for a Spanish
    // profile), ending at its first zero byte. False, the text unchanged, when
    // the file cannot be read.
    bool LoadFile(int n);
    // The loaders below empty the text and the entry table (and log) when the
    // set cannot be read, so a missing set never reads as the one before it.
    // LoadFile, then every byte 7 becomes a space.
    bool LoadAsText(int n);
    // An entry table: entry 0 starts the text, and each byte 7 becomes a space
    // and starts the next entry; after 200 separators the last position is
    // overwritten. GetEntryCount is then the index of the last entry (the
    // number of separators, at most 200, less one).
    bool LoadEntries(int n);
    // A passage table: a passage starts two bytes after each 0x1F that
    // follows a byte 7 and ends before that 0x1F (its own bytes 7, the last
    // one included, stay). Counted as LoadEntries counts. The text keeps its
    // bytes: a passage's end is recorded, not written into it.
    bool LoadUnitEntries(int n);
    // The whole set as one entry (entry count 1).
    bool LoadSingle(int n);
    // A classic-literature set from 9030 to 9041, never the one drawn last.
    bool LoadRandomSet();
    // The fixed sets of the text generators: 9019, 9022, 9025 and 9063 as
    // text (LoadAsText), every other (9020, 9021, 9024, 9026, 9028, 9050 + k)
    // as it is.
    bool LoadFixedSet(int n);
    // Set n of the English folder, whatever the profile says, into the
    // buffer: at most kBufferSize bytes, up to the first zero byte. False,
    // buffer and length unchanged, when it cannot be read.
    bool LoadIntoBuffer(int n);
    // LoadIntoBuffer, then every byte 7 of the buffer becomes a space.
    bool LoadIntoBufferAsText(int n);

    // --- Entries of a set (each call loads the set again) ---
    // The number of bytes 7 in set n; 0 when it cannot be read.
    int CountEntries(int n);
    // Copies entry i of set n into a buffer of `capacity` bytes and returns
    // the length copied. The entry runs from after the i-th separator to the
    // next byte 7 searched from its second byte, or to the end of the set; an
    // index past the last entry reads an empty entry. At most `max` bytes are
    // copied (every byte with max -1), and never more than capacity - 1: the
    // copy always ends with a zero byte, and zeros fill the buffer up to max
    // when the entry is shorter. A set that cannot be read gives an empty
    // entry (and a line in the log).
    int CopyEntry(char* buffer, int capacity, int n, int i, int max);
    // Entry i of set n as CopyEntry reads it, at most kBufferSize - 1 bytes.
    TSharedString GetEntry(int n, int i);

    // --- What the last load left ---
    const TSharedString& GetText() const { return m_text; }
    // The index of the last entry recorded; -1 when none.
    int GetEntryCount() const { return m_entryCount; }
    int GetFirstEntry() const { return m_firstEntry; }
    // Where entry k of the last table starts and ends (one past its last
    // byte: an entry table's separator, a passage table's 0x1F); -1 outside
    // 0 to GetEntryCount. A set loaded whole is entries 0 and 1.
    int GetEntryStart(int k) const;
    int GetEntryEnd(int k) const;
    // The bytes from the entry's start to its end; empty outside the table.
    TSharedString GetEntryText(int k) const;
    // The buffer of LoadIntoBuffer (zero-ended) and its length (-1 before the
    // first load).
    const char* GetBuffer() const { return m_buffer.c_str(); }
    int GetBufferLength() const { return m_bufferLength; }
    int GetLastRandomSet() const { return m_lastRandomSet; }

    // Where entry i of a set's bytes starts and how long it is, as CopyEntry
    // reads it.
    static void FindEntry(const char* text, int size, int i, int& start, int& length);

    // Forgets the bytes read so far: the next load of every set reads its file.
    void ClearCache() { m_cache.clear(); }

private:
    // The bytes of set n in a language, from the cache or the file.
    bool ReadSet(int n, bool spanish, TSharedString& bytes);
    // LoadFile, or an empty text and table when the set cannot be read.
    bool LoadOrEmpty(int n, const char* caller);
    // Builds the table of the text loaded last: a separator at every position
    // `isSeparator` accepts ends the entry there; the next starts `skip`
    // bytes further on. Every byte 7 becomes a space when spaceSevens is set.
    template <typename IsSeparator> void BuildTable(IsSeparator isSeparator, int skip, bool spaceSevens);
    void ClearTable();

    TSharedString m_text;
    std::string m_buffer;
    int m_bufferLength = -1;
    std::array<int, kMaxEntries + 1> m_entries{};
    std::array<int, kMaxEntries + 1> m_entryEnds{};
    int m_entryCount = 0;
    int m_firstEntry = 0;
    int m_lastRandomSet = -1;
    std::map<std::pair<int, bool>, TSharedString> m_cache;
};
