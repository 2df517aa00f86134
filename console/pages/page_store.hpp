#pragma once
// The five stored screen pages, page n at byte 4096 * n: 0 file cabinet, 1 File Utility
// working screen, 2 file list, 3 mail slot, 4 documentation page. Each built once from its
// readable form (page_contents.cpp) at its first use; read-only from then on.

#include <cstdint>
#include <span>

#include "console/pages/page_image.hpp"

namespace kavron {

inline constexpr int page_count = 5;
inline constexpr int page_store_bytes = page_count * page_bytes;  // 20480

// The readable forms of the pages, page 0 first.
std::span<const PageSource, page_count> page_sources();

// The whole store.
std::span<const std::uint8_t, page_store_bytes> page_store();

// The 4096 bytes of page n; throws std::out_of_range outside 0-4.
std::span<const std::uint8_t, page_bytes> stored_page(int n);

}  // namespace kavron
