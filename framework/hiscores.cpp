/*
 * Loads saved high scores and their settings when the object is built: an enciphered score file
 * whose trailer holds a checksum of the stored body, an optional local server module from the
 * program's own folder, an XML settings file and a one-line server address file. All state lives
 * in one HiscoreData record owned through m_data. The constructor takes the key, game name and
 * version from the framework settings before reading any file, because the cipher is built from
 * the key and the server is told the game name. A load that passes the checksum and deciphering
 * replaces the users and tables maps completely; the getters return pointers and references into
 * those maps.
 */
#include "framework/hiscores.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/cipher.h"
#include "framework/file_handle.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "framework/settings.h"
#include "framework/simple_http.h"
#include "framework/xml_node.h"
#include "platform/folders.h"
#include "platform/modules.h"

namespace {

// The trailer is the last eight bytes of the file; a file no longer than this has no body and is
// ignored without a log line.
constexpr int kTrailerSize = 8;
constexpr int kServerLineSize = 512;  // a line of up to 511 characters

// The exports of the local server module.
using CreateLocalServerFunction = uint32_t (*)();
using SetServerInfoFunction = void (*)(uint32_t server, const char* gameName, const char* key, const char** modes,
                                       int count);
using LoadServerDefFileFunction = void (*)(uint32_t server);
using FreeLocalServerFunction = void (*)(uint32_t server);

// Reads four bytes as one unsigned value, lowest byte first: bytes 01 02 03 04 give 0x04030201.
uint32_t LittleEndianWord(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void LogIgnored(const char* why)
{
    LogPrintf("HiScores: %s Ignoring saved score data.", why);
}

// The program's own folder, where code may be loaded from.
std::string ProgramFolder()
{
    // When the platform or its implementation does not exist yet, the folder of the running
    // executable is used instead.
    if (TPlatform* platform = TPlatform::Get()) {
        if (TPlatformImpl* impl = platform->GetImpl())
            return impl->GetProgramFolder();
    }
    return platform::FolderOf(platform::ProgramFilePath());
}

}  // namespace

// XORs each byte into one of four lanes chosen by its position modulo 4, then reads the lanes
// lowest first. Example: bytes 10 20 30 40 50 give lanes 40 20 30 40 (0x10 ^ 0x50 = 0x40), so
// 0x40302040. A null pointer or a length of zero or less gives 0.
uint32_t HiscoreChecksum(int length, const uint8_t* bytes)
{
    uint8_t sum[4] = {0, 0, 0, 0};
    for (int i = 0; bytes && i < length; ++i)
        sum[i % 4] ^= bytes[i];
    return LittleEndianWord(sum);
}

// The whole state behind TBkHiscores. The key and the cipher are built from the same key text, so
// the cipher only changes with a new record.
struct HiscoreData {
    explicit HiscoreData(const TSharedString& keyText, bool flag) : key(keyText), cipher(keyText), flag(flag) { }

