// music_score: turns a text score of assets/source/music/ into a Standard
// MIDI file (format 1, General MIDI programs, drums on channel 10).
//
//   music_score -o OUT.mid SCORE     writes the MIDI file
//   music_score --list SCORE         prints every note event, one a line:
//                                    "tick,channel,note,velocity" for a note
//                                    start and "tick,channel,note,off" for its
//                                    end (channels from 0, as in the file)
//   music_score --length SCORE       prints how the track is cut, at
//                                    44,100 Hz: "loop N", a loop of N samples
//                                    (the form's bars times its repeats, a
//                                    whole number of bars), or "once N", a
//                                    track played once, N samples from its
//                                    start to the end of its ending's ring
//
// A score is a list of lines; a word that starts with "#" starts a comment
// (a sharp inside a note, "F#4", does not).
//   tempo BPM                 quarter notes a minute
//   meter BEATS               quarter-note beats a bar
//   swing RATIO               where the off-beat eighth falls, 0.5 (straight)
//                             to 0.75; every part but the drums swings
//   repeat N                  times the form plays in the loop
//   chords C Am7 | F G7 ...   the form: one chord a bar ("|" only reads
//                             well); "C/G7" splits a bar in two halves.
//                             Roots A-G with # or b; kinds "", m, 7, maj7,
//                             m7, 6, m6, dim, sus
//   part NAME channel C program P velocity V octave O
//                             an instrument (channel 1-16 but 10, program
//                             1-128 as General MIDI numbers them); the
//                             chord's root sits in octave O
//   comp NAME STEP...         a pattern of the part over the chords,
//                             repeated from the start: STEP is "1", "3",
//                             "5", "7", "8" (chord tones), "2", "4", "6"
//                             (scale steps over the root), "c" (the chord),
//                             "r" (rest), with "'" an octave up or ","
//                             down, and ":N" its length in sixteenths (4)
//   melody NAME NOTE...       notes of the part in order (more lines go on):
//                             "E4", "F#3", "Bb5" or "r", ":N" as above. The
//                             melody repeats to fill the loop
//   drums SOUND PATTERN       one sixteenth a character ("x" a hit, "o" a
//                             soft one, "." none), repeated; SOUND is a name
//                             of the drum table below
//   ending C G7 | C ...       makes the track one that plays once: after the
//                             form's repeats come these bars (written as
//                             "chords"), where every part strikes and holds
//                             each chord (a comp part its pattern's first
//                             sounding step, a melody part the root in its
//                             octave) and the drums mark each bar with the
//                             kick, the last with the crash too
// The loop's length is the form's bars times repeat; every pattern and
// melody must divide it. The file goes on one bar past the loop so that
// the notes ringing at the loop point are rendered (they are mixed back
// into the loop's start); a track played once goes on one bar past its
// ending, where its last chord rings out.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kTicksPerQuarter = 480;
constexpr int kTicksPerStep = kTicksPerQuarter / 4;  // a sixteenth
constexpr int kDrumChannel = 9;
constexpr int kSampleRate = 44100;

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Chord {
    int root = 0;            // pitch class, 0 = C
    std::vector<int> tones;  // semitones above the root: 1, 3, 5, 7
};

struct Part {
    std::string name;
    int channel = -1;
    int program = 0;
    int velocity = 90;
    int octave = 4;
    std::vector<std::string> comp;
    std::vector<std::string> melody;
};

struct Drum {
    int note;
    std::string pattern;
};

struct Note {
    int start;  // ticks
    int end;
    int channel;
    int note;
    int velocity;
};

struct Score {
    int tempo = 0;
    int meter = 4;
    double swing = 0.5;
    int repeat = 1;
    std::vector<std::pair<Chord, Chord>> bars;  // first and second half
    std::vector<std::pair<Chord, Chord>> ending;  // played once, after the form
    std::vector<Part> parts;
    std::vector<Drum> drums;
};

const std::map<std::string, int>& DrumTable()
{
    static const std::map<std::string, int> table = {
        {"kick", 36},    {"rim", 37},     {"snare", 38},    {"clap", 39},      {"hat", 42},      {"pedalhat", 44},
        {"lowtom", 45},  {"openhat", 46}, {"midtom", 47},   {"crash", 49},     {"ride", 51},     {"tambourine", 54},
        {"cowbell", 56}, {"bongo", 60},   {"lowbongo", 61}, {"conga", 63},     {"lowconga", 64}, {"timbale", 65},
        {"cabasa", 69},  {"shaker", 70},  {"claves", 75},   {"woodblock", 76},
    };
    return table;
}

