/*
 * Reads the undersea song's source into a Song line by line, checking each statement as it comes
 * and each melody when its block closes. From a parsed Song it then either writes the game's song
 * file or mixes one melody's note sounds into a WAV. NoteName sets the file's spelling of each
 * note, and NoteClip and DistinctNotes derive the sound names from that spelling, so SongXml lists
 * and MelodyReview loads the same clips. Both writers rely on ParseSong having succeeded: a tempo
 * of 20 to 300 and at least 24 notes per melody.
 */
#include "tools/game_art/song.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "render/sound/ogg_decoder.h"
#include "tools/keyboard_art/svg_art.h"

namespace game_art {

namespace {

// Checked by finish in ParseSong when a melody's block closes, not as each note is added.
constexpr int kFewestNotes = 24;
constexpr int kMostNotes = 48;

// True for a non-empty word of small letters, digits and '_' only; ParseSong applies it to the
// complete name, which it then joins into the path sfx/NAME.txt.
bool IsClipWord(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::islower(c) || std::isdigit(c) || c == '_'; });
}

}  // namespace

const std::vector<std::string>& SongSingers()
{
    static const std::vector<std::string> singers = {"tug", "sealion", "shark", "starfish"};
    return singers;
}

// Takes a capital A to G, an optional '#', 's' or 'b', then an octave digit 0 to 8, so "F#4" and
// "Fs4" both give "Fs4". A small first letter, "H4" or "C9" is refused, and name is written only
// on success.
bool NoteName(const std::string& text, std::string& name)
{
    if (text.size() < 2 || text.size() > 3 || text[0] < 'A' || text[0] > 'G')
        return false;
    std::string accidental;
    if (text.size() == 3) {
        if (text[1] == '#' || text[1] == 's')
            accidental = "s";
        else if (text[1] == 'b')
            accidental = "b";
        else
            return false;
    }
    const char octave = text.back();
    if (octave < '0' || octave > '8')
        return false;
    name = std::string(1, text[0]) + accidental + octave;
    return true;
}

bool NoteSemitones(const std::string& name, int& semitones)
{
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A to G above C
    std::string checked;
    // Only the file's own spelling passes: "F#4" is refused because NoteName turns it into "Fs4",
    // which differs from the input.
    if (!NoteName(name, checked) || checked != name)
        return false;
    int step = kSteps[name[0] - 'A'];
    if (name.size() == 3)
        step += name[1] == 's' ? 1 : -1;
    // MIDI numbering, A4 being 69: C4 gives 12*5+0=60, so -9 semitones; Bb3 gives 12*4+11-1=58, so
    // -11.
    const int midi = 12 * (name.back() - '0' + 1) + step;
    semitones = midi - 69;
    return true;
}

std::string NoteClip(const Melody& melody, const std::string& name)
{
    // Melody tug with note "Fs4" gives "tug_fs4", the base name MelodyReview opens as tug_fs4.ogg.
    std::string clip = melody.name + "_";
    for (const char c : name)
        clip += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return clip;
}

std::vector<std::string> DistinctNotes(const Melody& melody)
{
    std::vector<std::string> names;
    for (const SongNote& note : melody.notes)
        if (std::find(names.begin(), names.end(), note.name) == names.end())
            names.push_back(note.name);
    return names;
}

