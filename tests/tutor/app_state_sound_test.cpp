// The application state's voice-over and music players on the real sound
// manager (a fake device, no thread): which clip speaks in which language,
// clips heard once per run, the volumes of the sound groups and of the user's
// own music, and the built-in track beside the user's own music. The clips
// and tracks are copies of the sound tests' tones in a temporary asset folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "render/sound/music_stream.h"
#include "tests/framework/file_test_support.h"
#include "tests/render/sound/sound_test_support.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"

namespace {

using tutor_test::Str;
using tutor_test::TutorEnvironment;

class AppStateSoundTest : public ::testing::Test {
protected:
    AppStateSoundTest()
    {
        for (const char* clip :
             {"vo/en/hello.ogg", "vo/en/bye.ogg", "vo/sp/hello.ogg", "music/05jazz_01.ogg", "music/calm.ogg"})
            Copy("tone_22050_mono.ogg", assets / clip);
        Copy("long_22050_mono.ogg", assets / "own music.ogg");
        file_test::WriteBytes(assets / "broken.ogg", "OggS but nothing after it");
        env.store->Prefs().SetString("name", "Ana", 0, false);
        env.store->Prefs().SetString("name", "Ben", 1, false);
        env.prefs->SetCurrentUser(0);

        setenv("TOLVA_ASSET_DIR", assets.Path().c_str(), 1);
        BuildPathIndex();
        unsetenv("TOLVA_ASSET_DIR");
        CAppState::AllowRecreateForTests();
        app = CAppState::GetInstance();
    }
    ~AppStateSoundTest() override
    {
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
    }

    static void Copy(const std::string& fixture, const std::string& to)
    {
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        std::filesystem::copy_file(sound_test::Fixture(fixture), to, std::filesystem::copy_options::overwrite_existing);
    }

    // The files of the sounds whose streams play in the group.
    std::vector<std::string> Playing(int group)
    {
        std::vector<std::string> files;
        for (const auto& stream : sound.manager->GetStreams()) {
            if (stream->GetGroup() != group)
                continue;
            std::shared_ptr<TSoundInstance> instance = stream->GetInstance();
            std::shared_ptr<TSound> owner = instance ? instance->GetSound() : nullptr;
            files.push_back(owner ? Str(owner->GetData()->GetFileName()) : "?");
        }
        return files;
    }

    void SetLevels(int voice, int sound, int music)
    {
        TPrefs& prefs = env.store->Prefs();
        const int user = env.prefs->GetCurrentUserIndex();
        prefs.SetInt("voicelevel", voice, user, false);
        prefs.SetInt("soundlevel", sound, user, false);
        prefs.SetInt("musiclevel", music, user, false);
    }

    float MusicLevel()
    {
        std::shared_ptr<TSoundStream> stream = MusicStreamGet(app->m_hMusicStream);
        return stream ? stream->GetLevel() : -1.0f;
    }

