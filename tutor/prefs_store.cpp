#include "tutor/prefs_store.h"

#include <utility>

CPrefsFileStore::CPrefsFileStore(std::unique_ptr<TPrefs> prefs) : m_prefs(std::move(prefs))
{
}

TSharedString CPrefsFileStore::GetString(const TSharedString& key, const TSharedString& defaultValue, int user) const
{
    return m_prefs->GetString(key, defaultValue, user);
}

int CPrefsFileStore::GetInt(const TSharedString& key, int defaultValue, int user) const
{
    return m_prefs->GetInt(key, defaultValue, user);
}

int CPrefsFileStore::GetData(const TSharedString& key, void* buffer, int capacity, int user) const
{
    return m_prefs->GetData(key, buffer, capacity, user);
}

void CPrefsFileStore::SetString(const TSharedString& key, const TSharedString& value, int user, bool flush)
{
    m_prefs->SetString(key, value, user, flush);
}

void CPrefsFileStore::SetInt(const TSharedString& key, int value, int user, bool flush)
{
    m_prefs->SetInt(key, value, user, flush);
}

void CPrefsFileStore::SetData(const TSharedString& key, const void* bytes, int length, int user, bool flush)
{
    m_prefs->SetData(key, bytes, length, user, flush);
}

int CPrefsFileStore::GetUserCount() const
{
    return m_prefs->GetUserCount();
}

int CPrefsFileStore::GetValueCount(int user) const
{
    return m_prefs->GetValueCount(user);
}

void CPrefsFileStore::DeleteUser(int user)
{
    m_prefs->DeleteUser(user);
}

bool CPrefsFileStore::Save()
{
    return m_prefs->Save();
}

bool CPrefsFileStore::WasReadWhole() const
{
    return m_prefs->WasReadWhole();
}

TSharedString CPrefsFileStore::GetDamagedCopy() const
{
    return m_prefs->GetDamagedCopy();
}