bool ParseSong(const std::string& text, const std::string& file, const std::string& folder, Song& song,
               std::string& error)
{
    // Reset so no statement from an earlier call survives; on failure song keeps what was read
    // before the faulty line.
    song = Song();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    auto fail = [&](int at, const std::string& message) {
        error = file + ":" + std::to_string(at) + ": " + message;
        return false;
    };
    // A melody is complete when its block ends.
    auto finish = [&](const Melody& melody) {
        // Faults found here are reported at the melody line, not at the line where the block
        // closed.
        if (melody.title.empty() || melody.complete.empty() || melody.voice.empty())
            return fail(melody.line, "melody " + melody.name + " needs a title, complete and voice line");
        const int count = static_cast<int>(melody.notes.size());
        if (count < kFewestNotes || count > kMostNotes)
            return fail(melody.line, "melody " + melody.name + " has " + std::to_string(count) + " notes, not " +
                                         std::to_string(kFewestNotes) + " to " + std::to_string(kMostNotes));
        return true;
    };
    while (std::getline(in, raw)) {
        ++line;
        const std::string content = keyboard_art::Trim(raw);
        if (content.empty() || content[0] == '#')
            continue;
        const size_t blank = content.find_first_of(" \t");
        const std::string keyword = content.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : keyboard_art::Trim(content.substr(blank));
        if (keyword == "tempo") {
            size_t used = 0;
            int tempo = 0;
            try {
                tempo = std::stoi(rest, &used);
            } catch (...) {
                used = 0;
            }
            // The number must be the whole rest: "120bpm" stops stoi after 3 of 6 characters, and
            // a non-number throws, leaving used at 0. A second tempo is refused because song.tempo
            // is already non-zero. Tempo may stand anywhere, even inside a melody block.
            if (used == 0 || used != rest.size() || tempo < 20 || tempo > 300 || song.tempo != 0)
                return fail(line, "one tempo, 20 to 300 quarter notes a minute");
            song.tempo = tempo;
            continue;
        }
        if (keyword == "melody") {
            if (!song.melodies.empty() && !finish(song.melodies.back()))
                return false;
            const size_t next = song.melodies.size();
            // The n-th melody must carry the n-th singer's name; a fifth melody fails because next
            // then equals the singer count.
            if (next >= SongSingers().size() || rest != SongSingers()[next])
                return fail(line, "melody \"" + rest +
                                      "\": the melodies are tug, sealion, shark and starfish, in "
                                      "that order");
            Melody melody;
            melody.name = rest;
            melody.line = line;
            song.melodies.push_back(melody);
            continue;
        }
        if (keyword != "title" && keyword != "complete" && keyword != "voice" && keyword != "notes")
            return fail(line, "unknown keyword \"" + keyword + "\"");
        if (song.melodies.empty())
            return fail(line, "\"" + keyword + "\" outside a melody");
        Melody& melody = song.melodies.back();
        // Title, complete and voice may each appear once per melody; a repeat is caught by the
        // field already being non-empty.
        if (keyword == "title") {
            if (rest.empty() || !melody.title.empty() ||
                !std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return c >= 32 && c < 127; }))
                return fail(line, "one title of plain ASCII a melody");
            melody.title = rest;
        } else if (keyword == "complete") {
            if (!IsClipWord(rest) || !melody.complete.empty())
                return fail(line, "one complete NAME a melody, of small letters, digits and _");
            const std::string score = folder + "/sfx/" + rest + ".txt";
            if (!std::filesystem::exists(score))
                return fail(line, "no score " + score + " for the ending");
            melody.complete = rest;
        } else if (keyword == "voice") {
            if (rest.find("{pitch}") == std::string::npos || !melody.voice.empty())
                return fail(line, "one voice a melody, with {pitch} where the note's pitch goes");
            melody.voice = rest;
        } else {
            std::istringstream words(rest);
            std::string word;
            while (words >> word) {
                const size_t colon = word.find(':');
                SongNote note;
                int length = 0;
                try {
                    size_t used = 0;
                    // A word without ':' gets length 0 and fails below. "C4:4x" parses 4 from 1 of
                    // its 2 characters, so its length also falls to 0.
                    length = colon == std::string::npos ? 0 : std::stoi(word.substr(colon + 1), &used);
                    if (used != word.size() - colon - 1)
                        length = 0;
                } catch (...) {
                    length = 0;
                }
                if (!NoteName(word.substr(0, colon), note.name) || length < 1 || length > 16)
                    return fail(line, "\"" + word +
                                          "\": a note is NOTE:LENGTH, \"C4:4\", \"F#3:2\", \"Bb4:8\", "
                                          "lengths 1 to 16 sixteenths");
                note.length = length;
                melody.notes.push_back(note);
            }
        }
    }
    // The last melody has no following melody line to close it. These end-of-text faults carry the
    // number of the last line read.
    if (!song.melodies.empty() && !finish(song.melodies.back()))
        return false;
    if (song.tempo == 0)
        return fail(line, "no tempo");
    if (song.melodies.size() != SongSingers().size())
        return fail(line, "four melodies: tug, sealion, shark and starfish");
    return true;
}