int ParseInt(const std::string& text, int low, int high, const char* what)
{
    size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < low || value > high)
        throw Error(std::string(what) + " \"" + text + "\": a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high));
    return value;
}

// "C", "F#", "Bb" at the text's start: the pitch class and the letters used.
int ParsePitchClass(const std::string& text, size_t& used)
{
    static const int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A to G
    if (text.empty() || text[0] < 'A' || text[0] > 'G')
        throw Error("\"" + text + "\": a note starts with A to G");
    int pitch = kLetters[text[0] - 'A'];
    used = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        pitch += text[1] == '#' ? 1 : -1;
        used = 2;
    }
    return (pitch + 12) % 12;
}

Chord ParseChord(const std::string& text)
{
    static const std::map<std::string, std::vector<int>> kKinds = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},      {"7", {0, 4, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}}, {"6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},    {"dim", {0, 3, 6, 9}}, {"sus", {0, 5, 7}},
    };
    size_t used = 0;
    Chord chord;
    chord.root = ParsePitchClass(text, used);
    const auto kind = kKinds.find(text.substr(used));
    if (kind == kKinds.end())
        throw Error("chord \"" + text + "\": unknown kind");
    chord.tones = kind->second;
    return chord;
}

// "NAME:N" -> NAME and N sixteenths (4 when there is no ":").
std::pair<std::string, int> SplitLength(const std::string& token)
{
    const size_t colon = token.find(':');
    if (colon == std::string::npos)
        return {token, 4};
    return {token.substr(0, colon), ParseInt(token.substr(colon + 1), 1, 256, "length")};
}

int StepsOf(const std::vector<std::string>& tokens)
{
    int steps = 0;
    for (const std::string& token : tokens)
        steps += SplitLength(token).second;
    return steps;
}

Part& FindPart(Score& score, const std::string& name)
{
    for (Part& part : score.parts) {
        if (part.name == name)
            return part;
    }
    throw Error("no part \"" + name + "\" declared before");
}

Score Parse(std::istream& in)
{
    Score score;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        try {
            std::istringstream words(line);
            std::string keyword;
            if (!(words >> keyword) || keyword[0] == '#')
                continue;
            std::vector<std::string> args;
            for (std::string word; words >> word && word[0] != '#';)
                args.push_back(word);
            auto need = [&](size_t count) {
                if (args.size() < count)
                    throw Error(keyword + ": " + std::to_string(count) + " arguments at least");
            };
            if (keyword == "tempo") {
                need(1);
                score.tempo = ParseInt(args[0], 30, 300, "tempo");
            } else if (keyword == "meter") {
                need(1);
                score.meter = ParseInt(args[0], 1, 12, "meter");
            } else if (keyword == "repeat") {
                need(1);
                score.repeat = ParseInt(args[0], 1, 64, "repeat");
            } else if (keyword == "swing") {
                need(1);
                score.swing = std::stod(args[0]);
                if (!(score.swing >= 0.5 && score.swing <= 0.75))
                    throw Error("swing from 0.5 to 0.75");
            } else if (keyword == "chords" || keyword == "ending") {
                need(1);
                auto& bars = keyword == "chords" ? score.bars : score.ending;
                for (const std::string& word : args) {
                    if (word == "|")
                        continue;
                    const size_t slash = word.find('/');
                    const Chord first = ParseChord(word.substr(0, slash));
                    const Chord second = slash == std::string::npos ? first : ParseChord(word.substr(slash + 1));
                    bars.emplace_back(first, second);
                }
            } else if (keyword == "part") {
                need(1);
                Part part;
                part.name = args[0];
                for (size_t i = 1; i + 1 < args.size(); i += 2) {
                    if (args[i] == "channel")
                        part.channel = ParseInt(args[i + 1], 1, 16, "channel") - 1;
                    else if (args[i] == "program")
                        part.program = ParseInt(args[i + 1], 1, 128, "program") - 1;
                    else if (args[i] == "velocity")
                        part.velocity = ParseInt(args[i + 1], 1, 127, "velocity");
                    else if (args[i] == "octave")
                        part.octave = ParseInt(args[i + 1], 0, 8, "octave");
                    else
                        throw Error("part: unknown setting \"" + args[i] + "\"");
                }
                if (part.channel < 0 || part.channel == kDrumChannel)
                    throw Error("part " + part.name + ": a channel from 1 to 16 other than 10");
                for (const Part& other : score.parts) {
                    if (other.name == part.name || other.channel == part.channel)
                        throw Error("part " + part.name + ": name or channel used twice");
                }
                score.parts.push_back(part);
            } else if (keyword == "comp") {
                need(2);
                Part& part = FindPart(score, args[0]);
                part.comp.insert(part.comp.end(), args.begin() + 1, args.end());
            } else if (keyword == "melody") {
                need(2);
                Part& part = FindPart(score, args[0]);
                part.melody.insert(part.melody.end(), args.begin() + 1, args.end());
            } else if (keyword == "drums") {
                need(2);
                const auto drum = DrumTable().find(args[0]);
                if (drum == DrumTable().end())
                    throw Error("no drum \"" + args[0] + "\"");
                std::string pattern;
                for (size_t i = 1; i < args.size(); ++i)
                    pattern += args[i];
                if (pattern.find_first_not_of("xo.") != std::string::npos)
                    throw Error("a drum pattern holds x, o and . only");
                score.drums.push_back({drum->second, pattern});
            } else {
                throw Error("unknown keyword \"" + keyword + "\"");
            }
        } catch (const std::exception& error) {
            throw Error("line " + std::to_string(number) + ": " + error.what());
        }
    }
    if (score.tempo == 0)
        throw Error("no tempo");
    if (score.bars.empty())
        throw Error("no chords");
    return score;
}

