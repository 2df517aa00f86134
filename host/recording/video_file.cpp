/*
 * Encodes screens and mono 16-bit sound through FFmpeg into an MP4 or WebM file. The constructor
 * sets up both encoders, the output and the scaler, and throws on failure. After that, frame() and
 * samples() turn their input into FFmpeg frames, and encode() moves the resulting packets into the
 * file. The first FFmpeg error is kept in failure_, which turns later calls into no-ops until
 * close() reports it. close() drains the encoders, finishes the file and only then gives it its
 * real name.
 */
#include "host/recording/video_file.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "host/font/vga_font.hpp"
#include "pc/colours.hpp"
#include "pc/sound_entry.hpp"

namespace kavron {

namespace {

// Only text is folded to lower case, so end must be given in lower case: ".MP4" matches ".mp4",
// but not the other way round.
bool ends_with_case(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// H.264 as fast as x264 goes, one thread (its memory is a handful of frames), at a constant
// quantiser that keeps each cell's colours (a constant rate factor would also keep a
// quarter-size copy of each frame, and make the File Utility's video larger and slower to
// make); a key frame every 10 s for seeking.
constexpr const char* x264_preset = "ultrafast";
constexpr const char* x264_quantiser = "20";
constexpr const char* x264_parameters = "rc-lookahead=0:bframes=0:sync-lookahead=0";
constexpr int key_frame_every = 10 * video_rate_hz;
// VP9 in libvpx's real-time mode (its good-quality mode takes several times the show's length).
constexpr const char* vp9_quality = "32";
constexpr std::int64_t aac_bit_rate = 64'000;
constexpr std::int64_t opus_bit_rate = 48'000;

}  // namespace

std::optional<VideoFormat> video_format_for(std::string_view path) {
    if (ends_with_case(path, ".mp4")) return VideoFormat::mp4;
    if (ends_with_case(path, ".webm")) return VideoFormat::webm;
    return std::nullopt;
}

void VideoFile::refuse(const std::string& why) const {
    throw std::runtime_error("cannot write the video " + path_ + ": " + why);
}

// Adds a stream to format_ and opens its encoder, with set() filling in the context before it is
// opened, since the size, format and rates must be known by then. The stream belongs to format_.
// The context is not yet in video_ or audio_, where release() would find it, so each failure here
// frees it before refuse() throws.
VideoFile::Stream VideoFile::open_stream(const char* encoder, AVDictionary*& options,
                                         const std::function<void(AVCodecContext&)>& set) {
    // The encoder's options are used up here, whatever happens.
    struct Used {
        const FfmpegLibrary& ff;
        AVDictionary*& options;
        // Freeing also nulls the caller's pointer, so the constructor can pass the same variable
        // on for the sound and the header.
        ~Used() { ff.dict_free(&options); }
    } used{*ff_, options};
    const AVCodec* codec = ff_->find_encoder_by_name(encoder);
    if (codec == nullptr) refuse(std::string("FFmpeg has no encoder ") + encoder);
    Stream s;
    s.stream = ff_->new_stream(format_, nullptr);
    s.codec = ff_->alloc_context3(codec);
    if (s.stream == nullptr || s.codec == nullptr) {
        if (s.codec != nullptr) ff_->free_context(&s.codec);
        refuse("no memory for the encoder");
    }
    s.codec->thread_count = 1;
    // Such containers keep the codec's setup data once in the file's header, so the encoder must
    // hand it over apart from the packets.
    if ((format_->oformat->flags & AVFMT_GLOBALHEADER) != 0) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    set(*s.codec);
    const int opened = ff_->open2(s.codec, codec, &options);
    if (opened < 0) {
        ff_->free_context(&s.codec);
        refuse(std::string("cannot open the encoder ") + encoder + ": " + ff_->error_text(opened));
    }
    const int copied = ff_->parameters_from_context(s.stream->codecpar, s.codec);
    if (copied < 0) {
        ff_->free_context(&s.codec);
        refuse(ff_->error_text(copied));
    }
    // Only a proposal: writing the header may replace it, which is why encode() converts every
    // packet's times.
    s.stream->time_base = s.codec->time_base;
    return s;
}

VideoFile::VideoFile(std::unique_ptr<const FfmpegLibrary> ff, const std::string& path, VideoFormat format,
                     VideoSize size)
    : ff_(std::move(ff)), path_(path), file_(path, "the video"), size_(size) {
    // FFmpeg writes the file by its name; the descriptor only reserved the name.
    file_.close();
    const bool mp4 = format == VideoFormat::mp4;
    // Whole-number division: a video 2.5 times as wide as the screen gives 2 and leaves the rest
    // to the scaler; one narrower than the screen gives 1.
    scale_ = std::max(1, size.width / screen_width_px);
    try {
        // The format is named outright because the temporary name ends in ".tmp", which tells
        // FFmpeg nothing.
        if (ff_->alloc_output_context2(&format_, nullptr, mp4 ? "mp4" : "webm", file_.name().c_str()) < 0 ||
            format_ == nullptr)
            refuse("no memory for the file's format");

        AVDictionary* options = nullptr;
        if (mp4) {
            ff_->dict_set(&options, "preset", x264_preset, 0);
            ff_->dict_set(&options, "qp", x264_quantiser, 0);
            ff_->dict_set(&options, "x264-params", x264_parameters, 0);
        } else {
            ff_->dict_set(&options, "deadline", "realtime", 0);
            ff_->dict_set(&options, "cpu-used", "8", 0);
            ff_->dict_set(&options, "lag-in-frames", "0", 0);
            ff_->dict_set(&options, "row-mt", "1", 0);
            ff_->dict_set(&options, "crf", vp9_quality, 0);
        }
        video_ = open_stream(mp4 ? h264_encoder : vp9_encoder, options, [&](AVCodecContext& c) {
            c.width = size.width;
            c.height = size.height;
            c.pix_fmt = AV_PIX_FMT_YUV420P;
            // One tick per frame, so that a frame's time is simply its number.
            c.time_base = {1, video_rate_hz};
            c.framerate = {video_rate_hz, 1};
            c.gop_size = key_frame_every;
            c.sample_aspect_ratio = {1, 1};
            c.bit_rate = 0;  // constant quality
            // BT.709's colours in its limited range, and tagged so (players take HD video that
            // is not tagged to be BT.709, and smaller video BT.601).
            c.color_primaries = AVCOL_PRI_BT709;
            c.color_trc = AVCOL_TRC_BT709;
            c.colorspace = AVCOL_SPC_BT709;
            c.color_range = AVCOL_RANGE_MPEG;
        });
        video_.stream->avg_frame_rate = {video_rate_hz, 1};
        video_.stream->sample_aspect_ratio = {1, 1};

        audio_ = open_stream(mp4 ? aac_encoder : opus_encoder, options, [&](AVCodecContext& c) {
            c.sample_rate = static_cast<int>(audio_rate_hz);
            ff_->channel_layout_default(&c.ch_layout, 1);
            // One tick per sample, so that times are counts of samples sent.
            c.time_base = {1, static_cast<int>(audio_rate_hz)};
            c.bit_rate = mp4 ? aac_bit_rate : opus_bit_rate;
            // 16-bit samples where the encoder takes them (Opus), else floating point (AAC).
            c.sample_fmt = AV_SAMPLE_FMT_FLTP;
            // The list ends with AV_SAMPLE_FMT_NONE; an encoder without a list keeps floating
            // point.
            for (const AVSampleFormat* f = c.codec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; ++f)
                if (*f == AV_SAMPLE_FMT_S16) c.sample_fmt = AV_SAMPLE_FMT_S16;
        });

        const int opened = ff_->io_open(&format_->pb, file_.name().c_str(), AVIO_FLAG_WRITE);
        if (opened < 0) refuse(ff_->error_text(opened));
        // From here the output must be closed before format_ is freed; release() and close() go by
        // this flag.
        opened_ = true;
        if (mp4) ff_->dict_set(&options, "movflags", "+faststart", 0);
        const int written = ff_->write_header(format_, &options);
        ff_->dict_free(&options);
        if (written < 0) refuse(ff_->error_text(written));
        header_written_ = true;

        // The screen scaled up by a whole number with the nearest pixel (here), then smoothly
        // to the final size, into BT.709's limited range (FFmpeg's scaler).
        const int from_width = screen_width_px * scale_, from_height = screen_height_px * scale_;
        scaler_ = ff_->sws_get_context(from_width, from_height, AV_PIX_FMT_PAL8, size.width, size.height,
                                       AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (scaler_ == nullptr)
            refuse("cannot scale the screen to " + std::to_string(size.width) + "x" + std::to_string(size.height));
        const int* bt709 = ff_->sws_get_coefficients(SWS_CS_ITU709);
        // The source is full range (1) and the result limited (0). Brightness is 0, and contrast
        // and saturation are 1.0 in 16.16 fixed point, so they change nothing.
        ff_->sws_set_colorspace_details(scaler_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        // Room for one screen row after scaling: scale_ rows of from_width pixels.
        nearest_.resize(static_cast<std::size_t>(from_width) * static_cast<std::size_t>(scale_));
        for (std::size_t i = 0; i < vga_colours.size(); ++i)
            palette_[i] = 0xFF000000u | std::uint32_t{vga_colours[i].red} << 16 |
                          std::uint32_t{vga_colours[i].green} << 8 | vga_colours[i].blue;

        picture_ = ff_->frame_alloc();
        sound_ = ff_->frame_alloc();
        packet_ = ff_->packet_alloc();
        if (picture_ == nullptr || sound_ == nullptr || packet_ == nullptr) refuse("no memory for the frames");
        picture_->format = AV_PIX_FMT_YUV420P;
        picture_->width = size.width;
        picture_->height = size.height;
        // The buffer's size follows from the format, width and height, so these are set first.
        if (ff_->frame_get_buffer(picture_, 0) < 0) refuse("no memory for the frames");
    } catch (...) {
        // A constructor that throws gets no destructor call, so what was made so far is freed
        // here. file_ is a finished member, and its own destructor removes the temporary file.
        release();
        throw;
    }
}

VideoFile::~VideoFile() { release(); }

// Works on a half-built object and after close(), as each pointer is tested first. The output is
// closed before format_, which holds its handle, is freed.
void VideoFile::release() {
    if (packet_ != nullptr) ff_->packet_free(&packet_);
    if (sound_ != nullptr) ff_->frame_free(&sound_);
    if (picture_ != nullptr) ff_->frame_free(&picture_);
    if (scaler_ != nullptr) ff_->sws_free_context(scaler_);
    scaler_ = nullptr;
    if (video_.codec != nullptr) ff_->free_context(&video_.codec);
    if (audio_.codec != nullptr) ff_->free_context(&audio_.codec);
    if (format_ != nullptr) {
        if (opened_) ff_->io_closep(&format_->pb);
        opened_ = false;
        ff_->free_format_context(format_);
        format_ = nullptr;
    }
}

void VideoFile::failed(int code) {
    // Later errors usually follow from the first, so only that one is kept.
    if (failure_.empty()) failure_ = ff_->error_text(code);
}

// Sends one frame and writes every packet the encoder has ready, which may be none or several.
// EAGAIN means it wants more input. A null frame drains it, and the loop then ends at AVERROR_EOF.
void VideoFile::encode(Stream& s, AVFrame* frame) {
    if (!failure_.empty()) return;
    int code = ff_->send_frame(s.codec, frame);
    if (code < 0) return failed(code);
    for (;;) {
        code = ff_->receive_packet(s.codec, packet_);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return;
        if (code < 0) return failed(code);
        // From the encoder's ticks to the stream's: time 48000 in 1/48000 s becomes 1000 where the
        // container counts milliseconds.
        ff_->packet_rescale_ts(packet_, s.codec->time_base, s.stream->time_base);
        packet_->stream_index = s.stream->index;
        // Holds packets back as needed so that picture and sound lie in the file in order of time.
        code = ff_->interleaved_write_frame(format_, packet_);
        if (code < 0) return failed(code);
    }
}

// Takes one palette index per screen pixel. Empty colours mean an unchanged screen: the picture is
// encoded again under the next frame number, without scaling.
void VideoFile::frame(std::span<const std::uint8_t> colours) {
    if (!failure_.empty()) return;
    if (!colours.empty()) {
        if (colours.size() != static_cast<std::size_t>(screen_width_px * screen_height_px))
            throw std::logic_error("a frame that is not the screen's");
        // The encoder may still hold the last picture's buffer; this gives a private copy if so,
        // as writing into a shared one would alter a frame already sent.
        const int writable = ff_->frame_make_writable(picture_);
        if (writable < 0) return failed(writable);
        // Each row of the screen scaled up with the nearest pixel, handed to the scaler as
        // the next slice of the scaled-up picture (which is never held whole).
        const std::size_t width = static_cast<std::size_t>(screen_width_px * scale_);
        const auto k = static_cast<std::size_t>(scale_);
        const std::uint8_t* planes[2] = {nearest_.data(), reinterpret_cast<const std::uint8_t*>(palette_.data())};
        const int strides[2] = {static_cast<int>(width), 0};
        for (std::size_t y = 0; y < static_cast<std::size_t>(screen_height_px); ++y) {
            const std::uint8_t* in = &colours[y * static_cast<std::size_t>(screen_width_px)];
            // With k = 2 the pixels 5, 7 become 5, 5, 7, 7, and the finished row is then copied
            // once below itself.
            for (std::size_t x = 0; x < static_cast<std::size_t>(screen_width_px); ++x)
                std::fill_n(&nearest_[x * k], k, in[x]);
            for (std::size_t copy = 1; copy < k; ++copy) std::copy_n(nearest_.data(), width, &nearest_[copy * width]);
            // Slices must follow one another from the top: with k = 2, screen row 3 supplies rows
            // 6 and 7.
            ff_->sws_scale_frame(scaler_, planes, strides, static_cast<int>(y * k), scale_, picture_->data,
                                 picture_->linesize);
        }
    }
    picture_->pts = frames_++;
    encode(video_, picture_);
}

// Cuts held_ into frames of the size the encoder demands and keeps the remainder for the next
// call. With 1024 to a frame, 2500 held samples make two frames and leave 452, which go out only
// when at_end is true.
void VideoFile::encode_samples(bool at_end) {
    const AVCodecContext& c = *audio_.codec;
    // A frame_size of 0 means that the encoder takes any length, so 1024 is as good as another.
    const int whole = c.frame_size > 0 ? c.frame_size : 1024;
    // Made once, on the first call, at the full frame size; a shorter last frame fits in the same
    // buffer.
    if (sound_->data[0] == nullptr) {
        sound_->nb_samples = whole;
        sound_->format = c.sample_fmt;
        sound_->sample_rate = c.sample_rate;
        ff_->channel_layout_default(&sound_->ch_layout, 1);
        if (const int code = ff_->frame_get_buffer(sound_, 0); code < 0) return failed(code);
    }
    // The last frame may be short where the encoder allows it, else it is filled with silence.
    const bool short_last = (c.codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    std::size_t used = 0;
    while (failure_.empty()) {
        const std::size_t left = held_.size() - used;
        // Stops short of a full frame, except at the end while something is left.
        if (left < static_cast<std::size_t>(whole) && !(at_end && left > 0)) break;
        const std::size_t n = std::min(left, static_cast<std::size_t>(whole));
        if (const int code = ff_->frame_make_writable(sound_); code < 0) return failed(code);
        // A padded frame counts its silence too, so count may exceed n, the samples really taken.
        sound_->nb_samples = short_last ? static_cast<int>(n) : whole;
        const auto count = static_cast<std::size_t>(sound_->nb_samples);
        const std::int16_t* in = held_.data() + used;
        if (c.sample_fmt == AV_SAMPLE_FMT_S16) {
            auto* out = reinterpret_cast<std::int16_t*>(sound_->data[0]);
            std::copy_n(in, n, out);
            std::fill(out + n, out + count, std::int16_t{0});
        } else {
            auto* out = reinterpret_cast<float*>(sound_->data[0]);
            // Scales to -1.0 up to just under 1.0: 16384 becomes 0.5 and -32768 becomes -1.0.
            for (std::size_t i = 0; i < count; ++i) out[i] = i < n ? static_cast<float>(in[i]) / 32768.0f : 0.0f;
        }
        sound_->pts = samples_sent_;
        samples_sent_ += sound_->nb_samples;
        used += n;
        encode(audio_, sound_);
    }
    // Dropped in one go after the loop, rather than moving the rest down for each frame.
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(used));
}

void VideoFile::samples(std::span<const std::int16_t> samples) {
    if (!failure_.empty()) return;
    held_.insert(held_.end(), samples.begin(), samples.end());
    encode_samples(false);
}

// The order matters: leftover samples go in before the null frames, since a draining encoder takes
// no more input, and the trailer comes after the last packet. Returns false with the reason in
// why_not, also on a second call, which a null format_ reveals.
bool VideoFile::close(std::string& why_not) {
    if (format_ == nullptr) {
        why_not = "cannot write the video " + path_ + ": already closed";
        return false;
    }
    encode_samples(true);
    encode(video_, nullptr);
    encode(audio_, nullptr);
    // Skipped after a failure, as the file will not be kept.
    if (failure_.empty() && header_written_) {
        const int code = ff_->write_trailer(format_);
        if (code < 0) failed(code);
    }
    // Closed even after a failure. Closing writes out what is still buffered and can itself fail,
    // so it comes before the rename.
    if (opened_) {
        const int code = ff_->io_closep(&format_->pb);
        opened_ = false;
        if (code < 0) failed(code);
    }
    // After a failure the old file stays as it was, and file_'s destructor removes the temporary
    // one.
    if (failure_.empty()) {
        if (const int error = file_.put_in_place(); error != 0) failure_ = std::strerror(error);
    }
    ff_->free_format_context(format_);
    // Marks the video as closed; the encoders, frames and scaler wait for the destructor.
    format_ = nullptr;
    if (failure_.empty()) return true;
    why_not = "cannot write the video " + path_ + ": " + failure_;
    return false;
}

}  // namespace kavron
