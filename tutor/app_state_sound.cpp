// The voice-over and background-music players of the application state.
// Voice-over clips and the built-in tracks play through the sound manager in
// groups of their own (1002 voice, 1001 music); a music file of the user's own
// plays as a looping music stream (render/sound/music_stream.h) whose volume,
// 0 to 100, is its own.
#include <algorithm>
#include <string>

#include "framework/log.h"
#include "render/sound/music_stream.h"
#include "render/sound/sound.h"
#include "render/sound/sound_manager.h"
#include "tutor/app_prefs.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/settings.h"

namespace {

constexpr int kEffectsGroup = 1000;
constexpr int kMusicGroup = 1001;
constexpr int kVoiceGroup = 1002;
constexpr int kUngroupedSounds = 0;

// The volume of voice and effects while nobody is logged in.
constexpr float kLoggedOutVolume = 0.75f;

constexpr const char* kDefaultTrack = "music/05jazz_01.ogg";

// The current user's levels, in thousandths, with their defaults.
constexpr int kDefaultVoiceLevel = 750;
constexpr int kDefaultSoundLevel = 750;
constexpr int kDefaultMusicLevel = 515;

// A level of the current user, kept to 0 ... 1000: a damaged prefs file
// cannot make a sound louder than full or a volume negative.
int UserLevel(const char* key, int defaultValue)
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    if (prefs == nullptr) {
        return defaultValue;
    }
    const int value = prefs->GetStore().GetInt(key, defaultValue, prefs->GetCurrentUserIndex());
    return std::clamp(value, 0, 1000);
}

TSharedString Language()
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    return prefs != nullptr ? prefs->GetLanguage() : TSharedString("en");
}

}  // namespace

void CAppState::PlayVO(const TSharedString& clip, bool once)
{
    // 1. A new clip silences the one that speaks.
    TSoundManager* manager = TSoundManager::Get();
    if (manager != nullptr) {
        manager->StopStreams(kVoiceGroup);
    }
    StopVO();

    // 2. A clip that asked to be heard once this run is heard once.
    if (once) {
        const std::string name(clip.CStr(), static_cast<size_t>(clip.Length()));
        if (!m_playedOnce.insert(name).second) {
            return;
        }
    }

    // 3. The clip in the user's language; a missing one is logged by TSound::Get.
    TSharedString path;
    path.AssignFormat("vo/%s/%s.ogg", Language().CStr(), clip.CStr());
    m_pVOSound = TSound::Get(path, false, kVoiceGroup);

    // 4. The volumes.
    if (m_pDoc != nullptr && m_pDoc->IsLoggedIn()) {
        ApplyUserVolumes();
    } else if (manager != nullptr) {
        manager->SetGroupVolume(kVoiceGroup, kLoggedOutVolume);
        manager->SetGroupVolume(kEffectsGroup, kLoggedOutVolume);
        manager->SetGroupVolume(kUngroupedSounds, kLoggedOutVolume);
    }

    // 5. Played once; the instance is not kept.
    if (m_pVOSound != nullptr) {
        (void)m_pVOSound->Play(false);
    }
}

void CAppState::StopVO()
{
    if (m_pVOSound != nullptr) {
        m_pVOSound->StopAll();
    }
}

void CAppState::ApplyUserVolumes()
{
    const int voiceLevel = UserLevel("voicelevel", kDefaultVoiceLevel);
    const int musicLevel = UserLevel("musiclevel", kDefaultMusicLevel);
    const int soundLevel = UserLevel("soundlevel", kDefaultSoundLevel);
    if (TSoundManager* manager = TSoundManager::Get()) {
        manager->SetGroupVolume(kVoiceGroup, static_cast<float>(voiceLevel) / 1000.0f);
        manager->SetGroupVolume(kEffectsGroup, static_cast<float>(soundLevel) / 1000.0f);
        manager->SetGroupVolume(kUngroupedSounds, static_cast<float>(soundLevel) / 1000.0f);
        manager->SetGroupVolume(kMusicGroup, static_cast<float>(musicLevel) / 1000.0f);
    }
    if (m_hMusicStream != 0) {
        SetMusicVolume(musicLevel / 10);
    }
}

void CAppState::SetMusicVolume(int volume)
{
    if (m_hMusicStream != 0) {
        (void)MusicStreamSetVolume(m_hMusicStream, std::clamp(volume, 0, 100));
    }
}

void CAppState::PlayUserMusic()
{
    if (m_pDoc == nullptr) {
        return;
    }
    const CSettings& settings = m_pDoc->GetSettings();
    if (settings.IsBuiltInMusic()) {
        PlayMusic(settings.GetAmbientFile(), false);
    } else {
        PlayMusic(settings.GetExternalMusicFile(), true);
    }
}

void CAppState::PlayMusic(const TSharedString& file, bool ownFile)
{
    if (m_pMusicSound != nullptr) {
        m_pMusicSound->StopAll();
    }
    if (!ownFile) {
        // A built-in track, looping in the music group; the user's own music
        // plays on beside it.
        m_pMusicSound = TSound::Get(file.IsEmpty() ? TSharedString(kDefaultTrack) : file, true, kMusicGroup);
        if (m_pMusicSound != nullptr) {
            (void)m_pMusicSound->Play(true);
        }
        return;
    }
    if (file.IsEmpty()) {
        return;
    }
    PlayMusicStream(file);
    if (m_hMusicStream != 0) {
        SetMusicVolume(UserLevel("musiclevel", kDefaultMusicLevel) / 10);
    }
}

void CAppState::PlayMusicStream(const TSharedString& path)
{
    // Every start of the user's own music starts from nothing.
    FreeMusic();
    m_hMusicStream = MusicStreamOpen(path, 100);
    if (m_hMusicStream != 0) {
        (void)MusicStreamPlay(m_hMusicStream);
    }
}

void CAppState::StopMusic()
{
    if (m_pMusicSound != nullptr) {
        m_pMusicSound->StopAll();
    }
    FreeMusic();
}

void CAppState::FreeMusic()
{
    if (m_hMusicStream != 0) {
        (void)MusicStreamFree(m_hMusicStream);
    }
    m_hMusicStream = 0;
}