int LoopSteps(const Score& score)
{
    return static_cast<int>(score.bars.size()) * score.meter * 4 * score.repeat;
}

// The form's repeats and the ending: every note of a track played once.
int PlayedSteps(const Score& score)
{
    return LoopSteps(score) + static_cast<int>(score.ending.size()) * score.meter * 4;
}

// The chord that sounds at a step of the loop.
const Chord& ChordAt(const Score& score, int step)
{
    const int barSteps = score.meter * 4;
    const int bar = (step / barSteps) % static_cast<int>(score.bars.size());
    const bool secondHalf = (step % barSteps) * 2 >= barSteps;
    return secondHalf ? score.bars[bar].second : score.bars[bar].first;
}

// A step's tick, with the off-beat eighths late by the swing.
int Tick(const Score& score, int step, bool swung)
{
    const int beat = step / 4;
    const int within = (step % 4) * kTicksPerStep;  // 0 ... 359
    if (!swung || score.swing == 0.5)
        return beat * kTicksPerQuarter + within;
    const double offBeat = score.swing * kTicksPerQuarter;
    const double half = kTicksPerQuarter / 2.0;
    const double moved = within < half ? within * offBeat / half
                                       : offBeat + (within - half) * (kTicksPerQuarter - offBeat) / half;
    return beat * kTicksPerQuarter + static_cast<int>(std::lround(moved));
}

// A chord tone of a comp step: "1", "3", "5", "7", "8" with "'" and ",".
std::vector<int> CompNotes(const Part& part, const Chord& chord, const std::string& step)
{
    const int base = 12 * (part.octave + 1) + chord.root;
    std::string degree = step;
    int shift = 0;
    while (!degree.empty() && (degree.back() == '\'' || degree.back() == ',')) {
        shift += degree.back() == '\'' ? 12 : -12;
        degree.pop_back();
    }
    std::vector<int> notes;
    if (degree == "c") {
        for (int tone : chord.tones)
            notes.push_back(base + tone + shift);
    } else if (degree == "1" || degree == "8") {
        notes.push_back(base + (degree == "8" ? 12 : 0) + shift);
    } else if (degree == "3" || degree == "5" || degree == "7") {
        const size_t index = degree == "3" ? 1 : degree == "5" ? 2 : 3;
        // A chord without a seventh plays its octave for "7".
        const int tone = index < chord.tones.size() ? chord.tones[index] : 12;
        notes.push_back(base + tone + shift);
    } else if (degree == "2" || degree == "4" || degree == "6") {
        // Steps of the scale for walking lines: a whole tone, a fourth, a
        // major sixth above the root.
        notes.push_back(base + (degree == "2" ? 2 : degree == "4" ? 5 : 9) + shift);
    } else if (degree != "r") {
        throw Error("comp step \"" + step + "\": 1 to 8, c or r");
    }
    return notes;
}

int MelodyNote(const std::string& name)
{
    if (name == "r")
        return -1;
    size_t used = 0;
    const int pitch = ParsePitchClass(name, used);
    const int octave = ParseInt(name.substr(used), 0, 8, "octave of a note");
    return 12 * (octave + 1) + pitch;
}

void CheckFits(int patternSteps, int loopSteps, const std::string& what)
{
    if (patternSteps <= 0 || loopSteps % patternSteps != 0)
        throw Error(what + " lasts " + std::to_string(patternSteps) + " sixteenths, which does not divide the loop's " +
                    std::to_string(loopSteps));
}

