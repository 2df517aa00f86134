#pragma once
// A drive in front of another: every call goes to the inner drive and its code comes back.
// A use overrides the calls it notes or changes, and calls these for the inner drive's part.

#include <cstdint>
#include <span>
#include <string>

#include "pc/drive.hpp"

namespace kavron {

class ForwardingDrive : public Drive {
public:
    // inner outlives this drive.
    explicit ForwardingDrive(Drive& inner) : inner_(inner) {}

    int create(const std::string& name, int& handle) override { return inner_.create(name, handle); }
    int write_at(int handle, std::int64_t offset, std::span<const std::uint8_t> bytes) override {
        return inner_.write_at(handle, offset, bytes);
    }
    int truncate(int handle, std::int64_t size) override { return inner_.truncate(handle, size); }
    int close(int handle) override { return inner_.close(handle); }

private:
    Drive& inner_;
};

}  // namespace kavron
