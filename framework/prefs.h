// TPrefs: the store of every persistent value of the program: global values
// and, per user, the profile, settings, history and statistics, all as keyed
// values. The store lives in one enciphered file, "user:prefs.dat", a stream
// of tagged chunks:
//
//   tag (4 letters) | payload length L (uint32 LE, 1 to 4194304) | payload
//
//   "IKEY"  enciphered: an install key and a zero byte
//   "USER"  plain, 2 bytes: slot number (uint16 LE; 0 global, n + 1 user n)
//   "KVPR"  enciphered: key length K (uint16 LE, counting the key's zero),
//           the key and its zero, then the value bytes
//
// Enciphered payloads are TCipher::Encrypt without base64. The file holds the
// current install key first, then every install key in ascending order, each
// followed by its slots in order and each slot's values in ascending key order.
//
// Values are partitioned by install key so that one file can hold the data of
// several installations; only the current installation's values are visible.
// Files of the older XML form (starting with "<>") are read and rewritten in
// the chunk form at once.
//
// A file that could not be read to its end (damage, a checksum that fails, a
// different cipher key) is kept whole as "user:prefs.dat.damaged" (or
// "prefs.dat.damaged2" and so on, never over an earlier copy) when the first
// save replaces it: a hard link to the old file, else a copy of its bytes.
// When no copy can be made (a full disk, a hundred copies) the save goes ahead
// all the same and the copy is tried again at each later save, from the bytes
// held in memory, until it is written.
//
// The store writes the file only when a setter is called with flush true; the
// destructor does not write, so its owner saves before destroying it. Writing
// goes through a temporary file that is synced and renamed over the old one,
// so a crash in the middle of a save leaves the previous file whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/cipher.h"
#include "framework/shared_string.h"

class TPrefs {
public:
    static constexpr uint32_t kMaxChunkLength = 4194304;
    static constexpr int kMaxSlot = 1024;  // the highest slot a file may hold (user 1023)

    // Builds the cipher from the framework setting "encryptionkey", takes the
    // install key from "installkey" (or "unknown") and "install.txt", and loads
    // "user:prefs.dat". With saveEnabled false the file is never written.
    explicit TPrefs(bool saveEnabled);
    ~TPrefs();

    TPrefs(const TPrefs&) = delete;
    TPrefs& operator=(const TPrefs&) = delete;

    // Users are numbered from 0; -1 addresses the global values.

    // The stored text (up to its terminating zero, never past the value), or
    // the default when the user's slot or the key is absent.
    TSharedString GetString(const TSharedString& key, const TSharedString& defaultValue, int user) const;
    // The stored text read as atoi reads it, or the default.
    int GetInt(const TSharedString& key, int defaultValue, int user) const;
    // 0 when the value was copied into buffer (capacity bytes), or when the
    // user's slot does not exist; the value's size when buffer is null or too
    // small; -1 when the slot exists but the key does not.
    int GetData(const TSharedString& key, void* buffer, int capacity, int user) const;

    // Store a value (texts and "%d" of integers with their zero, data as
    // given), creating the user's slot and any slot before it. Users below -1
    // or above kMaxSlot - 1 are refused. With flush true the file is written.
    void SetString(const TSharedString& key, const TSharedString& text, int user, bool flush);
    void SetInt(const TSharedString& key, int value, int user, bool flush);
    void SetData(const TSharedString& key, const void* bytes, int length, int user, bool flush);

    // User slots of the current install key, the global slot not counted.
    int GetUserCount() const;
    // The number of values a user (-1: the global slot) holds; 0 when the
    // slot does not exist.
    int GetValueCount(int user) const;
    // Removes user n; later users move down by one. A user that does not
    // exist removes nothing. The file is written by the next save.
    void DeleteUser(int user);

    // Writes the whole store (every install key) to "user:prefs.dat"; true
    // when it was written. A failure is logged and leaves the old file whole;
    // the values stay in memory for the next save. Does nothing (false) when
    // saving is disabled.
    bool Save();
    // Whether Save writes the file at all.
    bool IsSaveEnabled() const { return m_saveEnabled; }
    // The error number the last save failed with (ENOSPC, EACCES, ...); 0
    // when it worked or no save was tried.
    int GetSaveError() const { return m_saveError; }

    // The chunk stream that Save writes.
    std::string WriteChunks() const;
    // Reads a prefs file held in memory (chunk or older form) into the store,
    // as loading the file does; what precedes damage in the bytes is kept.
    void LoadBytes(const void* data, size_t size);

    const TSharedString& GetInstallKey() const { return m_installKey; }

    // False when "user:prefs.dat" could not be read to its end at load: the
    // values before the damage are all the store holds.
    bool WasReadWhole() const { return m_readWhole; }
    // The name the unreadable file was kept under ("user:prefs.dat.damaged"
    // or a later number); empty while no copy has been written.
    const TSharedString& GetDamagedCopy() const { return m_damagedCopy; }

private:
    using TValue = std::vector<uint8_t>;
    using TUserTable = std::map<std::string, TValue>;
    using TSlots = std::vector<TUserTable>;

    void Load();
    void SelectInstall(const TSharedString& installKey);
    // Each returns true when the whole input was read.
    bool ReadChunks(const uint8_t* data, size_t size);
    bool ReadOlderForm(const char* data, size_t size);
    void KeepDamagedFile();
    bool Decipher(const uint8_t* data, size_t size, std::vector<uint8_t>& plain);
    void Encipher(const void* data, size_t size, std::string& out) const;
    const TValue* FindValue(const TSharedString& key, int user) const;
    void Store(const TSharedString& key, const void* bytes, size_t length, int user, bool flush);

    std::unique_ptr<TCipher> m_cipher;
    std::map<std::string, TSlots> m_installs;
    TSlots* m_current = nullptr;
    TSharedString m_keyText;
    TSharedString m_fileName;
    TSharedString m_installKey;
    bool m_saveEnabled;
    int m_saveError = 0;
    bool m_adoptStoredInstallKey = false;  // "install.txt" exists and is empty
    std::string m_unreadFile;              // the loaded file's bytes while it is still to be kept
    bool m_readWhole = true;
    TSharedString m_damagedCopy;
};
