// The undersea song: its readable source (song.txt beside the game's art)
// and the song file the game reads (sfx/21001.xml).
//
// Source, one statement a line ("#" starts a comment line):
//   tempo BPM                 quarter notes a minute of the review rendering
//   melody NAME               a singer's melody, the lines below belong to it:
//     title TEXT              the tune's name
//     complete NAME           its ending, the score sfx/NAME.txt beside the source
//     voice SOX ARGUMENTS     how one note is synthesised ("{pitch}": semitones
//                             from A4)
//     notes NOTE:LENGTH ...   notes in order, "C4", "F#3", "Bb4", lengths in
//                             sixteenths from 1 to 16; more lines go on
// The four melodies are the singers' in their order: tug, sealion, shark,
// starfish. Each has 24 to 48 notes.
//
// Song file: one "music" element holding a "melody" per singer with its
// "title", "complete" (the ending's base name), "notes" (an element per note
// name, "F#4" named "Fs4", whose text is the base name of its sound,
// "<melody>_<name in small letters>") and "sequence" (the names in playing
// order with single blanks, and one more name, the last note's again: the
// key that completes the song plays no note). Faults are "file:line: message".
#pragma once

#include <string>
#include <vector>

namespace game_art {

struct SongNote {
    std::string name;  // as in the song file: "C4", "Fs4", "Bb3"
    int length = 0;    // sixteenths
};

struct Melody {
    std::string name;
    std::string title;
    std::string complete;
    std::string voice;
    std::vector<SongNote> notes;
    int line = 0;
};

struct Song {
    int tempo = 0;
    std::vector<Melody> melodies;
};

// The singers in the game's order.
const std::vector<std::string>& SongSingers();

// The name of a note as the song file spells it ("F#4" -> "Fs4"), and its
// semitones from A4; false for no note of octaves 0 to 8.
bool NoteName(const std::string& text, std::string& name);
bool NoteSemitones(const std::string& name, int& semitones);
// The base name of a note's sound.
std::string NoteClip(const Melody& melody, const std::string& name);
// The names of a melody's notes, each once, in order of first use.
std::vector<std::string> DistinctNotes(const Melody& melody);

// Reads and checks a source; `folder` holds the endings' scores (sfx/).
bool ParseSong(const std::string& text, const std::string& file, const std::string& folder, Song& song,
               std::string& error);
std::string SongXml(const Song& song);
// A melody played at the song's tempo from its notes' sounds (in `sounds`,
// the staged sfx/ folder), each note at its length, as a 16-bit mono WAV
// file at 44,100 Hz: for listening to before a song ships. False with a
// message naming a sound that is missing or no Ogg Vorbis.
bool MelodyReview(const Song& song, const Melody& melody, const std::string& sounds, std::string& wav,
                  std::string& error);

}  // namespace game_art
