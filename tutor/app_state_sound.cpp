// The voice-over and background-music players of the application state.
// Until they are written every operation does nothing: no clip speaks and no
// music plays.
#include "tutor/app_state.h"

void CAppState::PlayVO(const TSharedString& clip, bool once)
{
    (void)clip;
    (void)once;
}

void CAppState::StopVO()
{
}

void CAppState::ApplyUserVolumes()
{
}

void CAppState::SetMusicVolume(int volume)
{
    (void)volume;
}

void CAppState::PlayUserMusic()
{
}

void CAppState::PlayMusic(const TSharedString& file, bool ownFile)
{
    (void)file;
    (void)ownFile;
}

void CAppState::PlayMusicStream(const TSharedString& path)
{
    (void)path;
}

void CAppState::StopMusic()
{
}

void CAppState::FreeMusic()
{
}
