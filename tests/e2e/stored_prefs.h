// What the program stored: its prefs file read back, as a user's backup tool
// would read it, with the program's own key. Values are the stored texts.
#pragma once

#include <memory>
#include <string>

class TPrefs;

namespace e2e {

class StoredPrefs {
public:
    // Reads "<userFolder>/prefs.dat"; an unreadable file gives an empty store.
    explicit StoredPrefs(const std::string& userFolder);
    ~StoredPrefs();

    bool Loaded() const { return m_loaded; }
    int UserCount() const { return m_users; }
    // The user slot whose "name" is `name` (Windows-1252), or -1.
    int FindUser(const std::string& name) const;
    // The stored text of a key of a user (-1: the global values), or `fallback`.
    std::string Text(const std::string& key, int user, const std::string& fallback = "") const;
    int Int(const std::string& key, int user, int fallback = -1) const;

private:
    std::unique_ptr<TPrefs> m_prefs;
    bool m_loaded = false;
    int m_users = 0;
};

// UTF-8 to Windows-1252 for the Latin-1 letters the walk types.
std::string ToCp1252(const std::string& utf8);

}  // namespace e2e
