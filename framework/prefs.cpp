/*
 * Keeps preference values per install key: each install holds a list of slots, slot 0 for user -1
 * and slot n for user n - 1, and each slot maps key text to raw bytes. The constructor's Load
 * takes the install key from config or install.txt, then reads the prefs file. That file is either
 * the older XML form, which starts with "<>", or the chunk form: a 4-byte tag, a little-endian
 * 32-bit length and a payload that is enciphered for every tag except "USER". Getters and setters
 * work through m_current, the slot list of the selected install, and Save writes the whole store
 * back as chunks. A file that cannot be read to its end is held in memory and copied aside at the
 * next save.
 */
#include "framework/prefs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/file_handle.h"
#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "framework/xml_node.h"

namespace {

// Bytes 01 02 03 04 give 0x04030201.
uint32_t ReadLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t ReadLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// 2 is appended as 02 00 00 00.
void AppendLe32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(v >> (8 * i)));
    }
}

// Only the low 16 bits are written; higher bits of v are dropped.
void AppendLe16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}

// Text up to the first zero byte, never past the bytes given.
std::string TextOf(const uint8_t* bytes, size_t size)
{
    // With size 0, memchr is never called, so the data pointer of an empty vector is never
    // scanned.
    const void* zero = size > 0 ? std::memchr(bytes, 0, size) : nullptr;
    size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : size;
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

std::string Lower(std::string text)
{
    // Only ASCII A to Z change, so install keys match case-insensitively for ASCII letters only.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string ToStd(const TSharedString& s)
{
    return std::string(s.CStr(), static_cast<size_t>(s.Length()));
}

TSharedString ToShared(const std::string& s)
{
    return TSharedString(s.data(), static_cast<int>(s.size()));
}

enum class FileState { kAbsent, kEmpty, kContent };

// Reads a whole file; kAbsent when it does not open.
FileState ReadWholeFile(const TSharedString& name, int mode, std::string& bytes)
{
    // Cleared first, so a file that does not open leaves the output empty.
    bytes.clear();
    TFileHandle file;
    if (!file.Open(name, mode)) {
        return FileState::kAbsent;
    }
    char buffer[65536];
    int n;
    // The loop stops at the first Read that returns 0 or less, so a read error ends it like end of
    // file.
    while ((n = file.Read(buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<size_t>(n));
    }
    // Load tells an empty file from an absent one: an empty install.txt means the key is taken
    // from the prefs file.
    return bytes.empty() ? FileState::kEmpty : FileState::kContent;
}

// The checksum of the older form: the XOR over every byte position i of the
// byte as a signed 8-bit value, widened with its sign and shifted left by
// 8 * (i mod 4).
uint32_t OlderFormChecksum(const std::string& text)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Example: "ab" gives 0x61 ^ (0x62 << 8) = 0x6261. A byte 0x80 widens with its sign to
        // 0xFFFFFF80, setting every higher bit.
        uint32_t widened = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(text[i])));
        sum ^= widened << (8 * (i % 4));
    }
    return sum;
}

}  // namespace

TPrefs::TPrefs(bool saveEnabled) : m_saveEnabled(saveEnabled)
{
    m_keyText = GetConfig("encryptionkey");
    // The cipher is built even from an empty key; only a log line marks that case.
    m_cipher = std::make_unique<TCipher>(m_keyText);
    if (m_keyText.Length() == 0) {
        LogPrintf("ERROR: No encryption key set before TPrefs construction!");
    }
    m_fileName = "user:prefs.dat";
    m_installKey = GetConfig("installkey");
    if (m_installKey.Length() == 0) {
        m_installKey = "unknown";
    }
    // Loading in the constructor means values are available at once and m_current is set before
    // any getter or setter runs.
    Load();
}

// The store is written only by Save: its owner saves before it lets go.
TPrefs::~TPrefs() = default;

void TPrefs::SelectInstall(const TSharedString& installKey)
{
    // Lowercased so that every lookup and the stored key agree. operator[] creates an empty slot
    // list for a key not seen before, and m_current points at that entry.
    std::string key = Lower(ToStd(installKey));
    m_installKey = ToShared(key);
    m_current = &m_installs[key];
}