    TSharedString gameName;
    TSharedString key;
    TSharedString language = "en";
    TSharedString version;
    TSharedString player;
    TSharedString gameMode;
    TSimpleHttp http;
    std::vector<std::pair<TSharedString, TSharedString>> pairs;  // nothing fills it
    // Replaced by the first line of the server file when that file can be opened.
    TSharedString serverAddress = TBkHiscores::kDefaultServerAddress;
    TSharedString playerText;  // emptied whenever the player changes
    HiscoreTable currentTable;
    // -1 means no table is current.
    int currentTableIndex = -1;
    std::map<TSharedString, HiscoreTable> tables;
    std::map<TSharedString, HiscoreUser> users;
    // Set once the settings file gives a language; from then on SetProperty ignores language
    // changes.
    bool languageFixed = false;
    TSharedString defaultError;
    TCipher cipher;
    bool flag;
    std::unique_ptr<platform::Module> serverModule;
    uint32_t serverHandle = 0;
};

// The order matters: ReadScoreFile needs the cipher made from the key, and StartLocalServer passes
// the game name and the key. A missing key is only logged; the record is still made.
TBkHiscores::TBkHiscores(bool flag)
{
    // 1, 2. The key; the record.
    const TSharedString key = GetConfig("encryptionkey");
    if (key.IsEmpty())
        LogPrintf("ERROR: No encryption key set before TBkHiscores construction!");
    m_data = std::make_unique<HiscoreData>(key, flag);

    // 3. Game name, version, language.
    m_data->gameName = GetConfig("bkgamehandle");
    // "bkgamehandle" wins over "gamename"; StartLocalServer reads "bkgamehandle" again to choose
    // how the server is set up.
    if (m_data->gameName.IsEmpty())
        m_data->gameName = GetConfig("gamename");
    m_data->version = GetConfig("version");

    // 4 - 7.
    ReadScoreFile();
    StartLocalServer();
    ReadSettingsFile();
    ReadServerFile();
}

TBkHiscores::~TBkHiscores()
{
    m_data->currentTable.rows.clear();
    m_data->currentTable.rowCount = 0;
    m_data->currentTableIndex = -1;
    m_data->pairs.clear();
    m_data->tables.clear();
    m_data->users.clear();
    // The handle is freed through the module's own export before the module is unloaded, since
    // that function is code of the module; a handle of 0 is never passed to it.
    if (m_data->serverModule) {
        auto freeServer = reinterpret_cast<FreeLocalServerFunction>(
            m_data->serverModule->Symbol("HiscoreServer_FreeLocalServer"));
        if (freeServer && m_data->serverHandle != 0)
            freeServer(m_data->serverHandle);
        m_data->serverHandle = 0;
        m_data->serverModule.reset();
    }
}

void TBkHiscores::SetProperty(int kind, const TSharedString& text)
{
    switch (kind) {
    case kPropertyLanguage:
        if (!m_data->languageFixed)
            m_data->language = text;
        break;
    case kPropertyPlayer:
        m_data->player = text;
        m_data->playerText = TSharedString();
        break;
    case kPropertyGameMode:
        m_data->gameMode = text;
        break;
    default:
        break;
    }
}

// --- The score file ----------------------------------------------------------

void TBkHiscores::ReadScoreFile()
{
    TFileHandle file;
    // A missing score file is not logged: the scores simply start empty.
    if (!file.Open(kScoreFile, 0))
        return;
    const int size = file.Size();
    if (size <= kTrailerSize)
        return;
    if (size > kMaxScoreFileSize) {
        LogIgnored("The score file is too large.");
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A short read returns without touching the tables.
    if (file.Read(bytes.data(), size) != size)
        return;
    LoadScoreBytes(bytes.data(), bytes.size());
}

// Returns true only when trailer and body decipher and the checksum matches. Every failure leaves
// users and tables as they were, since the maps are cleared only after all these checks.
bool TBkHiscores::LoadScoreBytes(const void* data, size_t size)
{
    if (!data || size <= static_cast<size_t>(kTrailerSize))
        return false;
    if (size > static_cast<size_t>(kMaxScoreFileSize)) {
        LogIgnored("The score file is too large.");
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Example: a 108-byte buffer has a body at offsets 0 to 99 and the trailer at 100 to 107.
    const int bodyLength = static_cast<int>(size) - kTrailerSize;

    // The trailer holds the checksum of the body as stored.
    uint8_t trailer[kTrailerSize];
    // The checksum covers the body as stored (enciphered), so it is checked before the body is
    // deciphered; the deciphered trailer must give at least four bytes, and the first four are
    // compared.
    if (m_data->cipher.Decrypt(bytes + bodyLength, kTrailerSize, trailer, kTrailerSize, false) != 0 ||
        m_data->cipher.GetLastLength() < 4 || LittleEndianWord(trailer) != HiscoreChecksum(bodyLength, bytes)) {
        LogPrintf("HiScores: Checksum did not match! Ignoring saved score data.");
        return false;
    }

    // The body: XML text up to a zero byte.
    std::vector<char> plain(static_cast<size_t>(bodyLength));
    // Decrypt returns 0 on success; GetLastLength then gives the plain length, which may be
    // shorter than the body.
    if (m_data->cipher.Decrypt(bytes, bodyLength, plain.data(), bodyLength, false) != 0 ||
        m_data->cipher.GetLastLength() <= 0) {
        LogIgnored("The score data cannot be deciphered.");
        return false;
    }
    const size_t plainLength = static_cast<size_t>(m_data->cipher.GetLastLength());
    // Only the text before the first zero byte is parsed; a body without a zero byte is rejected.
    const void* zero = std::memchr(plain.data(), 0, plainLength);
    if (!zero) {
        LogIgnored("The score data is incomplete.");
        return false;
    }
    TXmlNode document;
    document.ParseString(plain.data(), static_cast<size_t>(static_cast<const char*>(zero) - plain.data()));

    // Users first, then tables.
    m_data->users.clear();
    m_data->tables.clear();
    TSharedString name;
    TXmlNode* node = nullptr;
    document.ResetChildIterator();
    // Users are keyed by their "player" attribute; a later user with the same player replaces an
    // earlier one.
    while (document.NextChild(name, node)) {
        if (name != "user")
            continue;
        HiscoreUser user;
        user.player = node->GetAttribute("player");
        user.name = node->GetAttribute("name");
        user.pass = node->GetAttribute("pass");
        m_data->users[user.player] = user;
    }
    document.ResetChildIterator();
    while (document.NextChild(name, node)) {
        if (name != "score")
            continue;
        HiscoreTable table;
        table.name = node->GetAttribute("name");
        TSharedString childName;
        TXmlNode* child = nullptr;
        node->ResetChildIterator();
        while (node->NextChild(childName, child)) {
            if (childName != "row")
                continue;
            HiscoreRow row;
            row.rank = child->GetAttribute("rank").ToInt();
            row.score = child->GetAttribute("score").ToInt();
            // Any "submit" number of 1 or more counts as submitted.
            row.submitted = child->GetAttribute("submit").ToInt() >= 1;
            row.guid = child->GetAttribute("guid");
            row.name = child->GetAttribute("name");
            row.gameData = child->GetAttribute("gameData");
            row.serverData = child->GetAttribute("serverData");
            row.version = child->GetAttribute("version");
            row.valid = true;
            table.rows.push_back(row);
        }
        // A table without rows is dropped; a later "score" element of the same name replaces an
        // earlier table.
        if (table.rows.empty())
            continue;
        table.rowCount = static_cast<int>(table.rows.size());
        m_data->tables[table.name] = std::move(table);
    }
    return true;
}

// --- The local server --------------------------------------------------------

void TBkHiscores::StartLocalServer()
{
    // Only the program's own folder: never a module of that name found
    // anywhere else through the library search path.
    const std::string folder = ProgramFolder();
    const std::string path = folder + kServerModule;
    if (!platform::IsReadableFile(path))
        return;
    std::unique_ptr<platform::Module> module = platform::Module::Load(path, folder);
    if (!module)
        return;
    auto create = reinterpret_cast<CreateLocalServerFunction>(module->Symbol("HiscoreServer_CreateLocalServer"));
    if (!create)
        return;  // not a server module: unloaded again
    m_data->serverModule = std::move(module);
    // The module is moved into the record before create is called, so the handle and the code it
    // belongs to are released together in the destructor.
    m_data->serverHandle = create();

    const TSharedString gameHandle = GetConfig("bkgamehandle");
    if (!gameHandle.IsEmpty()) {
        std::vector<TSharedString> modes;
        // Reads "bkgamemodename1", "bkgamemodename2" and so on up to the first empty one: names 1
        // and 3 without 2 give only mode 1.
        for (int i = 1;; ++i) {
            TSharedString mode = GetConfig(TSharedString::Format("%s%d", "bkgamemodename", i));
            if (mode.IsEmpty())
                break;
            modes.push_back(mode);
        }
        auto setInfo = reinterpret_cast<SetServerInfoFunction>(
            m_data->serverModule->Symbol("HiscoreServer_SetServerInfo"));
        // Without any mode or without the export the server gets no information; its definitions
        // file is loaded only when no "bkgamehandle" is set.
        if (!modes.empty() && setInfo) {
            // These pointers point into the strings of modes, which outlive the call.
            std::vector<const char*> names;
            for (const TSharedString& mode : modes)
                names.push_back(mode.CStr());
            setInfo(m_data->serverHandle, m_data->gameName.CStr(), m_data->key.CStr(), names.data(),
                    static_cast<int>(names.size()));
        }
    } else if (auto loadDefinitions = reinterpret_cast<LoadServerDefFileFunction>(
                   m_data->serverModule->Symbol("HiscoreServer_LoadServerDefFile"))) {
        loadDefinitions(m_data->serverHandle);
    }
}

// --- Settings ----------------------------------------------------------------

void TBkHiscores::ReadSettingsFile()
{
    // Cleared even when the file has no "hiscore" root, so a reread drops an old default error.
    m_data->defaultError = TSharedString();
    TXmlNode document;
    document.ParseFile(kSettingsFile);
    TXmlNode* root = document.FindChild("hiscore");
    if (!root)
        return;
    if (TXmlNode* language = root->FindChild("language")) {
        m_data->language = language->GetText();
        m_data->languageFixed = true;
    }
    if (TXmlNode* error = root->FindChild("defaulterror"))
        m_data->defaultError = error->GetText();
}

void TBkHiscores::ReadServerFile()
{
    // The "e" in the mode asks the GNU C library to open the file close-on-exec.
    FILE* file = std::fopen(kServerFile, "rbe");
    if (!file)
        return;
    char line[kServerLineSize];
    // Only the first line is read, up to 511 characters, and the line end that fgets keeps stays
    // part of the address.
    if (std::fgets(line, sizeof line, file)) {
        // Read as text: a carriage return before the line end is dropped.
        std::string text = line;
        const size_t cr = text.find('\r');
        // Only the first carriage return is looked at, and it is removed only when a line feed
        // follows it directly.
        if (cr != std::string::npos && cr + 1 < text.size() && text[cr + 1] == '\n')
            text.erase(cr, 1);
        m_data->serverAddress = TSharedString(text.data(), static_cast<int>(text.size()));
    }
    std::fclose(file);
}

// --- Reading -----------------------------------------------------------------

const HiscoreTable* TBkHiscores::GetTable(const TSharedString& name) const
{
    auto it = m_data->tables.find(name);
    // The pointer points into the map: a successful LoadScoreBytes or the destructor clears the
    // map and leaves it dangling.
    return it == m_data->tables.end() ? nullptr : &it->second;
}

int TBkHiscores::GetTableCount() const
{
    return static_cast<int>(m_data->tables.size());
}

const HiscoreUser* TBkHiscores::GetUser(const TSharedString& player) const
{
    auto it = m_data->users.find(player);
    return it == m_data->users.end() ? nullptr : &it->second;
}

int TBkHiscores::GetUserCount() const
{
    return static_cast<int>(m_data->users.size());
}

const TSharedString& TBkHiscores::GetGameName() const
{
    return m_data->gameName;
}

const TSharedString& TBkHiscores::GetLanguage() const
{
    return m_data->language;
}

bool TBkHiscores::IsLanguageFixed() const
{
    return m_data->languageFixed;
}

const TSharedString& TBkHiscores::GetVersion() const
{
    return m_data->version;
}

const TSharedString& TBkHiscores::GetPlayer() const
{
    return m_data->player;
}

const TSharedString& TBkHiscores::GetGameMode() const
{
    return m_data->gameMode;
}

const TSharedString& TBkHiscores::GetServerAddress() const
{
    return m_data->serverAddress;
}

const TSharedString& TBkHiscores::GetDefaultError() const
{
    return m_data->defaultError;
}

uint32_t TBkHiscores::GetServerHandle() const
{
    // 0 when no server module was started.
    return m_data->serverHandle;
}
