// TBkHiscores: the high-score tables of the program's games and the context
// of a high-score server. It reads the saved tables from the enciphered file
// "user:hiscore.dat", its settings from "hiscore.xml" beside the program and
// from "hiscoreserver.txt" in the working folder, and, when the optional local
// server module "bkservlet_stub.so" is in the program's folder, starts it and
// tells it about the game. The application makes one at start-up, tells it
// the current player and game mode, and destroys it at shut-down.
//
// Tables are read, never written: nothing records a score, and the file is
// never changed.
//
// "user:hiscore.dat" is a body and an 8-byte trailer. The body is the XML text
// of the tables followed by a zero byte, enciphered with TCipher (no base64)
// under the setting "encryptionkey"; the trailer is HiscoreChecksum of the
// body as stored, a 32-bit little-endian value enciphered the same way. The
// XML's top-level elements are
//     <user player=".." name=".." pass=".."/>
//     <score name="table"><row rank=".." score=".." submit=".." guid=".."
//         name=".." gameData=".." serverData=".." version=".."/>...</score>
// A later user of the same player, or table of the same name, replaces the
// earlier one; a table without rows is left out.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "framework/shared_string.h"

struct HiscoreRow {
    int rank = 0;
    int score = 0;
    TSharedString name;
    TSharedString gameData;
    TSharedString serverData;
    TSharedString version;
    bool valid = false;
    bool submitted = false;
    TSharedString guid;
};

struct HiscoreTable {
    TSharedString name;
    int rowCount = 0;
    std::vector<HiscoreRow> rows;
};

struct HiscoreUser {
    TSharedString player;
    TSharedString name;
    TSharedString pass;
};

// The XOR of the bytes at positions i with i mod 4 = k forms byte k of the
// value (k = 0 to 3, least significant first).
uint32_t HiscoreChecksum(int length, const uint8_t* bytes);

struct HiscoreData;

class TBkHiscores {
public:
    // The files that are read; the score file's size limit.
    static constexpr const char* kScoreFile = "user:hiscore.dat";
    static constexpr const char* kSettingsFile = "::hiscore.xml";
    static constexpr const char* kServerFile = "hiscoreserver.txt";
    static constexpr const char* kServerModule = "bkservlet_stub.so";
    static constexpr int kMaxScoreFileSize = 8 * 1024 * 1024;
    static constexpr const char* kDefaultServerAddress = "http://hiscores.brightoak.invalid/go/hiscore";

    // Property kinds of SetProperty.
    enum : int { kPropertyLanguage = 0, kPropertyPlayer = 1, kPropertyGameMode = 2 };

    // Reads the score file, starts the local server, reads hiscore.xml and
    // hiscoreserver.txt. Wants the setting "encryptionkey" set before (else a
    // log line, and a saved file will not be read).
    explicit TBkHiscores(bool flag);
    // Stops the local server and unloads it.
    ~TBkHiscores();
    TBkHiscores(const TBkHiscores&) = delete;
    TBkHiscores& operator=(const TBkHiscores&) = delete;

    // Kind 0: the language, unless hiscore.xml fixed it; kind 1: the player
    // (which empties the previous player's text); kind 2: the game mode (the
    // name of the current table). Other kinds do nothing.
    void SetProperty(int kind, const TSharedString& text);

    // The reading of a score file, on bytes in memory: replaces users and
    // tables by what the bytes hold. False (and nothing read) when they are
    // too short, too long, fail their checksum or cannot be deciphered.
    bool LoadScoreBytes(const void* data, size_t size);

    const HiscoreTable* GetTable(const TSharedString& name) const;
    int GetTableCount() const;
    const HiscoreUser* GetUser(const TSharedString& player) const;
    int GetUserCount() const;
    const TSharedString& GetGameName() const;
    const TSharedString& GetLanguage() const;
    bool IsLanguageFixed() const;
    const TSharedString& GetVersion() const;
    const TSharedString& GetPlayer() const;
    const TSharedString& GetGameMode() const;
    const TSharedString& GetServerAddress() const;
    const TSharedString& GetDefaultError() const;
    // The local server's handle; 0 without one.
    uint32_t GetServerHandle() const;

private:
    void ReadScoreFile();
    void StartLocalServer();
    void ReadSettingsFile();
    void ReadServerFile();

    std::unique_ptr<HiscoreData> m_data;
};