void TPrefs::Load()
{
    std::string bytes;
    FileState install = ReadWholeFile("install.txt", kFileReadText, bytes);
    if (install == FileState::kContent) {
        // The whole file content becomes the key, as it is, without trimming.
        m_installKey = ToShared(bytes);
    }
    m_adoptStoredInstallKey = install == FileState::kEmpty;
    // Selected before the prefs file is read, so m_current is valid even when that file is absent.
    SelectInstall(m_installKey);

    // An absent file stops here; an empty file passes on but reads nothing and counts as whole.
    if (ReadWholeFile(m_fileName, kFileReadBinary, bytes) == FileState::kAbsent) {
        return;
    }
    const bool olderForm = bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '>';
    bool whole = true;
    if (!bytes.empty()) {
        if (olderForm) {
            whole = ReadOlderForm(bytes.data(), bytes.size());
        } else {
            whole = ReadChunks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        }
        // Selected again because the reader may have adopted the stored install key.
        SelectInstall(m_installKey);
    }
    // Values read before the failure stay in the store; only the file's bytes are held back.
    if (!whole) {
        LogPrintf("TPrefs: %s could not be read to its end; it is kept before it is next written", m_fileName.CStr());
        m_readWhole = false;
        m_unreadFile = std::move(bytes);
    }
    if (olderForm) {
        // m_unreadFile is already set, so Save first keeps a copy of an incomplete older file
        // before writing over it.
        Save();  // the older form is replaced by the chunk form at once
    }
}

// Keeps the file that could not be read whole beside it, under the first name
// that holds no earlier copy. While the file on disk still holds those bytes it
// gets the new name as a hard link, which needs no space; otherwise the bytes
// kept in memory are written. When neither works the copy stays owed and the
// next save tries again; the save itself goes ahead either way.
void TPrefs::KeepDamagedFile()
{
    std::string onDisk;
    const bool stillOnDisk = ReadWholeFile(m_fileName, kFileReadBinary, onDisk) == FileState::kContent &&
                             onDisk == m_unreadFile;
    // Names run ".damaged", ".damaged2" up to ".damaged100"; existing names are skipped.
    for (int n = 1; n <= 100; ++n) {
        const TSharedString name = n == 1 ? TSharedString::Format("%s.damaged", m_fileName.CStr())
                                          : TSharedString::Format("%s.damaged%d", m_fileName.CStr(), n);
        if (FileExists(name)) {
            continue;
        }
        // The link is tried only while the disk still matches the held bytes. If neither link nor
        // write succeeds on the first free name, the search ends there.
        if (!(stillOnDisk && LinkFile(m_fileName, name)) &&
            !WriteFileAtomically(name, m_unreadFile.data(), static_cast<int>(m_unreadFile.size()))) {
            break;
        }
        LogPrintf("TPrefs: the unreadable prefs file was kept as %s", name.CStr());
        m_damagedCopy = name;
        // Emptying the held bytes ends the owed copy, so later saves skip this step.
        m_unreadFile.clear();
        m_unreadFile.shrink_to_fit();
        return;
    }
    LogPrintf("TPrefs: the unreadable prefs file could not be kept yet; it is held in memory and kept at a later "
              "save");
}

void TPrefs::LoadBytes(const void* data, size_t size)
{
    // Unlike Load, this reads no install.txt, ignores whether the read was whole, and neither
    // keeps a copy nor saves.
    if (data == nullptr || size == 0) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (size >= 2 && bytes[0] == '<' && bytes[1] == '>') {
        ReadOlderForm(static_cast<const char*>(data), size);
    } else {
        ReadChunks(bytes, size);
    }
    SelectInstall(m_installKey);
}

bool TPrefs::Decipher(const uint8_t* data, size_t size, std::vector<uint8_t>& plain)
{
    plain.assign(size, 0);
    // A non-zero result from Decrypt counts as failure.
    if (m_cipher->Decrypt(data, static_cast<int>(size), plain.data(), static_cast<int>(size), false) != 0) {
        plain.clear();
        return false;
    }
    // The decrypted length is clamped to between 0 and the input size. An empty result is a
    // failure, so a chunk that deciphers to nothing stops the read.
    plain.resize(static_cast<size_t>(std::clamp(m_cipher->GetLastLength(), 0, static_cast<int>(size))));
    return !plain.empty();
}

