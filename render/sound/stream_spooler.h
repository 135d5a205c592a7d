// Spoolers feed a sound stream: each Fill writes the next samples of a sound
// into half of the stream's buffer. TMemSpooler reads a sound's data: its
// decoded samples when it was decoded at load, otherwise its Ogg decoder,
// which several spoolers share (each seeks to its own position first).
#pragma once

#include <cstdint>
#include <memory>

class TSoundData;

class TStreamSpooler {
public:
    virtual ~TStreamSpooler() = default;
    // Writes up to `bytes` bytes of samples to the destination; the rest of
    // the destination is silence. `written` gets the bytes of sound written.
    // True while data remains; with `loop` the data starts again at its end.
    virtual bool Fill(int bytes, uint8_t* destination, int* written, bool loop) = 0;
    virtual void Seek(double seconds) = 0;
    // The length of the sound in seconds.
    virtual double GetLength() = 0;
    // Lets go of what the spooler holds; the stream drops it afterwards.
    virtual void Close() {}
    // Back to the start of the sound.
    virtual void Reset() {}
};

class TMemSpooler : public TStreamSpooler {
public:
    explicit TMemSpooler(std::weak_ptr<TSoundData> data);

    bool Fill(int bytes, uint8_t* destination, int* written, bool loop) override;
    // Decoder: a time seek. Decoded samples: the frame at that time (clamped
    // to the data).
    void Seek(double seconds) override;
    double GetLength() override;
    void Reset() override;

    // A byte offset into the decoded samples, or a frame of the decoder.
    int64_t GetPosition() const { return m_position; }

private:
    // Reads from the position on; the bytes read (0 at the end of the data).
    int Read(TSoundData& data, uint8_t* destination, int bytes);

    std::weak_ptr<TSoundData> m_data;
    int64_t m_position = 0;
};
