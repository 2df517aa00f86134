#include "console/files.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "console/failure.hpp"
#include "pc/drive.hpp"
#include "pc/trace.hpp"

namespace kavron {

namespace {

constexpr int highest_file_number = 15;

// "57, 61, ...": the disk codes of the failure table.
std::string disk_code_list() {
    std::string list;
    for (const FailureKind& kind : failure_kinds)
        if (kind.disk) list += (list.empty() ? "" : ", ") + std::to_string(kind.code);
    return list;
}

// Characters DOS allows in a file name besides letters and digits.
bool name_character(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

}  // namespace

DiskFaults parse_disk_faults(std::string_view text) {
    DiskFaults faults;
    bool more = !text.empty();
    while (more) {
        auto comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        more = comma != std::string_view::npos;
        text = more ? text.substr(comma + 1) : std::string_view{};
        auto colon = item.find(':');
        long attempt = 0;
        int code = 0;
        bool ok = colon != std::string_view::npos;
        if (ok) {
            auto a = std::from_chars(item.data(), item.data() + colon, attempt);
            auto c = std::from_chars(item.data() + colon + 1, item.data() + item.size(), code);
            ok = a.ec == std::errc{} && a.ptr == item.data() + colon && c.ec == std::errc{} &&
                 c.ptr == item.data() + item.size() && colon > 0 && colon + 1 < item.size();
        }
        if (!ok || attempt < 1) throw std::invalid_argument("'" + std::string(item) + "' is not N:CODE with N from 1");
        if (!is_disk_code(code))
            throw std::invalid_argument("code " + std::to_string(code) + " is not one of " + disk_code_list());
        if (!faults.emplace(attempt, code).second)
            throw std::invalid_argument("attempt " + std::to_string(attempt) + " is given twice");
    }
    if (faults.empty()) throw std::invalid_argument("no faults given");
    return faults;
}

std::optional<std::string> drive_a_file_name(std::string_view name) {
    if (name.size() < 3 || (name[0] != 'A' && name[0] != 'a') || name[1] != ':') return {};
    std::string_view file = name.substr(2);
    auto dot = file.find('.');
    std::string_view base = file.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : file.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return {};
    if (dot != std::string_view::npos && extension.empty()) return {};
    for (char c : base)
        if (!name_character(c)) return {};
    for (char c : extension)
        if (!name_character(c)) return {};
    std::string host(file);
    std::transform(host.begin(), host.end(), host.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return host;
}

std::size_t FileBuffer::append(std::string_view bytes) {
    std::size_t n = std::min(bytes.size(), record_bytes - used_);
    std::copy_n(bytes.begin(), n, record_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ += n;
    return n;
}

void FileBuffer::next_record() {
    record_.fill(0);
    used_ = 0;
    ++records_written_;
}

void FileBuffer::mark_end() {
    if (end_marked_) return;
    // A full record has already gone to the disk: the mark starts the next one.
    append("\x1a");
    end_marked_ = true;
}

Files::Files(Drive* drive, Trace& trace, DiskFaults faults)
    : drive_(drive), trace_(trace), faults_(std::move(faults)) {}

int Files::begin_attempt() {
    ++attempts_;
    auto it = faults_.find(attempts_);
    return it == faults_.end() ? 0 : it->second;
}

void Files::end_attempt(std::string_view op, int code) {
    trace_.write("disk", {{"op", std::string(op)}, {"attempt", attempts_}, {"code", code}});
    if (code != disk_ok) throw Failure{code};
}

void Files::open_for_output(std::string_view name, int number) {
    if (number < 1 || number > highest_file_number) throw Failure{failure::bad_file_number};
    if (open_.contains(number)) throw Failure{failure::file_already_open};
    auto host_name = drive_a_file_name(name);
    if (!host_name) throw Failure{failure::bad_file_name};
    int code = begin_attempt();
    int handle = -1;
    if (code == disk_ok) code = drive_ != nullptr ? drive_->create(*host_name, handle) : failure::not_ready;
    if (code == disk_ok) open_.emplace(number, FileBuffer(handle));
    end_attempt("open", code);
}

void Files::write_record(FileBuffer& file) {
    int code = begin_attempt();
    if (code == disk_ok) code = drive_->write_at(file.handle(), file.offset(), file.record());
    end_attempt("write", code);
    file.next_record();
}

void Files::write_line(int number, std::string_view text) {
    auto it = open_.find(number);
    if (it == open_.end()) throw Failure{failure::bad_file_number};
    FileBuffer& file = it->second;
    if (file.full()) write_record(file);  // a record whose write failed before
    std::string line = std::string(text) + "\r\n";
    std::string_view rest = line;
    while (!rest.empty()) {
        rest.remove_prefix(file.append(rest));
        if (file.full()) write_record(file);
    }
}

void Files::close_file(int number) {
    auto it = open_.find(number);
    if (it == open_.end()) return;
    FileBuffer& file = it->second;
    if (file.full()) write_record(file);  // a record whose write failed before
    file.mark_end();
    int code = begin_attempt();
    if (code == disk_ok) code = drive_->write_at(file.handle(), file.offset(), file.record());
    if (code == failure::disk_full) {
        // A full disk closes the file all the same, without the record that did not fit.
        drive_->truncate(file.handle(), file.offset());
        drive_->close(file.handle());
        open_.erase(it);
    } else if (code == disk_ok) {
        code = drive_->close(file.handle());
        open_.erase(it);
    }
    end_attempt("close", code);
}

void Files::close_all() {
    for (auto& [number, file] : open_) {
        file.mark_end();
        drive_->write_at(file.handle(), file.offset(), file.record());
        drive_->close(file.handle());
        trace_.write("disk", {{"op", "close_at_end"}, {"file", number}});
    }
    open_.clear();
}

}  // namespace kavron
