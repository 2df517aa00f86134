#pragma once
// A video file made by FFmpeg's libraries: .mp4 as H.264 (yuv420p) with AAC and its index at
// the front (faststart), .webm as VP9 with Opus; 30 frames a second, the sound mono at
// 48000 Hz. The picture is the 720x400 screen as the page shows it: in the VGA monitor's
// 4:3 shape with square pixels in the file, scaled up by a whole number with the nearest
// pixel (so that at 2x each chroma block of 4:2:0 covers one pixel of the screen) and then
// smoothly to the final size. The file is written under a temporary name and put in place
// once whole (TemporaryFile): a run that is killed or a disk that fills up never leaves a
// file that does not play under its name.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/recording/ffmpeg_library.hpp"
#include "host/recording/motion_recorder.hpp"
#include "host/recording/temporary_file.hpp"
#include "host/recording/video_format.hpp"

namespace kavron {

class VideoFile : public FrameSink {
public:
    // Creates the temporary file, opens the encoders and writes the file's header; throws
    // std::runtime_error naming the path and the reason.
    VideoFile(std::unique_ptr<const FfmpegLibrary> ff, const std::string& path, VideoFormat format, VideoSize size);
    ~VideoFile() override;
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    void frame(std::span<const std::uint8_t> colours) override;
    void samples(std::span<const std::int16_t> samples) override;
    // Flushes the encoders, completes the file and puts it in place.
    bool close(std::string& why_not) override;

private:
    struct Stream {
        AVCodecContext* codec = nullptr;
        AVStream* stream = nullptr;
    };
    // Opens an encoder for a new stream of the file; throws.
    Stream open_stream(const char* encoder, AVDictionary*& options, const std::function<void(AVCodecContext&)>& set);
    // Sends a frame (null: the end) to an encoder and writes the packets it gives.
    void encode(Stream& stream, AVFrame* frame);
    // Sends the samples held, in whole frames of the audio encoder (all of them, at the end).
    void encode_samples(bool at_end);
    // Keeps the first failure (FFmpeg's code); nothing more is encoded after it.
    void failed(int code);
    // Frees what FFmpeg allocated.
    void release();
    [[noreturn]] void refuse(const std::string& why) const;

    std::unique_ptr<const FfmpegLibrary> ff_;
    std::string path_;
    TemporaryFile file_;
    VideoSize size_;
    int scale_ = 1;  // the whole number the screen is scaled up by with the nearest pixel
    AVFormatContext* format_ = nullptr;
    Stream video_;
    Stream audio_;
    SwsContext* scaler_ = nullptr;
    AVFrame* picture_ = nullptr;  // the frame being shown, in the video's pixels
    AVFrame* sound_ = nullptr;    // a frame of the audio encoder's samples
    AVPacket* packet_ = nullptr;
    std::vector<std::uint8_t> nearest_;  // a row of the screen scaled up, as palette numbers
    std::array<std::uint32_t, 256> palette_{};
    std::vector<std::int16_t> held_;  // samples not yet a whole frame of the encoder
    std::int64_t frames_ = 0;
    std::int64_t samples_sent_ = 0;
    bool header_written_ = false;
    bool opened_ = false;  // the file is open for FFmpeg
    std::string failure_;
};

}  // namespace kavron
