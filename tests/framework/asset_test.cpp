/*
 * Tests the asset manager and the asset map together. The manager, returned by Get() only while
 * one exists, keeps assets by exact name without owning them, finds loaders by extension in any
 * case, and loses an entry when that asset is destroyed. The map turns a bare name into a file by
 * trying standard extensions, calls the loader for that extension, and keeps the asset alive until
 * the map goes. The fixture registers files in memory and loaders that record each name asked for,
 * and reads failures back from the log file.
 */
#include "framework/asset.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/asset_manager.h"
#include "framework/asset_map.h"
#include "framework/file_system.h"
#include "framework/log.h"

namespace {

namespace fs = std::filesystem;

// Copies exactly Length() bytes from CStr(), so the result does not rely on a terminating zero.
std::string Str(const TSharedString& s)
{
    return std::string(s.CStr(), static_cast<size_t>(s.Length()));
}

// An asset that writes down every call of its device hooks.
class TRecordingAsset : public TAsset {
public:
    // The journal is borrowed; each test's vector is declared before, and so outlives, the assets
    // that write to it.
    TRecordingAsset(std::vector<std::string>* journal, std::string tag) : m_journal(journal), m_tag(std::move(tag)) {}
    const char* GetClassName() const override { return "TRecordingAsset"; }
    bool IsKindOf(const void* classId) const override { return classId == ClassId() || TAsset::IsKindOf(classId); }
    // The address of this static function serves as the class's unique identity; IsKindOf checks
    // it and then asks TAsset, so both ids match.
    static const void* ClassId() { return reinterpret_cast<const void*>(&TRecordingAsset::ClassId); }

    // The entry is written before onRelease runs, so a hook that drops owners mid-pass still
    // leaves this release in the journal.
    void ReleaseDeviceData() override
    {
        m_journal->push_back("release " + m_tag);
        if (onRelease)
            onRelease();
    }
    void RestoreDeviceData() override { m_journal->push_back("restore " + m_tag); }

