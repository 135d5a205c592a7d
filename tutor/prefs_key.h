// The conventions by which the tutor's records keep their fields in the
// prefs store:
//  - a field is stored under its declared name ("m_nGoalSpeed");
//  - one value of an array, or of a per-typing-mode pair, under the name
//    followed by "[%d]" with the index ("m_level[1]");
//  - a list's length under the list's name, "[%d]" with the typing mode and
//    ".size()" ("m_allLessonStats[0].size()"); an entry's field under the
//    name, the mode, the entry's index and "." with the field's name
//    ("m_allLessonStats[0][3].nErrors"); a record kept once per list entry
//    appends the entry's index to each of its own keys, also after ".size()"
//    ("m_dictFilenames.size()[3]");
//  - a block of 32-bit integers as its raw little-endian bytes;
//  - every record's save ends with "dummyvalue" 0, which alone carries the
//    caller's flush flag, so the file is written at most once per save.
#pragma once

#include <cstdint>
#include <string>

#include "framework/shared_string.h"

class CPrefsStore;

// Builds one key: CPrefsKey("m_allLessonStats").Index(0).Index(3).Field("nErrors").
class CPrefsKey {
public:
    explicit CPrefsKey(const char* name) : m_text(name) { }

    // Appends "[index]".
    CPrefsKey& Index(int index);
    // Appends ".size()".
    CPrefsKey& Size();
    // Appends "." and the field's name.
    CPrefsKey& Field(const char* field);

    const std::string& Text() const { return m_text; }
    operator TSharedString() const { return TSharedString(m_text.data(), static_cast<int>(m_text.size())); }

private:
    std::string m_text;
};

// The key that ends every record's save.
inline constexpr const char* kCommitKey = "dummyvalue";

// Stores "dummyvalue" 0 with the caller's flush flag.
void CommitRecord(CPrefsStore& store, int user, bool flush);

// Stores `count` integers as their little-endian bytes (4 x count bytes).
void StoreInt32Block(CPrefsStore& store, const TSharedString& key, const int32_t* values, int count, int user);

// Reads a block stored by StoreInt32Block into `values`. A stored block no
// longer than 4 x count bytes replaces the entries its whole 4-byte groups
// cover and leaves the others; a longer one replaces nothing. Returns the
// number of entries replaced, or -1 when the key is absent.
int LoadInt32Block(const CPrefsStore& store, const TSharedString& key, int32_t* values, int count, int user);
