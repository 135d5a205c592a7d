// Reads the user records (settings, profile, statistics) from a store made of
// arbitrary values, then checks that what they write reads back to the same
// records: saving what was loaded is a fixed point. The input is lines of
// "key=value" for one user; a value is any bytes up to the line's end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "framework/prefs.h"
#include "framework/settings.h"
#include "tutor/prefs_store.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"

namespace {

std::unique_ptr<CPrefsFileStore> EmptyStore()
{
    return std::make_unique<CPrefsFileStore>(std::make_unique<TPrefs>(false));  // no roots: no file
}

void LoadAll(CPrefsStore& store, CSettings& settings, CUserProfile& profile, CUserStats& stats)
{
    settings.Load(store, 0);
    profile.Load(store, 0);
    stats.Load(store, 0);
}

void SaveAll(CPrefsStore& store, const CSettings& settings, const CUserProfile& profile, const CUserStats& stats)
{
    settings.Save(store, 0, false);
    profile.Save(store, 0, false);
    stats.Save(store, 0, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetGlobal("encryptionkey", "qwmtzvkrLPDN");
        return true;
    }();
    (void)ready;
    CSettings::RestoreSharedDefaultBits();

    std::unique_ptr<CPrefsFileStore> input = EmptyStore();
    std::string_view text(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        const std::string key(line.substr(0, equals));
        const std::string_view value = line.substr(equals + 1);
        input->SetData(key.c_str(), value.data(), static_cast<int>(value.size()), 0, false);
    }

    CSettings settings;
    CUserProfile profile;
    CUserStats stats;
    LoadAll(*input, settings, profile, stats);
    std::unique_ptr<CPrefsFileStore> first = EmptyStore();
    SaveAll(*first, settings, profile, stats);

    CSettings settings2;
    CUserProfile profile2;
    CUserStats stats2;
    LoadAll(*first, settings2, profile2, stats2);
    std::unique_ptr<CPrefsFileStore> second = EmptyStore();
    SaveAll(*second, settings2, profile2, stats2);
    if (first->GetPrefs().WriteChunks() != second->GetPrefs().WriteChunks()) {
        std::abort();  // what a record writes must read back as the same record
    }
    return 0;
}
