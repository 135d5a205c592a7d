// CPrefsStore: the narrow view of the prefs store through which the tutor's
// records (settings, profile, statistics and the application prefs) read and
// write their keyed values. The program's store is CPrefsFileStore, which
// owns a TPrefs; tests put a recording store in its place to see which keys a
// record writes, in which order, and which of them flush the file.
//
// Users are numbered from 0; -1 addresses the global values. A value written
// with flush true is followed by writing the whole store to its file.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "framework/prefs.h"
#include "framework/shared_string.h"

class CPrefsStore {
public:
    virtual ~CPrefsStore() = default;

    // The stored value, or the default when the user or the key is absent.
    virtual TSharedString GetString(const TSharedString& key, const TSharedString& defaultValue, int user) const = 0;
    virtual int GetInt(const TSharedString& key, int defaultValue, int user) const = 0;
    // As TPrefs::GetData: 0 when copied (or the user is absent), the stored
    // size when the buffer is null or too small, -1 when the key is absent.
    virtual int GetData(const TSharedString& key, void* buffer, int capacity, int user) const = 0;

    virtual void SetString(const TSharedString& key, const TSharedString& value, int user, bool flush) = 0;
    virtual void SetInt(const TSharedString& key, int value, int user, bool flush) = 0;
    virtual void SetData(const TSharedString& key, const void* bytes, int length, int user, bool flush) = 0;

    // User slots, the global slot not counted.
    virtual int GetUserCount() const = 0;
    // The number of values a user holds (what a stored count is checked
    // against before anything is made for it).
    virtual int GetValueCount(int user) const = 0;
    // Removes a user; later users move down by one.
    virtual void DeleteUser(int user) = 0;
    // Writes the store to its file; true when it was written.
    virtual bool Save() = 0;
    // 0 while the last write of the file worked (or none was tried), else
    // the error number it failed with (ENOSPC, EACCES, ...).
    int GetSaveError() const { return m_saveError; }
    // Called after every write of the file that was tried (a flush or a
    // Save), with its error number, 0 when it was written.
    void SetSaveObserver(std::function<void(int error)> observer) { m_saveObserver = std::move(observer); }
    // False when the file could not be read to its end.
    virtual bool WasReadWhole() const { return true; }
    // The name of the copy kept of a file that could not be read whole;
    // empty while there is none.
    virtual TSharedString GetDamagedCopy() const { return TSharedString(); }

protected:
    // A store reports every write of its file that it tried.
    void ReportSave(int error)
    {
        m_saveError = error;
        if (m_saveObserver)
            m_saveObserver(error);
    }

private:
    int m_saveError = 0;
    std::function<void(int error)> m_saveObserver;
};

// The store of the program: a TPrefs, owned.
class CPrefsFileStore final : public CPrefsStore {
public:
    explicit CPrefsFileStore(std::unique_ptr<TPrefs> prefs);

    TSharedString GetString(const TSharedString& key, const TSharedString& defaultValue, int user) const override;
    int GetInt(const TSharedString& key, int defaultValue, int user) const override;
    int GetData(const TSharedString& key, void* buffer, int capacity, int user) const override;
    void SetString(const TSharedString& key, const TSharedString& value, int user, bool flush) override;
    void SetInt(const TSharedString& key, int value, int user, bool flush) override;
    void SetData(const TSharedString& key, const void* bytes, int length, int user, bool flush) override;
    int GetUserCount() const override;
    int GetValueCount(int user) const override;
    void DeleteUser(int user) override;
    bool Save() override;
    bool WasReadWhole() const override;
    TSharedString GetDamagedCopy() const override;

    TPrefs& GetPrefs() { return *m_prefs; }

private:
    std::unique_ptr<TPrefs> m_prefs;
};
