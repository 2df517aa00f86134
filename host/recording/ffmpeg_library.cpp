#include "host/recording/ffmpeg_library.hpp"

#include <dlfcn.h>

#include "host/system/shared_library.hpp"

namespace kavron {

namespace {

// One of the libraries: its name as Debian installs it (the major version of the headers
// the program was built with) and the package that holds it.
struct Library {
    std::string file;     // "libavformat.so.59"
    std::string package;  // "libavformat59"
};

Library library(const char* name, int major) {
    return {"lib" + std::string(name) + ".so." + std::to_string(major),
            "lib" + std::string(name) + std::to_string(major)};
}

}  // namespace

std::unique_ptr<const FfmpegLibrary> FfmpegLibrary::load(std::string& why_not, std::string& package) {
    const Library libraries[4] = {
        library("avformat", LIBAVFORMAT_VERSION_MAJOR), library("avcodec", LIBAVCODEC_VERSION_MAJOR),
        library("avutil", LIBAVUTIL_VERSION_MAJOR), library("swscale", LIBSWSCALE_VERSION_MAJOR)};
    std::unique_ptr<FfmpegLibrary> ff(new FfmpegLibrary);
    for (int i = 0; i < 4; ++i) {
        ff->handles_[i] = open_shared_library(libraries[i].file, why_not);
        if (ff->handles_[i] == nullptr) {
            package = libraries[i].package;
            return nullptr;
        }
    }
    void* f = ff->handles_[0];
    void* c = ff->handles_[1];
    void* u = ff->handles_[2];
    void* s = ff->handles_[3];
    std::string missing;
    bind_function(u, "av_log_set_level", ff->log_set_level, missing);
    bind_function(u, "av_strerror", ff->error_string, missing);
    bind_function(u, "av_dict_set", ff->dict_set, missing);
    bind_function(u, "av_dict_free", ff->dict_free, missing);
    bind_function(u, "av_frame_alloc", ff->frame_alloc, missing);
    bind_function(u, "av_frame_free", ff->frame_free, missing);
    bind_function(u, "av_frame_get_buffer", ff->frame_get_buffer, missing);
    bind_function(u, "av_frame_make_writable", ff->frame_make_writable, missing);
    bind_function(u, "av_channel_layout_default", ff->channel_layout_default, missing);
    bind_function(c, "avcodec_find_encoder_by_name", ff->find_encoder_by_name, missing);
    bind_function(c, "avcodec_alloc_context3", ff->alloc_context3, missing);
    bind_function(c, "avcodec_free_context", ff->free_context, missing);
    bind_function(c, "avcodec_open2", ff->open2, missing);
    bind_function(c, "avcodec_parameters_from_context", ff->parameters_from_context, missing);
    bind_function(c, "avcodec_send_frame", ff->send_frame, missing);
    bind_function(c, "avcodec_receive_packet", ff->receive_packet, missing);
    bind_function(c, "av_packet_alloc", ff->packet_alloc, missing);
    bind_function(c, "av_packet_free", ff->packet_free, missing);
    bind_function(c, "av_packet_rescale_ts", ff->packet_rescale_ts, missing);
    bind_function(f, "avformat_alloc_output_context2", ff->alloc_output_context2, missing);
    bind_function(f, "avformat_free_context", ff->free_format_context, missing);
    bind_function(f, "avformat_new_stream", ff->new_stream, missing);
    bind_function(f, "avio_open", ff->io_open, missing);
    bind_function(f, "avio_closep", ff->io_closep, missing);
    bind_function(f, "avformat_write_header", ff->write_header, missing);
    bind_function(f, "av_interleaved_write_frame", ff->interleaved_write_frame, missing);
    bind_function(f, "av_write_trailer", ff->write_trailer, missing);
    bind_function(s, "sws_getContext", ff->sws_get_context, missing);
    bind_function(s, "sws_freeContext", ff->sws_free_context, missing);
    bind_function(s, "sws_scale", ff->sws_scale_frame, missing);
    bind_function(s, "sws_setColorspaceDetails", ff->sws_set_colorspace_details, missing);
    bind_function(s, "sws_getCoefficients", ff->sws_get_coefficients, missing);
    if (!missing.empty()) {
        why_not = "FFmpeg's libraries have no " + missing;
        package = libraries[0].package;
        return nullptr;
    }
    // The libraries' own log would land on the terminal: their failures come back as codes.
    ff->log_set_level(AV_LOG_QUIET);
    for (const char* encoder : {h264_encoder, aac_encoder, vp9_encoder, opus_encoder}) {
        if (ff->find_encoder_by_name(encoder) != nullptr) continue;
        why_not = std::string("FFmpeg's libavcodec has no encoder ") + encoder;
        package = libraries[1].package;
        return nullptr;
    }
    return ff;
}

FfmpegLibrary::~FfmpegLibrary() {
    for (void* handle : handles_)
        if (handle != nullptr) dlclose(handle);
}

std::string FfmpegLibrary::error_text(int code) const {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (error_string(code, text, sizeof text) < 0) return "FFmpeg's error " + std::to_string(code);
    return text;
}

}  // namespace kavron
