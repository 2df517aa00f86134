#pragma once
// An animated GIF of the run (giflib): 720x400 in the PC's 16 colours, looping for ever. Each
// picture is shown for as long as the run showed it, in hundredths of a second (the delays
// add up to the run's length, rounded), and written as its difference from the picture
// before: the rectangle around the pixels that changed, those that did not made transparent
// where a colour is free for it. The same run gives the same bytes. The file is written
// under a temporary name and put in place once whole (TemporaryFile).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/recording/gif_library.hpp"
#include "host/recording/motion_recorder.hpp"
#include "host/recording/temporary_file.hpp"

namespace kavron {

// Frames a second the GIF's pictures are taken at: a delay of 2/100 s, the shortest that
// browsers show as it is (they take 0 and 1 for 10).
inline constexpr int gif_rate_hz = 50;

class GifFile : public FrameSink {
public:
    // Creates the temporary file and writes the header; throws std::runtime_error naming the
    // path and the reason.
    GifFile(std::unique_ptr<const GifLibrary> gif, const std::string& path);
    ~GifFile() override;
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;

    // One frame of 1/gif_rate_hz s.
    void frame(std::span<const std::uint8_t> colours) override;
    // Writes the last picture, completes the file and puts it in place.
    bool close(std::string& why_not) override;

private:
    // Writes the picture held with its delay.
    void write_held();
    // Writes one image: the rectangle of `picture` that differs from what is shown, for
    // delay_cs; at least one pixel.
    void write_image(const std::vector<std::uint8_t>& picture, int delay_cs);
    // Keeps the first failure; nothing more is written after it.
    void failed(int gif_error);
    // giflib's output function: to the file.
    static int write_bytes(GifFileType* gif, const GifByteType* bytes, int length);

    std::unique_ptr<const GifLibrary> lib_;
    std::string path_;
    TemporaryFile file_;
    GifFileType* gif_ = nullptr;
    std::vector<std::uint8_t> shown_;  // what a viewer sees after the images written
    std::vector<std::uint8_t> held_;   // the picture not yet written,
    std::int64_t held_frames_ = 0;     // shown for this many frames,
    std::int64_t held_from_ = 0;       // from this frame on
    std::vector<GifPixelType> line_;
    std::int64_t images_ = 0;  // written
    int write_error_ = 0;      // errno of a failed write
    std::string failure_;
};

}  // namespace kavron