bool TPrefs::ReadChunks(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> plain;
    // Stays null until the first chunk, which must be an install key, so the 'U' and 'K' branches
    // always have a list.
    TSlots* slots = nullptr;  // the install key the chunks belong to
    size_t slot = 0;
    size_t position = 0;
    bool first = true;

    // Fewer than 8 trailing bytes end the loop; the final check then returns false.
    while (size - position >= 8) {
        const uint8_t* tag = data + position;
        const uint32_t length = ReadLe32(data + position + 4);
        // A zero length, one over kMaxChunkLength, or one running past the end stops the read.
        // Since at least 8 bytes remain here, size - position - 8 cannot underflow.
        if (length == 0 || length > kMaxChunkLength || length > size - position - 8) {
            return false;
        }
        const uint8_t* payload = data + position + 8;
        position += 8 + static_cast<size_t>(length);

        // Only the first tag byte is checked: "USER" payloads are plain and every other tag is
        // deciphered.
        if (tag[0] == 'U') {
            plain.assign(payload, payload + length);
        } else if (!Decipher(payload, length, plain)) {
            return false;
        }
        if (first && tag[0] != 'I') {
            return false;
        }

        if (tag[0] == 'I') {
            std::string installKey = Lower(TextOf(plain.data(), plain.size()));
            // Only the first install chunk is adopted, and only when install.txt was empty.
            if (first && m_adoptStoredInstallKey) {
                m_installKey = ToShared(installKey);
            }
            first = false;
            slots = &m_installs[installKey];
            // Each install chunk resets the slot, so values before any "USER" chunk go to slot 0.
            slot = 0;
        } else if (tag[0] == 'U') {
            if (plain.size() < 2) {
                return false;
            }
            slot = ReadLe16(plain.data());
            if (slot > static_cast<size_t>(kMaxSlot)) {
                return false;
            }
            if (slots->size() <= slot) {
                slots->resize(slot + 1);
            }
        } else if (tag[0] == 'K') {
            if (plain.size() < 2) {
                return false;
            }
            const size_t keyLength = ReadLe16(plain.data());
            // keyLength counts the key's terminating zero as WriteChunks writes it. Example: key
            // "vol" gives 04 00 'v' 'o' 'l' 00, then the value bytes.
            if (plain.size() < keyLength + 2) {
                return false;
            }
            // The value is every byte after the key; a repeated key overwrites the earlier value.
            std::string key = TextOf(plain.data() + 2, keyLength);
            if (slots->size() <= slot) {
                slots->resize(slot + 1);  // a value before its slot's "USER" chunk
            }
            (*slots)[slot][key] = TValue(plain.begin() + 2 + static_cast<long>(keyLength), plain.end());
        } else {
            return false;
        }
    }
    // True only when the chunks cover the data exactly.
    return position == size;
}