    std::function<void()> onRelease;

private:
    std::vector<std::string>* m_journal;
    std::string m_tag;
};

TEST(AssetManager, IdentityAndSharedSelf)
{
    std::vector<std::string> journal;
    auto asset = std::make_shared<TRecordingAsset>(&journal, "a");
    EXPECT_TRUE(asset->IsKindOf(TRecordingAsset::ClassId()));
    EXPECT_TRUE(asset->IsKindOf(TAsset::ClassId()));
    EXPECT_NE(TAsset::ClassId(), TRecordingAsset::ClassId());
    TAsset plain;
    EXPECT_FALSE(plain.IsKindOf(TRecordingAsset::ClassId()));
    EXPECT_STREQ(plain.GetClassName(), "TAsset");
    // The pointer SharedFromThis returns is a temporary, gone by the next line, so the count is
    // back to one there.
    EXPECT_EQ(asset->SharedFromThis().get(), asset.get());
    EXPECT_EQ(asset.use_count(), 1);
}

TEST(AssetManager, WeakCacheForgetsDeadAssets)
{
    // Constructing a manager makes it the one Get() returns; its destruction sets Get() back to
    // null, as checked after the block.
    EXPECT_EQ(TAssetManager::Get(), nullptr);
    {
        TAssetManager manager;
        EXPECT_EQ(TAssetManager::Get(), &manager);
        std::vector<std::string> journal;
        auto asset = std::make_shared<TRecordingAsset>(&journal, "a");
        manager.Add("images/a.png", asset);
        EXPECT_EQ(asset.use_count(), 1) << "the manager holds no strong reference";
        EXPECT_EQ(manager.Find("images/a.png"), asset);
        // Names are matched case-sensitively: "A.png" misses "a.png".
        EXPECT_EQ(manager.Find("images/A.png"), nullptr);
        EXPECT_EQ(manager.Find("unknown"), nullptr);

        // Its own destructor takes the entry away.
        asset.reset();
        EXPECT_EQ(manager.Find("images/a.png"), nullptr);
        EXPECT_EQ(manager.GetEntryCount(), 0u);

        // An entry that outlives its asset (the asset was added under a second
        // name) is dropped by the next release pass.
        auto twice = std::make_shared<TRecordingAsset>(&journal, "b");
        manager.Add("first", twice);
        manager.Add("second", twice);
        twice.reset();
        // The asset's destruction takes away one of its two entries; the other stays with an
        // expired pointer, which Find already reports as missing and ReleaseAll then drops without
        // calling any hook.
        EXPECT_EQ(manager.Find("first"), nullptr);
        EXPECT_EQ(manager.GetEntryCount(), 1u);
        manager.ReleaseAll();
        EXPECT_EQ(manager.GetEntryCount(), 0u);
        EXPECT_TRUE(journal.empty());
    }
    EXPECT_EQ(TAssetManager::Get(), nullptr);
}

TEST(AssetManager, DestructorRemovesOnlyItsOwnEntry)
{
    TAssetManager manager;
    std::vector<std::string> journal;
    auto old = std::make_shared<TRecordingAsset>(&journal, "old");
    manager.Add("sounds/click.ogg", old);
    auto replacement = std::make_shared<TRecordingAsset>(&journal, "new");
    manager.Add("sounds/click.ogg", replacement);
    old.reset();
    // The old asset's destructor leaves the replacement's entry under the same name in place.
    EXPECT_EQ(manager.Find("sounds/click.ogg"), replacement);

    manager.Remove("sounds/click.ogg");
    EXPECT_EQ(manager.Find("sounds/click.ogg"), nullptr);
    replacement.reset();  // nothing left to remove: no harm

    // An asset that outlives the manager forgets it quietly.
    auto survivor = std::make_shared<TRecordingAsset>(&journal, "s");
    {
        TAssetManager second;
        second.Add("s", survivor);
    }
    survivor.reset();
}

TEST(AssetManager, ReleaseThenRestoreCallsEachLiveAssetOnceInNameOrder)
{
    TAssetManager manager;
    std::vector<std::string> journal;
    auto b = std::make_shared<TRecordingAsset>(&journal, "b");
    auto a = std::make_shared<TRecordingAsset>(&journal, "a");
    auto c = std::make_shared<TRecordingAsset>(&journal, "c");
    manager.Add("b", b);
    manager.Add("a", a);
    manager.Add("c", c);
    {
        auto dead = std::make_shared<TRecordingAsset>(&journal, "dead");
        manager.Add("dead", dead);
        manager.Add("dead2", dead);
    }
    // Releasing "a" lets go of the last owner of "c" in the middle of the pass.
    a->onRelease = [&c] { c.reset(); };

    // The expected journal shows c released even though a's hook has dropped the test's last
    // pointer to it, so the pass holds the live assets until it ends; by RestoreAll c is gone and
    // only a and b are restored.
    manager.ReleaseAll();
    manager.RestoreAll();
    EXPECT_EQ(journal, (std::vector<std::string>{"release a", "release b", "release c", "restore a", "restore b"}));
    EXPECT_EQ(manager.Find("c"), nullptr);
    // Two entries remain: c's went with c, and both expired "dead" entries were dropped by the
    // release pass.
    EXPECT_EQ(manager.GetEntryCount(), 2u);
}

TEST(AssetManager, LoadersByExtensionIgnoreCase)
{
    TAssetManager manager;
    int calls = 0;
    // Registered as "PNG" and found below as "png" and "Png".
    manager.RegisterLoader("PNG", [&calls](const TSharedString&) {
        ++calls;
        return std::make_shared<TAsset>();
    });
    ASSERT_NE(manager.FindLoader("png"), nullptr);
    ASSERT_NE(manager.FindLoader("Png"), nullptr);
    EXPECT_EQ(manager.FindLoader("jpg"), nullptr);
    EXPECT_NE((*manager.FindLoader("png"))("x.png"), nullptr);
    EXPECT_EQ(calls, 1);
    // Registering nullptr takes the loader for that extension away.
    manager.RegisterLoader("png", nullptr);
    EXPECT_EQ(manager.FindLoader("png"), nullptr);
}

// ---------------------------------------------------------------------------

class AssetMapTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer data()
        // gives.
        std::string dir = (fs::temp_directory_path() / "tolva-assets-XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        m_dir = dir;
        // The log goes to logfile.txt in the temporary folder, where Log() reads it back.
        OpenLogFile(m_dir.c_str());

        // Each loader shares what it loaded, as the real loaders do.
        for (const char* extension : {"png", "jpg", "xml", "anm", "ogg", "mesh", "lua"}) {
            // Each name is recorded before anything else, so failed loads show in m_loaded too;
            // returning an asset already present is what makes a second map get the same object.
            m_manager.RegisterLoader(extension, [this](const TSharedString& name) -> std::shared_ptr<TAsset> {
                m_loaded.push_back(Str(name));
                if (Str(name).find("broken") != std::string::npos)
                    return nullptr;
                if (auto existing = m_manager.Find(name))
                    return existing;
                auto asset = std::make_shared<TAsset>();
                m_manager.Add(name, asset);
                return asset;
            });
        }
    }

    void TearDown() override
    {
        // Each memory file is registered again with no data, so later tests do not find it.
        for (const std::string& name : m_names)
            RegisterMemoryFile(name.c_str(), nullptr, 0);
        OpenLogFile(nullptr);
        fs::remove_all(m_dir);
    }

    void AddFile(const char* name)
    {
        m_names.push_back(name);
        RegisterMemoryFile(name, "x", 1);
    }