std::vector<Note> Notes(const Score& score)
{
    const int loop = LoopSteps(score);
    std::vector<Note> notes;
    auto add = [&](int step, int length, int channel, int note, int velocity, bool swung) {
        if (note < 0 || note > 127)
            throw Error("note " + std::to_string(note) + " out of the MIDI range");
        const int start = Tick(score, step, swung);
        int end = Tick(score, step + length, swung);
        // A short gap before the next note, so that repeated notes sound again.
        end = std::max(start + 1, end - (channel == kDrumChannel ? 0 : 12));
        if (channel == kDrumChannel)
            end = start + kTicksPerStep / 2;
        notes.push_back({start, end, channel, note, velocity});
    };
    for (const Part& part : score.parts) {
        if (!part.comp.empty()) {
            const int steps = StepsOf(part.comp);
            CheckFits(steps, loop, "comp of " + part.name);
            for (int at = 0; at < loop;) {
                for (const std::string& token : part.comp) {
                    const auto [step, length] = SplitLength(token);
                    for (int note : CompNotes(part, ChordAt(score, at), step))
                        add(at, length, part.channel, note, part.velocity, true);
                    at += length;
                }
            }
        }
        if (!part.melody.empty()) {
            const int steps = StepsOf(part.melody);
            CheckFits(steps, loop, "melody of " + part.name);
            for (int at = 0; at < loop;) {
                for (const std::string& token : part.melody) {
                    const auto [name, length] = SplitLength(token);
                    const int note = MelodyNote(name);
                    if (note >= 0)
                        add(at, length, part.channel, note, part.velocity, true);
                    at += length;
                }
            }
        }
    }
    for (const Drum& drum : score.drums) {
        CheckFits(static_cast<int>(drum.pattern.size()), loop, "drum pattern");
        for (int at = 0; at < loop; ++at) {
            const char hit = drum.pattern[static_cast<size_t>(at) % drum.pattern.size()];
            if (hit != '.')
                add(at, 1, kDrumChannel, drum.note, hit == 'x' ? 110 : 70, false);
        }
    }

    // The ending: each part strikes every chord (each half of a split bar)
    // and holds it; the drums mark the bars.
    const int barSteps = score.meter * 4;
    for (size_t bar = 0; bar < score.ending.size(); ++bar) {
        const int at = loop + static_cast<int>(bar) * barSteps;
        const auto& [first, second] = score.ending[bar];
        const bool split = first.root != second.root || first.tones != second.tones;
        const int halfSteps = barSteps / 2;
        const std::vector<std::pair<int, int>> strikes =
            split ? std::vector<std::pair<int, int>>{{at, halfSteps}, {at + halfSteps, barSteps - halfSteps}}
                  : std::vector<std::pair<int, int>>{{at, barSteps}};
        for (const auto& [start, length] : strikes) {
            const Chord& chord = start == at ? first : second;
            for (const Part& part : score.parts) {
                std::vector<int> held;
                if (!part.comp.empty()) {
                    const auto sounding = std::find_if(
                        part.comp.begin(), part.comp.end(),
                        [](const std::string& token) { return SplitLength(token).first != "r"; });
                    if (sounding != part.comp.end())
                        held = CompNotes(part, chord, SplitLength(*sounding).first);
                } else if (!part.melody.empty()) {
                    held.push_back(12 * (part.octave + 1) + chord.root);
                }
                for (int note : held)
                    add(start, length, part.channel, note, part.velocity, false);
            }
        }
        if (!score.drums.empty()) {
            add(at, 1, kDrumChannel, DrumTable().at("kick"), 110, false);
            if (bar + 1 == score.ending.size())
                add(at, 1, kDrumChannel, DrumTable().at("crash"), 110, false);
        }
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.start != b.start       ? a.start < b.start
               : a.channel != b.channel ? a.channel < b.channel
                                        : a.note < b.note;
    });
    return notes;
}

// --- The MIDI file ---