    TutorEnvironment env;
    file_test::TempFolder assets;
    file_test::LogLines log;
    TAssetManager assetManager;
    sound_test::FakeSoundSystem sound;
    CAppState* app = nullptr;
};

using Files = std::vector<std::string>;

// --- Voice-over ----------------------------------------------------------------------

TEST_F(AppStateSoundTest, ClipsSpeakInTheUserLanguageOneAtATime)
{
    app->PlayVO("hello", false);
    EXPECT_EQ(Playing(1002), Files{"vo/en/hello.ogg"});
    ASSERT_NE(app->m_pVOSound, nullptr);
    EXPECT_FALSE(app->m_pVOSound->GetData()->IsDecoded()) << "voice-over is streamed from its file";

    // A second clip silences the first, and so does any other stream of the
    // voice group.
    std::shared_ptr<TSound> other = TSound::Get("vo/en/bye.ogg", true, 1002);
    ASSERT_NE(other, nullptr);
    other->Play(true);
    app->PlayVO("bye", false);
    EXPECT_EQ(Playing(1002), Files{"vo/en/bye.ogg"});

    // The same clip names, in Spanish.
    app->m_pDoc->GetProfile().SetSpanish(true);
    app->PlayVO("hello", false);
    EXPECT_EQ(Playing(1002), Files{"vo/sp/hello.ogg"});
    EXPECT_EQ(Str(app->m_pVOSound->GetData()->GetFileName()), "vo/sp/hello.ogg");

    app->StopVO();
    EXPECT_EQ(Playing(1002), Files{});
    app->StopVO();  // nothing left to stop
}

TEST_F(AppStateSoundTest, AMissingClipSilencesThePreviousOneAndPlaysNothing)
{
    app->PlayVO("hello", false);
    app->m_pDoc->GetProfile().SetSpanish(true);
    app->PlayVO("bye", false);  // there is no Spanish "bye"
    EXPECT_EQ(Playing(1002), Files{});
    EXPECT_EQ(app->m_pVOSound, nullptr);
    EXPECT_TRUE(log.Has("TSound::Get: OGG file not found: vo/sp/bye.ogg")) << log.Text();
}

TEST_F(AppStateSoundTest, AClipAskedForOnceSpeaksOncePerRunForEveryUser)
{
    app->PlayVO("hello", true);
    EXPECT_EQ(Playing(1002), Files{"vo/en/hello.ogg"});

    // Another user, another clip speaking: the second "once" stops it and
    // plays nothing.
    env.prefs->SetCurrentUser(1);
    app->PlayVO("bye", false);
    app->PlayVO("hello", true);
    EXPECT_EQ(Playing(1002), Files{});
    EXPECT_EQ(app->m_playedOnce.count("hello"), 1u);

    // Without once it still speaks; names are told apart byte for byte.
    app->PlayVO("hello", false);
    EXPECT_EQ(Playing(1002), Files{"vo/en/hello.ogg"});
    app->PlayVO("Hello", true);
    EXPECT_EQ(app->m_playedOnce.size(), 2u);
}

TEST_F(AppStateSoundTest, ClipVolumesBeforeAndAfterLogin)
{
    SetLevels(200, 400, 600);
    sound.manager->SetGroupVolume(1001, 0.3f);
    app->PlayVO("hello", false);
    for (int group : {1002, 1000, 0})
        EXPECT_FLOAT_EQ(sound.manager->GetVolume(group), 0.75f) << "logged out: group " << group;
    EXPECT_FLOAT_EQ(sound.manager->GetVolume(1001), 0.3f) << "music is left alone";

    app->m_pDoc->SetLoggedIn(true);
    app->PlayVO("hello", false);
    EXPECT_FLOAT_EQ(sound.manager->GetVolume(1002), 0.2f);
    EXPECT_FLOAT_EQ(sound.manager->GetVolume(1000), 0.4f);
    EXPECT_FLOAT_EQ(sound.manager->GetVolume(0), 0.4f);
    EXPECT_FLOAT_EQ(sound.manager->GetVolume(1001), 0.6f);
}

// --- Volumes ----------------------------------------------------------------------------

TEST_F(AppStateSoundTest, UserVolumesReachTheGroupsAndTheOwnMusic)
{
    struct Case {
        int voice, sound, music;
        float voiceVolume, soundVolume, musicVolume;
        float ownMusic;  // the stream's own level
    };
    const Case cases[] = {
        {750, 750, 515, 0.75f, 0.75f, 0.515f, 0.51f},
        {0, 1000, 999, 0.0f, 1.0f, 0.999f, 0.99f},
        {1, 9, 9, 0.001f, 0.009f, 0.009f, 0.0f},
        // A damaged prefs file: levels are kept to 0 ... 1000.
        {-40, 5000, 1001, 0.0f, 1.0f, 1.0f, 1.0f},
    };
    app->PlayMusic(TSharedString((assets / "own music.ogg").c_str()), true);
    ASSERT_NE(app->m_hMusicStream, 0u);
    sound.manager->SetMasterVolume(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        SetLevels(c.voice, c.sound, c.music);
        app->ApplyUserVolumes();
        EXPECT_FLOAT_EQ(sound.manager->GetVolume(1002), 0.5f * c.voiceVolume);
        EXPECT_FLOAT_EQ(sound.manager->GetVolume(1000), 0.5f * c.soundVolume);
        EXPECT_FLOAT_EQ(sound.manager->GetVolume(0), 0.5f * c.soundVolume);
        EXPECT_FLOAT_EQ(sound.manager->GetVolume(1001), 0.5f * c.musicVolume);
        EXPECT_FLOAT_EQ(MusicLevel(), c.ownMusic);
    }
}

TEST_F(AppStateSoundTest, MusicVolumeIsClampedAndNeedsAStream)
{
    app->SetMusicVolume(40);  // no stream: nothing to set
    EXPECT_EQ(app->m_hMusicStream, 0u);
    app->PlayMusicStream(TSharedString((assets / "own music.ogg").c_str()));
    ASSERT_NE(app->m_hMusicStream, 0u);
    EXPECT_FLOAT_EQ(MusicLevel(), 1.0f) << "a new stream plays at full volume";
    const std::pair<int, float> cases[] = {{55, 0.55f}, {0, 0.0f}, {100, 1.0f}, {-20, 0.0f}, {250, 1.0f}};
    for (const auto& [volume, level] : cases) {
        app->SetMusicVolume(volume);
        EXPECT_FLOAT_EQ(MusicLevel(), level) << volume;
    }
}

// --- Music ------------------------------------------------------------------------------

TEST_F(AppStateSoundTest, UserMusicFollowsTheSettings)
{
    CSettings& settings = app->m_pDoc->GetSettings();
    const std::string own = assets / "own music.ogg";
    struct Case {
        bool builtIn;
        const char* track;
        std::string ownFile;
        Files builtInPlaying;
        bool ownPlaying;
    };
    const Case cases[] = {
        {true, "", "", {"music/05jazz_01.ogg"}, false}, {true, "music/calm.ogg", own, {"music/calm.ogg"}, false},
        {true, "music/none.ogg", "", {}, false},        {false, "music/calm.ogg", own, {}, true},
        {false, "music/calm.ogg", "", {}, false},       {false, "", assets / "broken.ogg", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.track) + " " + c.ownFile);
        app->PlayMusic("music/05jazz_01.ogg", false);  // a track plays before
        settings.SetBuiltInMusic(c.builtIn);
        settings.SetAmbientFile(c.track);
        settings.SetExternalMusicFile(c.ownFile.c_str());
        app->PlayUserMusic();
        EXPECT_EQ(Playing(1001), c.builtInPlaying);
        EXPECT_EQ(app->m_hMusicStream != 0, c.ownPlaying);
        if (c.ownPlaying) {
            EXPECT_FLOAT_EQ(MusicLevel(), 0.51f) << "the default music level, 515, as 51";
            ASSERT_NE(MusicStreamGet(app->m_hMusicStream), nullptr);
            EXPECT_TRUE(MusicStreamGet(app->m_hMusicStream)->IsLooping());
        }
        app->StopMusic();
        EXPECT_EQ(Playing(1001), Files{});
        EXPECT_EQ(app->m_hMusicStream, 0u);
    }
    EXPECT_TRUE(log.Has("TSound::Get: OGG file not found: music/none.ogg"));
}

