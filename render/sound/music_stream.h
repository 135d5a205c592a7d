// Background music from a file of the user's own, named by its path on the
// operating system: Ogg Vorbis (libvorbisfile) or MPEG audio such as MP3
// (libmpg123), told apart by the file's first bytes whatever its name. The
// music plays as a looping TSoundStream of the sound manager: the stream's
// spooler, a TMusicSpooler, decodes one half of the stream's buffer at a time
// on the sound thread's maintenance pass (the first half when the stream is
// opened), reading the file piece by piece; the end of the file runs straight
// on into its start.
//
// The music's volume, 0 to 100, is its own: it multiplies the master volume
// (so muting the master silences it) and no sound group's volume applies.
//
// The player holds the music by a 32-bit handle, 0 for none: MusicStreamOpen
// gives 0 (with a log line) when there is no sound manager or the file is
// missing, of an unknown kind, cannot be decoded or holds no sound. The
// handle functions run on the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "render/sound/stream_spooler.h"

class TMpegDecoder;
class TOggDecoder;
class TFileData;
class TSoundStream;

class TMusicSpooler : public TStreamSpooler {
public:
    // At most this many returns to the start per fill: a file of a few
    // samples cannot keep the sound thread rewinding for a whole second of
    // output (the rest of such a fill is silence).
    static constexpr int kMaxRewindsPerFill = 64;

    ~TMusicSpooler() override;

    // Opens the file at the path (program text, Windows-1252; "\" counts as
    // "/"). Null, with a log line, when it is missing or no music.
    static std::unique_ptr<TMusicSpooler> Open(const TSharedString& path);
    // Opens music from a file that is already open (the spooler keeps it);
    // `name` is what log lines call it.
    static std::unique_ptr<TMusicSpooler> Open(std::unique_ptr<TFileData> file, const char* name);

    int GetRate() const { return m_rate; }
    int GetChannels() const { return m_channels; }

    // Writes the next samples; with `loop` the data starts again at its
    // end. False once the data has ended: without loop at the end; with loop
    // when the format changes (chained streams of another rate or channel
    // count) or when nothing comes from the start again.
    bool Fill(int bytes, uint8_t* destination, int* written, bool loop) override;
    void Seek(double seconds) override;
    double GetLength() override;
    // Lets go of the decoder and the file.
    void Close() override;
    void Reset() override;

private:
    TMusicSpooler() = default;
    int Read(uint8_t* destination, int bytes);
    bool Rewind();
    bool HasFormatChanged() const;

    std::unique_ptr<TOggDecoder> m_ogg;
    std::unique_ptr<TMpegDecoder> m_mpeg;
    TSharedString m_name;
    int m_rate = 0;
    int m_channels = 0;
    bool m_ended = false;
};

// Opens the music at the path (program text) at a volume of 0 to 100
// (clamped); it waits to be played. 0 when it cannot be played.
uint32_t MusicStreamOpen(const TSharedString& path, int volume);
// Starts the music, or resumes it, looping; false for a handle without music.
bool MusicStreamPlay(uint32_t handle);
// The music's volume, 0 to 100 (clamped), applied at once while it plays.
bool MusicStreamSetVolume(uint32_t handle, int volume);
// Stops the music and lets go of it and its file; the handle is dead after.
bool MusicStreamFree(uint32_t handle);
// The stream behind a handle; empty once it was freed, stopped by the sound
// manager or ended.
std::shared_ptr<TSoundStream> MusicStreamGet(uint32_t handle);
