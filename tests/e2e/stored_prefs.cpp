/*
 * Reads the prefs file back through the program's own store class. The constructor reads the
 * file's bytes, sets the global keys the store uses, then loads the bytes and counts the user
 * slots. FindUser, Text and Int then query that store by key and user slot, and Int reads through
 * Text.
 */
#include "tests/e2e/stored_prefs.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/prefs.h"
#include "framework/settings.h"
#include "platform/text_encoding.h"
#include "tutor/app_prefs.h"

namespace e2e {

namespace {

// The store's key and the install the program keys its users by: the folder
// it runs from.
void UseProgramsKeys()
{
    // The constructor calls this before it makes and loads the store.
    SetGlobal("encryptionkey", CAppPrefs::kEncryptionKey);
#ifdef TOLVA_PROGRAM
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be resolved gives an empty
    // install key.
    const std::filesystem::path program = std::filesystem::canonical(TOLVA_PROGRAM, error);
    // With its trailing "/", as the program names its own folder.
    const std::string folder = error ? std::string() : program.parent_path().string() + "/";
    SetGlobal("installkey", platform::Utf8ToCp1252(folder).c_str());
#endif
}

}  // namespace

StoredPrefs::StoredPrefs(const std::string& userFolder)
{
    std::ifstream in(userFolder + "/prefs.dat", std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // A missing or empty file leaves Loaded() false, but the store is still made, so the queries
    // below still run.
    m_loaded = !bytes.empty();
    UseProgramsKeys();
    m_prefs = std::make_unique<TPrefs>(false);
    m_prefs->LoadBytes(bytes.data(), bytes.size());
    m_users = m_prefs->GetUserCount();
}

StoredPrefs::~StoredPrefs() = default;

int StoredPrefs::FindUser(const std::string& name) const
{
    for (int user = 0; user < m_users; ++user) {
        // Names are compared byte for byte, so the caller passes Windows-1252 (see ToCp1252); the
        // lowest matching slot wins.
        if (Text("name", user) == name)
            return user;
    }
    return -1;
}

std::string StoredPrefs::Text(const std::string& key, int user, const std::string& fallback) const
{
    const TSharedString value = m_prefs->GetString(key.c_str(), fallback.c_str(), user);
    return std::string(value.CStr(), static_cast<size_t>(value.Length()));
}

int StoredPrefs::Int(const std::string& key, int user, int fallback) const
{
    // "\x01" marks a missing key apart from a stored text. For example, "3" gives 3, while "abc"
    // or an out-of-range number makes stoi throw, which gives `fallback`.
    const std::string text = Text(key, user, "\x01");
    if (text == "\x01")
        return fallback;
    try {
        return std::stoi(text);
    } catch (...) {
        return fallback;
    }
}

std::string ToCp1252(const std::string& utf8)
{
    return platform::Utf8ToCp1252(utf8);
}

}  // namespace e2e