TEST_F(AppStateSoundTest, BuiltInTrackAndOwnMusicAreIndependentPlayers)
{
    const TSharedString own((assets / "own music.ogg").c_str());
    app->PlayMusic(own, true);
    const uint32_t first = app->m_hMusicStream;
    ASSERT_NE(first, 0u);

    // A built-in track leaves the own music playing.
    app->PlayMusic("", false);
    EXPECT_EQ(Playing(1001), Files{"music/05jazz_01.ogg"});
    EXPECT_EQ(app->m_hMusicStream, first);
    EXPECT_NE(MusicStreamGet(first), nullptr);

    // Own music stops the track; every start begins from a new stream.
    app->PlayMusic(own, true);
    EXPECT_EQ(Playing(1001), Files{});
    EXPECT_NE(app->m_hMusicStream, 0u);
    EXPECT_EQ(MusicStreamGet(first), nullptr);

    // An empty own file stops the track and plays nothing new.
    app->PlayMusic("", false);
    const uint32_t second = app->m_hMusicStream;
    app->PlayMusic("", true);
    EXPECT_EQ(Playing(1001), Files{});
    EXPECT_EQ(app->m_hMusicStream, second);

    // FreeMusic lets go of the own music only; StopMusic of both.
    app->PlayMusic("music/calm.ogg", false);
    app->FreeMusic();
    EXPECT_EQ(app->m_hMusicStream, 0u);
    EXPECT_EQ(MusicStreamGet(second), nullptr);
    EXPECT_EQ(Playing(1001), Files{"music/calm.ogg"});
    app->FreeMusic();
    app->StopMusic();
    EXPECT_EQ(Playing(1001), Files{});

    // A file that cannot be played gives no stream; volume changes skip it.
    app->PlayMusicStream(TSharedString((assets / "broken.ogg").c_str()));
    EXPECT_EQ(app->m_hMusicStream, 0u);
    app->SetMusicVolume(50);
    app->ApplyUserVolumes();
    EXPECT_TRUE(log.Has("MusicStream:")) << log.Text();
}

}  // namespace
