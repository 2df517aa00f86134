#pragma once
// The parts of the PC that the program reaches outside the display: low memory (interrupt
// vectors and the BIOS data area), the program's data segment, and far calls into resident
// code. Everything is plain bytes and 16-bit words, little-endian, as on the PC.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>

namespace kavron {

// Linear address of segment:offset.
constexpr std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return (static_cast<std::uint32_t>(segment) << 4) + offset;
}

inline constexpr std::uint32_t equipment_word_address = linear(0x0040, 0x0010);

// 0000:0000 to 0000:04FF: the interrupt vectors and the BIOS data area.
class LowMemory {
public:
    static constexpr std::size_t size = 0x500;
    std::uint16_t read_word(std::uint32_t address) const;
    void write_word(std::uint32_t address, std::uint16_t value);

private:
    std::array<std::uint8_t, size> bytes_{};
};

// The program's data segment: the variables whose offsets go to the manager by reference.
class DataSegment {
public:
    static constexpr std::size_t size = 0x1000;
    std::uint16_t read_word(std::uint16_t offset) const;
    void write_word(std::uint16_t offset, std::uint16_t value);
    std::int16_t read_integer(std::uint16_t offset) const { return static_cast<std::int16_t>(read_word(offset)); }
    void write_integer(std::uint16_t offset, std::int16_t value) {
        write_word(offset, static_cast<std::uint16_t>(value));
    }
    std::uint8_t read_byte(std::uint16_t offset) const;
    void write_byte(std::uint16_t offset, std::uint8_t value);

private:
    std::array<std::uint8_t, size> bytes_{};
};

class Machine;

// Far calls by segment:offset. An entry gets the offsets of its by-reference arguments,
// first argument first.
class FarCallTable {
public:
    using Entry = std::function<void(Machine&, std::span<const std::uint16_t> argument_offsets)>;
    void install(std::uint16_t segment, std::uint16_t offset, Entry entry);
    void remove(std::uint16_t segment, std::uint16_t offset);
    bool has(std::uint16_t segment, std::uint16_t offset) const;
    // Calls the entry at segment:offset; returns false (and calls nothing) when none is there.
    bool call(Machine& machine, std::uint16_t segment, std::uint16_t offset,
              std::span<const std::uint16_t> argument_offsets);

private:
    std::map<std::uint32_t, Entry> entries_;
};

class Machine {
public:
    LowMemory low;
    DataSegment data;
    FarCallTable calls;
};

}  // namespace kavron

namespace kavron {

// The BIOS equipment word for an 80x25 text display: bits 4-5 are 10 for colour,
// 11 for monochrome; bit 0 says diskette drives are installed.
constexpr std::uint16_t equipment_word(bool monochrome) { return monochrome ? 0x0031 : 0x0021; }

}  // namespace kavron
