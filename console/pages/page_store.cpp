#include "console/pages/page_store.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace kavron {

namespace {

using Store = std::array<std::uint8_t, page_store_bytes>;

// The store, each page converted into its place the first time it is asked for: a show
// copies one or two of the five.
Store& store_bytes() {
    static Store bytes{};
    return bytes;
}

template <int n>
void build_once() {
    static const bool built = [] {  // thread-safe, once
        const PageImage image = build_page_image(page_sources()[n]);
        std::copy(image.begin(), image.end(), store_bytes().begin() + std::ptrdiff_t{n} * page_bytes);
        return true;
    }();
    (void)built;
}

std::span<const std::uint8_t, page_bytes> built_page(int n) {
    static constexpr std::array<void (*)(), page_count> build = {build_once<0>, build_once<1>, build_once<2>,
                                                                 build_once<3>, build_once<4>};
    build[static_cast<std::size_t>(n)]();
    return std::span<const std::uint8_t, page_store_bytes>(store_bytes())
        .subspan(static_cast<std::size_t>(n) * page_bytes)
        .first<page_bytes>();
}

}  // namespace

std::span<const std::uint8_t, page_store_bytes> page_store() {
    for (int n = 0; n < page_count; ++n) built_page(n);
    return store_bytes();
}

std::span<const std::uint8_t, page_bytes> stored_page(int n) {
    if (n < 0 || n >= page_count) throw std::out_of_range("screen page " + std::to_string(n));
    return built_page(n);
}

}  // namespace kavron