bool TPrefs::ReadOlderForm(const char* data, size_t size)
{
    TXmlNode file;
    file.ParseString(data, size);

    TXmlNode* document = &file;
    TXmlNode decoded;
    // Without a key, the file itself is read as the document, unciphered.
    if (m_keyText.Length() > 0) {
        // <data1 data="base64 of the enciphered XML"/> <data2 data="checksum"/>
        TXmlNode* data1 = file.FindChild("data1");
        TXmlNode* data2 = file.FindChild("data2");
        if (data1 == nullptr || data2 == nullptr) {
            return false;
        }
        const std::string plainText = ToStd(m_cipher->DecryptString(data1->GetAttribute("data")));
        const uint32_t stored = static_cast<uint32_t>(data2->GetAttribute("data").ToInt());
        if (OlderFormChecksum(plainText) != stored) {
            return false;
        }
        decoded.ParseString(plainText.data(), plainText.size());
        document = &decoded;
    }

    // <install bkinstallkey="..."> with one child element per slot, whose
    // attributes are the slot's keys and values.
    bool firstInstall = true;
    TSharedString name;
    TXmlNode* install = nullptr;
    document->ResetChildIterator();
    while (document->NextChild(name, install)) {
        if (name != TSharedString("install")) {
            continue;
        }
        // Lowercased like every other install key.
        std::string installKey = Lower(ToStd(install->GetAttribute("bkinstallkey")));
        if (firstInstall && m_adoptStoredInstallKey) {
            m_installKey = ToShared(installKey);
        }
        firstInstall = false;
        TSlots& slots = m_installs[installKey];
        TSharedString slotName;
        TXmlNode* slotNode = nullptr;
        install->ResetChildIterator();
        size_t slot = 0;
        // Slots follow the order of the child elements, and their names are ignored. Children past
        // slot kMaxSlot are dropped.
        while (install->NextChild(slotName, slotNode) && slot <= static_cast<size_t>(kMaxSlot)) {
            if (slots.size() <= slot) {
                slots.resize(slot + 1);
            }
            TSharedString key, value;
            slotNode->ResetAttributeIterator();
            while (slotNode->NextAttribute(key, value)) {
                // The terminating zero is kept, as SetString stores it, so GetString and GetInt
                // read these values alike.
                TValue bytes(value.CStr(), value.CStr() + value.Length() + 1);
                slots[slot][ToStd(key)] = std::move(bytes);
            }
            ++slot;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------

const TPrefs::TValue* TPrefs::FindValue(const TSharedString& key, int user) const
{
    // User -1 maps to slot 0 and user n to slot n + 1. Example: user 2 needs at least 4 slots.
    if (m_current == nullptr || user < -1 || static_cast<size_t>(user + 1) >= m_current->size()) {
        return nullptr;
    }
    const TUserTable& table = (*m_current)[static_cast<size_t>(user + 1)];
    auto it = table.find(ToStd(key));
    return it == table.end() ? nullptr : &it->second;
}

TSharedString TPrefs::GetString(const TSharedString& key, const TSharedString& defaultValue, int user) const
{
    const TValue* value = FindValue(key, user);
    if (value == nullptr) {
        return defaultValue;
    }
    // The text stops at the first zero byte, or at the value's end when it has none.
    return ToShared(TextOf(value->data(), value->size()));
}

int TPrefs::GetInt(const TSharedString& key, int defaultValue, int user) const
{
    const TValue* value = FindValue(key, user);
    if (value == nullptr) {
        return defaultValue;
    }
    return ToShared(TextOf(value->data(), value->size())).ToInt();
}

// Returns 0 for no such user and -1 for a missing key. Example: a 10-byte value with capacity 8
// returns 10 and copies nothing; 0 after copying.
int TPrefs::GetData(const TSharedString& key, void* buffer, int capacity, int user) const
{
    if (m_current == nullptr || user < -1 || static_cast<size_t>(user + 1) >= m_current->size()) {
        return 0;
    }
    const TValue* value = FindValue(key, user);
    if (value == nullptr) {
        return -1;
    }
    const int size = static_cast<int>(value->size());
    if (buffer == nullptr || capacity < size) {
        return size;
    }
    if (size > 0) {
        std::memcpy(buffer, value->data(), value->size());
    }
    return 0;
}

void TPrefs::Store(const TSharedString& key, const void* bytes, size_t length, int user, bool flush)
{
    // Users -1 to kMaxSlot - 1 map to slots 0 to kMaxSlot, the range ReadChunks accepts.
    if (user < -1 || user >= kMaxSlot) {
        LogPrintf("TPrefs::Store: user %d is out of range, %s not stored", user, key.CStr());
        return;
    }
    const size_t slot = static_cast<size_t>(user + 1);
    // Slots in between are filled with empty tables.
    if (m_current->size() <= slot) {
        m_current->resize(slot + 1);
    }
    const auto* begin = static_cast<const uint8_t*>(bytes);
    (*m_current)[slot][ToStd(key)] = TValue(begin, begin + length);
    if (flush) {
        Save();
    }
}

void TPrefs::SetString(const TSharedString& key, const TSharedString& text, int user, bool flush)
{
    // The terminating zero is stored with the text.
    Store(key, text.CStr(), static_cast<size_t>(text.Length()) + 1, user, flush);
}

void TPrefs::SetInt(const TSharedString& key, int value, int user, bool flush)
{
    // 16 bytes hold any 32-bit int: "-2147483648" is 11 characters plus the zero.
    char text[16];
    int n = std::snprintf(text, sizeof text, "%d", value);
    Store(key, text, static_cast<size_t>(n) + 1, user, flush);
}

void TPrefs::SetData(const TSharedString& key, const void* bytes, int length, int user, bool flush)
{
    // A negative length, or null bytes with a positive length, stores nothing. A length of 0
    // stores an empty value.
    if (length < 0 || (bytes == nullptr && length > 0)) {
        return;
    }
    Store(key, bytes, static_cast<size_t>(length), user, flush);
}

int TPrefs::GetUserCount() const
{
    // Slot 0 belongs to user -1 and is not counted.
    return m_current != nullptr && !m_current->empty() ? static_cast<int>(m_current->size()) - 1 : 0;
}

int TPrefs::GetValueCount(int user) const
{
    if (m_current == nullptr || user < -1 || static_cast<size_t>(user + 1) >= m_current->size()) {
        return 0;
    }
    return static_cast<int>((*m_current)[static_cast<size_t>(user + 1)].size());
}

void TPrefs::DeleteUser(int user)
{
    // User -1 cannot be deleted; erasing shifts every later user down by one.
    if (user < 0 || static_cast<size_t>(user) + 1 >= m_current->size()) {
        return;
    }
    m_current->erase(m_current->begin() + user + 1);
}

// ---------------------------------------------------------------------------

void TPrefs::Encipher(const void* data, size_t size, std::string& out) const
{
    // The plain bytes and 1 to 8 bytes of padding.
    const size_t need = size - size % 8 + 8;
    // need is the size rounded up to the next multiple of 8, always adding at least one byte: 5
    // gives 8 and 8 gives 16. The chunk gets need as its length, followed by that many enciphered
    // bytes.
    const size_t start = out.size();
    AppendLe32(out, static_cast<uint32_t>(need));
    out.resize(start + 4 + need);
    m_cipher->Encrypt(data, static_cast<int>(size), out.data() + start + 4, static_cast<int>(need), false);
}

std::string TPrefs::WriteChunks() const
{
    std::string out;
    std::string plain;
    auto installChunk = [&](const std::string& installKey) {
        out += "IKEY";
        Encipher(installKey.c_str(), installKey.size() + 1, out);
    };

    // The selected key goes first, so a reader that adopts the first install key gets it back; the
    // same install appears again in the loop.
    installChunk(ToStd(m_installKey));
    for (const auto& [installKey, slots] : m_installs) {
        installChunk(installKey);
        for (size_t slot = 0; slot < slots.size(); ++slot) {
            // Every slot gets a "USER" chunk, even an empty one, so slot numbers survive the round
            // trip.
            out += "USER";
            AppendLe32(out, 2);
            AppendLe16(out, static_cast<uint32_t>(slot));
            for (const auto& [key, value] : slots[slot]) {
                // A skipped value is left out of the file but stays in memory.
                if (key.size() + 1 > 0xFFFF || value.size() > kMaxChunkLength - 16 - key.size()) {
                    continue;  // a chunk the reader would refuse
                }
                plain.clear();
                AppendLe16(plain, static_cast<uint32_t>(key.size() + 1));
                plain.append(key.c_str(), key.size() + 1);
                plain.append(reinterpret_cast<const char*>(value.data()), value.size());
                out += "KVPR";
                Encipher(plain.data(), plain.size(), out);
            }
        }
    }
    return out;
}

bool TPrefs::Save()
{
    if (!m_saveEnabled) {
        return false;
    }
    if (!m_unreadFile.empty()) {
        KeepDamagedFile();  // best effort: never at the cost of the save
    }
    const std::string chunks = WriteChunks();
    if (!WriteFileAtomically(m_fileName, chunks.data(), static_cast<int>(chunks.size()))) {
        // errno is recorded, or EIO when it is 0, so m_saveError is never 0 after a failed write.
        m_saveError = errno != 0 ? errno : EIO;
        LogPrintf("TPrefs::Save: %s could not be written; the values stay in memory for the next save",
                  m_fileName.CStr());
        return false;
    }
    m_saveError = 0;
    return true;
}
