#include "pc/machine.hpp"

#include <stdexcept>

namespace kavron {

std::uint16_t LowMemory::read_word(std::uint32_t address) const {
    if (address + 1 >= size) throw std::out_of_range("low memory address");
    return static_cast<std::uint16_t>(bytes_[address] | (bytes_[address + 1] << 8));
}

void LowMemory::write_word(std::uint32_t address, std::uint16_t value) {
    if (address + 1 >= size) throw std::out_of_range("low memory address");
    bytes_[address] = static_cast<std::uint8_t>(value & 0xFF);
    bytes_[address + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t DataSegment::read_word(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(read_byte(offset) | (read_byte(static_cast<std::uint16_t>(offset + 1)) << 8));
}

void DataSegment::write_word(std::uint16_t offset, std::uint16_t value) {
    write_byte(offset, static_cast<std::uint8_t>(value & 0xFF));
    write_byte(static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t DataSegment::read_byte(std::uint16_t offset) const {
    if (offset >= size) throw std::out_of_range("data segment offset");
    return bytes_[offset];
}

void DataSegment::write_byte(std::uint16_t offset, std::uint8_t value) {
    if (offset >= size) throw std::out_of_range("data segment offset");
    bytes_[offset] = value;
}

namespace {
std::uint32_t key_of(std::uint16_t segment, std::uint16_t offset) {
    return (static_cast<std::uint32_t>(segment) << 16) | offset;
}
}  // namespace

void FarCallTable::install(std::uint16_t segment, std::uint16_t offset, Entry entry) {
    entries_[key_of(segment, offset)] = std::move(entry);
}

void FarCallTable::remove(std::uint16_t segment, std::uint16_t offset) { entries_.erase(key_of(segment, offset)); }

bool FarCallTable::has(std::uint16_t segment, std::uint16_t offset) const {
    return entries_.contains(key_of(segment, offset));
}

bool FarCallTable::call(Machine& machine, std::uint16_t segment, std::uint16_t offset,
                        std::span<const std::uint16_t> argument_offsets) {
    auto it = entries_.find(key_of(segment, offset));
    if (it == entries_.end()) return false;
    // Copy: an entry may change the table while it runs.
    Entry entry = it->second;
    entry(machine, argument_offsets);
    return true;
}

}  // namespace kavron
