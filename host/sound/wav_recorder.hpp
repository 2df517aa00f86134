#pragma once
// Records the run's sound as a 16-bit mono PCM WAV file at 48000 Hz: each entry at its place
// on the program's clock, silence between, synthesised as the live output does it. The
// file covers the run from its start to the end of the last sound heard. The header's sizes
// are brought up to date with each chunk of samples written (4096, under a tenth of a
// second), so that a run that is killed leaves a file that plays up to then; a pipe gets
// the sizes of a stream once. Script thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "host/sound/sound_track.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

class WavRecorder : public SoundRecorder {
public:
    // Creates the file; throws std::runtime_error when it cannot.
    WavRecorder(const std::string& path, double peak);
    ~WavRecorder() override;
    WavRecorder(const WavRecorder&) = delete;
    WavRecorder& operator=(const WavRecorder&) = delete;

    // An entry queued at program time now_us: it sounds then, or after the entry before it
    // when that one is still sounding.
    void record(const SoundEntry& entry, std::int64_t now_us) override;
    // The sound stopped at now_us: what would have sounded later is left out; entries
    // recorded later are placed from their own arrival.
    void stop(std::int64_t now_us) override;
    // Completes the file; false (with a reason) when it could not be written.
    bool close(std::string& why_not);

private:
    // Writes the sound up to sample `until` (silence where nothing was placed).
    void write_until(std::int64_t until);
    // Appends samples to the file, within the format's size limit.
    void write_samples(const std::int16_t* samples, std::int64_t count);
    // Writes the header for the samples written so far.
    void write_header();
    // Keeps the first failure; nothing more is written after it.
    void failed(int error);

    std::string path_;
    int fd_ = -1;
    int error_ = 0;          // errno of the first failed write, or 0
    bool seekable_ = true;   // false for a pipe: its header is written once, as a stream's
    bool streamed_ = false;  // the header of a pipe is written
    SoundTrack track_;
    std::int64_t written_ = 0;  // samples in the file
    bool full_ = false;         // the 4 GiB limit of the format was reached
    std::vector<std::int16_t> buffer_;
};

}  // namespace kavron
