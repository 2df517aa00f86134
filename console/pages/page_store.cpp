#include "console/pages/page_store.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace kavron {

namespace {

using Store = std::array<std::uint8_t, page_store_bytes>;

// Converts every page into its place in the store.
Store build_store() {
    Store store{};
    auto sources = page_sources();
    for (std::size_t n = 0; n < sources.size(); ++n) {
        PageImage image = build_page_image(sources[n]);
        std::copy(image.begin(), image.end(), store.begin() + static_cast<std::ptrdiff_t>(n * page_bytes));
    }
    return store;
}

}  // namespace

std::span<const std::uint8_t, page_store_bytes> page_store() {
    static const Store store = build_store();  // thread-safe, once
    return store;
}

std::span<const std::uint8_t, page_bytes> stored_page(int n) {
    if (n < 0 || n >= page_count) throw std::out_of_range("screen page " + std::to_string(n));
    return page_store().subspan(static_cast<std::size_t>(n) * page_bytes).first<page_bytes>();
}

}  // namespace kavron
