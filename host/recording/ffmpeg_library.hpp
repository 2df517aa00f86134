#pragma once
// FFmpeg's libraries (libavformat, libavcodec, libavutil, libswscale), loaded by name when a
// video is asked for, as SDL2 is at the first sound: a run without --video maps none of them,
// nor the many libraries they bring. Their headers give the types and the functions'
// signatures only, at build time; the functions are looked up in the libraries loaded.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace kavron {

class FfmpegLibrary {
public:
    // Loads the libraries, which then stay mapped (dlopen's RTLD_NODELETE: the codecs may
    // keep threads of their own), and looks up the functions and the encoders the videos
    // need. Null when one is missing, with why_not and the Debian package to install.
    static std::unique_ptr<const FfmpegLibrary> load(std::string& why_not, std::string& package);
    ~FfmpegLibrary();
    FfmpegLibrary(const FfmpegLibrary&) = delete;
    FfmpegLibrary& operator=(const FfmpegLibrary&) = delete;

    // A reason from an FFmpeg error code ("No space left on device").
    std::string error_text(int code) const;

    // libavutil
    decltype(&av_log_set_level) log_set_level = nullptr;
    decltype(&av_strerror) error_string = nullptr;
    decltype(&av_dict_set) dict_set = nullptr;
    decltype(&av_dict_free) dict_free = nullptr;
    decltype(&av_frame_alloc) frame_alloc = nullptr;
    decltype(&av_frame_free) frame_free = nullptr;
    decltype(&av_frame_get_buffer) frame_get_buffer = nullptr;
    decltype(&av_frame_make_writable) frame_make_writable = nullptr;
    decltype(&av_channel_layout_default) channel_layout_default = nullptr;
    // libavcodec
    decltype(&avcodec_find_encoder_by_name) find_encoder_by_name = nullptr;
    decltype(&avcodec_alloc_context3) alloc_context3 = nullptr;
    decltype(&avcodec_free_context) free_context = nullptr;
    decltype(&avcodec_open2) open2 = nullptr;
    decltype(&avcodec_parameters_from_context) parameters_from_context = nullptr;
    decltype(&avcodec_send_frame) send_frame = nullptr;
    decltype(&avcodec_receive_packet) receive_packet = nullptr;
    decltype(&av_packet_alloc) packet_alloc = nullptr;
    decltype(&av_packet_free) packet_free = nullptr;
    decltype(&av_packet_rescale_ts) packet_rescale_ts = nullptr;
    // libavformat
    decltype(&avformat_alloc_output_context2) alloc_output_context2 = nullptr;
    decltype(&avformat_free_context) free_format_context = nullptr;
    decltype(&avformat_new_stream) new_stream = nullptr;
    decltype(&avio_open) io_open = nullptr;
    decltype(&avio_closep) io_closep = nullptr;
    decltype(&avformat_write_header) write_header = nullptr;
    decltype(&av_interleaved_write_frame) interleaved_write_frame = nullptr;
    decltype(&av_write_trailer) write_trailer = nullptr;
    // libswscale
    decltype(&sws_getContext) sws_get_context = nullptr;
    decltype(&sws_freeContext) sws_free_context = nullptr;
    decltype(&sws_scale) sws_scale_frame = nullptr;
    decltype(&sws_setColorspaceDetails) sws_set_colorspace_details = nullptr;
    decltype(&sws_getCoefficients) sws_get_coefficients = nullptr;

private:
    FfmpegLibrary() = default;

    void* handles_[4] = {};
};

// The encoders a video is made with, by FFmpeg's names.
inline constexpr const char* h264_encoder = "libx264";
inline constexpr const char* aac_encoder = "aac";
inline constexpr const char* vp9_encoder = "libvpx-vp9";
inline constexpr const char* opus_encoder = "libopus";

}  // namespace kavron