void PutVariable(std::string& out, uint32_t value)
{
    uint8_t bytes[5];
    int count = 0;
    bytes[count++] = value & 0x7F;
    while ((value >>= 7) != 0)
        bytes[count++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
    while (count > 0)
        out.push_back(static_cast<char>(bytes[--count]));
}

void PutBig(std::string& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

struct Event {
    int tick;
    int order;  // ends before starts at one tick
    std::string bytes;
};

std::string Chunk(std::vector<Event> events, int endTick)
{
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::string body;
    int now = 0;
    for (const Event& event : events) {
        PutVariable(body, static_cast<uint32_t>(event.tick - now));
        body += event.bytes;
        now = event.tick;
    }
    PutVariable(body, static_cast<uint32_t>(std::max(0, endTick - now)));
    body += std::string("\xFF\x2F\x00", 3);
    std::string chunk = "MTrk";
    PutBig(chunk, static_cast<uint32_t>(body.size()), 4);
    return chunk + body;
}

std::string MidiFile(const Score& score, const std::vector<Note>& notes)
{
    const int end = (PlayedSteps(score) + score.meter * 4) * kTicksPerStep;
    std::vector<std::string> tracks;

    // The conductor's track: tempo and meter.
    std::vector<Event> conductor;
    std::string tempo("\xFF\x51\x03", 3);
    PutBig(tempo, static_cast<uint32_t>(60000000 / score.tempo), 3);
    conductor.push_back({0, 0, tempo});
    std::string meter("\xFF\x58\x04", 3);
    meter += static_cast<char>(score.meter);
    meter += std::string("\x02\x18\x08", 3);
    conductor.push_back({0, 1, meter});
    tracks.push_back(Chunk(conductor, end));

    std::vector<int> channels;
    for (const Part& part : score.parts)
        channels.push_back(part.channel);
    if (!score.drums.empty())
        channels.push_back(kDrumChannel);
    for (int channel : channels) {
        std::vector<Event> events;
        for (const Part& part : score.parts) {
            if (part.channel == channel) {
                events.push_back({0, 0, {static_cast<char>(0xC0 | channel), static_cast<char>(part.program)}});
            }
        }
        for (const Note& note : notes) {
            if (note.channel != channel)
                continue;
            events.push_back(
                {note.start,
                 2,
                 {static_cast<char>(0x90 | channel), static_cast<char>(note.note), static_cast<char>(note.velocity)}});
            events.push_back(
                {note.end,
                 1,
                 {static_cast<char>(0x80 | channel), static_cast<char>(note.note), static_cast<char>(64)}});
        }
        tracks.push_back(Chunk(events, end));
    }

    std::string file = "MThd";
    PutBig(file, 6, 4);
    PutBig(file, 1, 2);
    PutBig(file, static_cast<uint32_t>(tracks.size()), 2);
    PutBig(file, kTicksPerQuarter, 2);
    for (const std::string& track : tracks)
        file += track;
    return file;
}

int Usage()
{
    std::cerr << "usage: music_score -o OUT.mid SCORE | --list SCORE | --length SCORE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return Usage();
    const std::string mode = argv[1];
    if ((mode == "-o") != (argc == 4) || (mode != "-o" && mode != "--list" && mode != "--length"))
        return Usage();
    const std::string scorePath = argv[argc - 1];
    std::ifstream in(scorePath);
    if (!in) {
        std::cerr << scorePath << ": cannot read\n";
        return 1;
    }
    try {
        const Score score = Parse(in);
        const std::vector<Note> notes = Notes(score);
        if (mode == "--list") {
            std::vector<std::string> lines;
            for (const Note& note : notes) {
                const std::string at = std::to_string(note.channel) + "," + std::to_string(note.note) + ",";
                lines.push_back(std::to_string(note.start) + "," + at + std::to_string(note.velocity));
                lines.push_back(std::to_string(note.end) + "," + at + "off");
            }
            for (const std::string& line : lines)
                std::cout << line << '\n';
            return 0;
        }
        if (mode == "--length") {
            // A loop is cut where it repeats; a track played once where its
            // last chord has rung out, a bar past its ending.
            const bool once = !score.ending.empty();
            const int steps = once ? PlayedSteps(score) + score.meter * 4 : LoopSteps(score);
            const double seconds = steps / 4.0 * 60.0 / score.tempo;
            std::cout << (once ? "once " : "loop ") << std::llround(seconds * kSampleRate) << '\n';
            return 0;
        }
        const std::string file = MidiFile(score, notes);
        const std::string output = argv[2];
        const std::string part = output + ".part";
        {
            std::ofstream out(part, std::ios::binary);
            out.write(file.data(), static_cast<std::streamsize>(file.size()));
            if (!out)
                throw Error(part + ": cannot write");
        }
        if (std::rename(part.c_str(), output.c_str()) != 0) {
            std::remove(part.c_str());
            throw Error(output + ": cannot write");
        }
    } catch (const std::exception& error) {
        std::cerr << scorePath << ": " << error.what() << '\n';
        return 1;
    }
    return 0;
}
