// Terminal input bytes into the key decoder. Bytes that arrive in one read or one by one at
// the same moment must give the same keys, the same pending state and the same keys once
// the escape delay has passed. The first byte picks the decoder: the built-in table alone,
// or with a terminal description's own sequences over it.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.hpp"

namespace {

using kavron::KeyDecoder;
using kavron::KeyEvent;
using kavron::KeySequence;

std::vector<KeySequence> terminal_keys() {
    return {
        {"\x1bOA", kavron::key_scan(kavron::scan::up)},
        {"\x1bOH", kavron::key_scan(kavron::scan::home)},
        {"\x1b[3~", kavron::key_scan(kavron::scan::del)},
        {"\x1b[Z", kavron::key_scan(15)},
        {"\x1bOM", kavron::key_char(13)},
        {"\x1b[11~", kavron::key_scan(kavron::function_key_scan(1))},
        {"\x1b[E", {}},
    };
}

KeyDecoder decoder(bool with_terminal_keys) { return with_terminal_keys ? KeyDecoder(terminal_keys()) : KeyDecoder(); }

void append(std::vector<KeyEvent>& to, std::vector<KeyEvent> from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool with_terminal_keys = (data[0] & 1) != 0;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr std::int64_t now_us = 1'000'000;
    constexpr std::int64_t later_us = now_us + kavron::escape_delay_us;

    KeyDecoder whole = decoder(with_terminal_keys);
    std::vector<KeyEvent> at_once = whole.feed(bytes, now_us);

    KeyDecoder single = decoder(with_terminal_keys);
    std::vector<KeyEvent> one_by_one;
    for (char c : bytes) append(one_by_one, single.feed(std::string_view(&c, 1), now_us));

    if (at_once != one_by_one) std::abort();
    if (whole.deadline_us() != single.deadline_us()) std::abort();
    if (whole.deadline_us() && *whole.deadline_us() != later_us) std::abort();
    if (whole.settle(later_us) != single.settle(later_us)) std::abort();
    if (whole.deadline_us() || single.deadline_us()) std::abort();  // nothing pending once settled
    for (const auto& event : at_once)
        if (event.kind == KeyEvent::Kind::key && (event.key.empty() || event.key.size() > 2)) std::abort();
    return 0;
}
