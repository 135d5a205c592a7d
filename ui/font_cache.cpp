/*
 * Loads vector fonts by face name and keeps each in one function-local map, so later requests for
 * the same name share one TVecFont. GetFont registers ClearFontCache with the platform on its
 * first call, then looks the face up. On a miss, LoadFont tries the named file, then
 * "fonts/default.mvec", then the built-in font bytes. Whatever it returns is stored under the name
 * asked for, so the fallback chain runs once per name.
 */
#include "ui/font_cache.h"

#include <cstdint>
#include <map>
#include <vector>

#include "framework/file_handle.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "render/builtin_font.h"
#include "render/vec_font.h"

namespace {

// A font file larger than this is not read.
constexpr int kMaxFontFileSize = 64 << 20;

std::map<TSharedString, std::shared_ptr<TVecFont>>& Cache()
{
    // Built on first use, so the map exists whenever GetFont or ClearFontCache first runs.
    static std::map<TSharedString, std::shared_ptr<TVecFont>> cache;
    return cache;
}

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const TSharedString& name, std::vector<uint8_t>& bytes)
{
    TFileHandle file;
    if (!file.Open(name, 0))
        return false;
    const int size = file.Size();
    // A negative size is taken as a failed query; the cap is 64 << 20, i.e. 67108864 bytes.
    if (size < 0 || size > kMaxFontFileSize) {
        LogPrintf("GetFont: %s is not a font file", name.CStr());
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    // An empty file counts as read without calling Read.
    return size == 0 || file.Read(bytes.data(), size) == size;
}

std::shared_ptr<TVecFont> BuiltInFont()
{
    return std::make_shared<TVecFont>(std::vector<uint8_t>(kBuiltInFont, kBuiltInFont + kBuiltInFontSize));
}

std::shared_ptr<TVecFont> LoadFont(const TSharedString& face)
{
    if (face == "__DEFAULT")
        return BuiltInFont();
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(face, bytes) || ReadWholeFile("fonts/default.mvec", bytes))
        return std::make_shared<TVecFont>(std::move(bytes));
    return BuiltInFont();
}

}  // namespace

std::shared_ptr<TVecFont> GetFont(const TSharedString& face)
{
    // Static initialisation runs the registration exactly once.
    static const bool registered = (RegisterPlatformCache(&ClearFontCache), true);
    (void)registered;
    auto& cache = Cache();
    const auto found = cache.find(face);
    if (found != cache.end())
        return found->second;
    std::shared_ptr<TVecFont> font = LoadFont(face);
    if (!font)
        LogPrintf("Font not found: %s", face.CStr());
    cache.emplace(face, font);
    return font;
}

void ClearFontCache()
{
    Cache().clear();
}