    std::string Log()
    {
        std::ifstream in(fs::path(m_dir) / "logfile.txt", std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::string m_dir;
    TAssetManager m_manager;
    std::vector<std::string> m_loaded;
    std::vector<std::string> m_names;
};

TEST_F(AssetMapTest, FindsTheFileByStandardExtensionsAndKeepsItUnderTheName)
{
    AddFile("images/logo.png");
    AddFile("images/both.png");
    AddFile("images/both.xml");
    AddFile("sounds/click.ogg");
    AddFile("models/ship.mesh");
    AddFile("scripts/intro.lua");
    AddFile("images/exact.jpg");
    AddFile("images/upper.png");

    TAssetMap map;
    // The backslash becomes a slash: the loader gets "images/logo.png", and Find below knows only
    // the slash form.
    EXPECT_NE(map.AddAsset("images\\logo"), nullptr);
    // With both files present, the expected list shows "images/both.xml" loaded.
    EXPECT_NE(map.AddAsset("images/both"), nullptr);
    // The extension goes before the query: the loader gets "sounds/click.ogg?group=2".
    EXPECT_NE(map.AddAsset("sounds/click?group=2"), nullptr);
    EXPECT_NE(map.AddAsset("models/ship"), nullptr);
    EXPECT_NE(map.AddAsset("scripts/intro"), nullptr);
    EXPECT_NE(map.AddAsset("images/exact.jpg"), nullptr);
    // A name that has an extension goes to the loader unchanged, case kept; the loader lookup
    // ignores case.
    EXPECT_NE(map.AddAsset("images/UPPER.PNG"), nullptr);
    EXPECT_EQ(m_loaded, (std::vector<std::string>{"images/logo.png", "images/both.xml", "sounds/click.ogg?group=2",
                                                  "models/ship.mesh", "scripts/intro.lua", "images/exact.jpg",
                                                  "images/UPPER.PNG"}));
    EXPECT_EQ(map.Size(), 7u);
    EXPECT_NE(map.Find("images/logo"), nullptr);
    EXPECT_EQ(map.Find("images\\logo"), nullptr);
    EXPECT_NE(map.Find("sounds/click?group=2"), nullptr);

    // The same file loaded again is the same object.
    TAssetMap other;
    EXPECT_EQ(other.AddAsset("images/logo"), map.Find("images/logo"));
    EXPECT_EQ(Log(), "");
}

TEST_F(AssetMapTest, MissingFilesAndFailedLoadsKeepNothing)
{
    AddFile("notes/readme.txt");
    AddFile("images/broken.png");
    AddFile("images/noextension");

    TAssetMap map;
    // No file matches with any extension; the .txt file has no loader; the "broken" loader returns
    // null; "noextension" has no extension to pick a loader. Each failure leaves a log line.
    EXPECT_EQ(map.AddAsset("images/nothing"), nullptr);
    EXPECT_EQ(map.AddAsset("notes/readme.txt"), nullptr);
    EXPECT_EQ(map.AddAsset("images/broken"), nullptr);
    EXPECT_EQ(map.AddAsset("images/noextension?opt"), nullptr);
    EXPECT_EQ(map.Size(), 0u);
    const std::string log = Log();
    EXPECT_NE(log.find("TAssetMap::AddAsset: Failed to find asset images/nothing with any standard extension "
                       "(jpg/png/anm/xml/ogg/mesh)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("TAssetMap::AddAsset: Error loading notes/readme.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("TAssetMap::AddAsset: Error loading images/broken.png"), std::string::npos) << log;
    EXPECT_NE(log.find("TAssetMap::AddAsset: Error loading images/noextension?opt"), std::string::npos) << log;
}

TEST_F(AssetMapTest, HoldsItsAssetsUntilItIsDestroyed)
{
    AddFile("a.png");
    AddFile("b.ogg");
    std::weak_ptr<TAsset> given;
    {
        TAssetMap map;
        const char* names[] = {"a", "b", "missing", nullptr};
        // The list ends at nullptr; "missing" fails, and a null list adds nothing, so the map
        // holds a, b and "given".
        map.AddAssets(names);
        map.AddAssets(nullptr);
        auto asset = std::make_shared<TAsset>();
        given = asset;
        // The map now holds the only owner; the asset lives until the map is destroyed.
        map.AddAsset("given", asset);
        asset.reset();
        EXPECT_EQ(map.Size(), 3u);
        EXPECT_FALSE(given.expired());
        EXPECT_NE(m_manager.Find("a.png"), nullptr);
    }
    EXPECT_TRUE(given.expired());
    EXPECT_EQ(m_manager.Find("a.png"), nullptr);
    // Destroying the map released the last owners, and each asset's destruction took its entry out
    // of the manager.
    EXPECT_EQ(m_manager.GetEntryCount(), 0u);
}

TEST(AssetMapWithoutManager, NothingLoads)
{
    RegisterMemoryFile("lonely.png", "x", 1);
    TAssetMap map;
    // Without a manager there are no loaders, so the file in memory is never loaded.
    EXPECT_EQ(map.AddAsset("lonely"), nullptr);
    RegisterMemoryFile("lonely.png", nullptr, 0);
}

}  // namespace
