/*
 * Passes reads, user calls and the file-state queries straight to the owned TPrefs. Writes reach
 * TPrefs without its own flush, and a requested flush goes through Save, which skips the file
 * while saving is disabled and otherwise reports the outcome to the base class.
 */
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
    // Flushing here rather than in TPrefs makes every write of the file pass through ReportSave.
    m_prefs->SetString(key, value, user, false);
    if (flush)
        Save();
}

void CPrefsFileStore::SetInt(const TSharedString& key, int value, int user, bool flush)
{
    m_prefs->SetInt(key, value, user, false);
    if (flush)
        Save();
}

void CPrefsFileStore::SetData(const TSharedString& key, const void* bytes, int length, int user, bool flush)
{
    m_prefs->SetData(key, bytes, length, user, false);
    if (flush)
        Save();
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
    // Disabled saving returns false without reporting, so the save error and the observer keep
    // their last state.
    if (!m_prefs->IsSaveEnabled())
        return false;
    const bool written = m_prefs->Save();
    // On failure the TPrefs error number becomes GetSaveError and goes to the observer; success
    // reports 0.
    ReportSave(written ? 0 : m_prefs->GetSaveError());
    return written;
}

bool CPrefsFileStore::WasReadWhole() const
{
    return m_prefs->WasReadWhole();
}

TSharedString CPrefsFileStore::GetDamagedCopy() const
{
    return m_prefs->GetDamagedCopy();
}
