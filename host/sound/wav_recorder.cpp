#include "host/sound/wav_recorder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kavron {

namespace {

constexpr std::int64_t header_bytes = 44;
// The RIFF sizes are 32-bit: the data must stay below 4 GiB with the header.
constexpr std::int64_t max_samples = (0xFFFFFFFFLL - header_bytes) / 2;
constexpr std::int64_t chunk_samples = 4096;

// Writes all bytes at offset (or at the end, offset < 0); the errno of a failure, or 0.
int write_all(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset = -1) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = offset < 0 ? ::write(fd, bytes + done, size - done)
                                     : ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

void put_u16(std::array<std::uint8_t, header_bytes>& bytes, std::size_t at, std::uint32_t v) {
    bytes[at] = static_cast<std::uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void put_u32(std::array<std::uint8_t, header_bytes>& bytes, std::size_t at, std::uint32_t v) {
    put_u16(bytes, at, v & 0xFFFF);
    put_u16(bytes, at + 2, v >> 16);
}

void put_tag(std::array<std::uint8_t, header_bytes>& bytes, std::size_t at, const char* tag) {
    std::memcpy(bytes.data() + at, tag, 4);
}

}  // namespace

WavRecorder::WavRecorder(const std::string& path, double peak) : path_(path), track_(peak), buffer_(chunk_samples) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) throw std::runtime_error("cannot write the WAV file " + path + ": " + std::strerror(errno));
    // A pipe cannot have its header brought up to date: it gets the sizes of a stream.
    seekable_ = ::lseek(fd_, 0, SEEK_CUR) >= 0;
    write_header();
    // The samples follow the header (written in place, leaving the offset where it was).
    if (seekable_ && error_ == 0 && ::lseek(fd_, header_bytes, SEEK_SET) < 0) failed(errno);
    if (error_ != 0) {
        ::close(fd_);
        throw std::runtime_error("cannot write the WAV file " + path + ": " + std::strerror(error_));
    }
}

WavRecorder::~WavRecorder() {
    if (fd_ >= 0) ::close(fd_);
}

void WavRecorder::failed(int error) {
    if (error_ == 0) error_ = error;
}

void WavRecorder::write_header() {
    if (error_ != 0 || (!seekable_ && streamed_)) return;
    streamed_ = !seekable_;
    std::array<std::uint8_t, header_bytes> h{};
    const auto data_bytes = seekable_ ? static_cast<std::uint32_t>(written_ * 2) : 0xFFFFFFFFu - 36;
    put_tag(h, 0, "RIFF");
    put_u32(h, 4, static_cast<std::uint32_t>(36 + data_bytes));
    put_tag(h, 8, "WAVE");
    put_tag(h, 12, "fmt ");
    put_u32(h, 16, 16);  // format chunk size
    put_u16(h, 20, 1);   // PCM
    put_u16(h, 22, 1);   // mono
    put_u32(h, 24, static_cast<std::uint32_t>(audio_rate_hz));
    put_u32(h, 28, static_cast<std::uint32_t>(audio_rate_hz * 2));  // bytes a second
    put_u16(h, 32, 2);                                              // bytes a sample
    put_u16(h, 34, 16);                                             // bits a sample
    put_tag(h, 36, "data");
    put_u32(h, 40, data_bytes);
    if (int error = write_all(fd_, h.data(), h.size(), seekable_ ? 0 : -1); error != 0) failed(error);
}

void WavRecorder::write_samples(const std::int16_t* samples, std::int64_t count) {
    count = std::min(count, max_samples - written_);
    if (count <= 0) {
        full_ = true;
        return;
    }
    std::array<std::uint8_t, chunk_samples * 2> bytes;
    for (std::int64_t done = 0; done < count && error_ == 0;) {
        std::int64_t n = std::min(count - done, chunk_samples);
        for (std::int64_t i = 0; i < n; ++i) {
            auto v = static_cast<std::uint16_t>(samples[done + i]);
            bytes[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(v & 0xFF);
            bytes[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>(v >> 8);
        }
        if (error_ != 0) return;
        // A write cut short (a full disk) is taken back: the file holds whole samples only.
        if (int error = write_all(fd_, bytes.data(), static_cast<std::size_t>(2 * n)); error != 0) {
            failed(error);
            [[maybe_unused]] int ignored = ::ftruncate(fd_, static_cast<off_t>(header_bytes + 2 * written_));
            return;
        }
        done += n;
        written_ += n;
        write_header();  // the header counts what is in the file, chunk by chunk
    }
}

void WavRecorder::write_until(std::int64_t until) {
    while (written_ < until && !full_ && error_ == 0) {
        const std::int64_t n = track_.render(until, buffer_.data(), chunk_samples);
        const std::int64_t before = written_;
        write_samples(buffer_.data(), n);
        if (written_ == before) break;  // full, or failed
    }
}

void WavRecorder::record(const SoundEntry& entry, std::int64_t now_us) {
    // Everything before the arrival is settled: write it out.
    write_until(std::min(sample_at_us(now_us), track_.end()));
    track_.record(entry, now_us);
}

void WavRecorder::stop(std::int64_t now_us) {
    // The file ends where the sound was cut, unless later entries come.
    write_until(std::min(sample_at_us(now_us), track_.end()));
    track_.stop(now_us);
}

bool WavRecorder::close(std::string& why_not) {
    if (fd_ < 0) return true;
    write_until(track_.end());
    write_header();
    if (::close(fd_) != 0 && errno != EINTR) failed(errno);
    fd_ = -1;
    if (error_ != 0)
        why_not = "cannot write the WAV file " + path_ + ": " + std::strerror(error_);
    else if (full_)
        why_not = "the WAV file " + path_ + " reached its 4 GiB limit; the rest of the sound is left out";
    return error_ == 0;
}

}  // namespace kavron