std::string SongXml(const Song& song)
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\"?>\n<music>\n";
    for (const Melody& melody : song.melodies) {
        xml << "  <melody>\n    <title>" << keyboard_art::EscapeXml(melody.title) << "</title>\n    <complete>"
            << melody.complete << "</complete>\n    <notes>\n";
        for (const std::string& name : DistinctNotes(melody))
            xml << "      <" << name << ">" << NoteClip(melody, name) << "</" << name << ">\n";
        xml << "    </notes>\n    <sequence>";
        for (const SongNote& note : melody.notes)
            xml << note.name << " ";
        // Each name is followed by a blank, then the last name comes once more: notes C4 D4 E4
        // give "C4 D4 E4 E4". back() needs at least one note.
        xml << melody.notes.back().name << "</sequence>\n  </melody>\n";
    }
    xml << "</music>\n";
    return xml.str();
}

bool MelodyReview(const Song& song, const Melody& melody, const std::string& sounds, std::string& wav,
                  std::string& error)
{
    constexpr int kRate = 44100;
    std::map<std::string, std::vector<float>> clips;
    for (const std::string& name : DistinctNotes(melody)) {
        const std::string path = sounds + "/" + NoteClip(melody, name) + ".ogg";
        std::string bytes;
        std::unique_ptr<TOggDecoder> decoder;
        if (keyboard_art::ReadFile(path, bytes))
            decoder = TOggDecoder::OpenMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        // An unreadable file leaves decoder null and gets the same message as one that does not
        // decode or is not at 44,100 Hz.
        if (!decoder || decoder->GetRate() != kRate || decoder->GetChannels() < 1) {
            error = path + ": missing or no 44,100 Hz Ogg Vorbis";
            return false;
        }
        std::vector<float>& samples = clips[name];
        std::vector<int16_t> block(4096);
        const int channels = decoder->GetChannels();
        // Each Read fills at most 8192 bytes, which is 4096 interleaved 16-bit samples. The inner
        // loop keeps only the first channel of each whole frame, scaled to -1..1.
        for (int read; (read = decoder->Read(reinterpret_cast<uint8_t*>(block.data()), int(block.size() * 2))) > 0;)
            for (int i = 0; i + channels <= read / 2; i += channels)
                samples.push_back(block[static_cast<size_t>(i)] / 32768.0f);
    }
    // Seconds per sixteenth: at tempo 120 it is 60/120/4 = 0.125 s, so a note of length 4 moves
    // the next start by 0.5 s, or 22,050 samples.
    const double sixteenth = 60.0 / song.tempo / 4;
    std::vector<float> mix;
    double at = 0;
    for (const SongNote& note : melody.notes) {
        const std::vector<float>& clip = clips[note.name];
        const size_t start = static_cast<size_t>(at * kRate);
        // Each clip plays to its own end and is summed into the mix, so a clip longer than its
        // note overlaps the following ones. The mix ends where the last-ending clip ends, with no
        // silence added for the last note's length.
        mix.resize(std::max(mix.size(), start + clip.size()), 0.0f);
        for (size_t i = 0; i < clip.size(); ++i)
            mix[start + i] += clip[i];
        at += note.length * sixteenth;
    }
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    // Two bytes per mono sample; the RIFF size of 36 + data counts everything after the first
    // eight bytes.
    const uint32_t data = static_cast<uint32_t>(mix.size() * 2);
    wav = "RIFF";
    put(36 + data, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(data, 4);
    for (const float sample : mix)
        put(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767)), 2);
    return true;
}

}  // namespace game_art
