#include "image/qrx_pixel_limit.h"

#include <atomic>
#include <cstdlib>

namespace QRX {

namespace {

// 0 while nobody has set a limit.
std::atomic<uint64_t> gSetLimit{0};

std::string Raise() {
    return "; raise it with --max-pixels or " + std::string(kMaxPixelsVariable);
}

}  // namespace

bool parse_max_pixels(std::string_view text, uint64_t& limit) {
    if (text.empty() || text.size() > 19) return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value == 0) return false;
    limit = value;
    return true;
}

uint64_t max_pixels() {
    if (const uint64_t set = gSetLimit.load(std::memory_order_relaxed)) return set;
    uint64_t fromEnvironment = 0;
    const char* text = std::getenv(kMaxPixelsVariable);
    if (text && parse_max_pixels(text, fromEnvironment)) return fromEnvironment;
    return kDefaultMaxPixels;
}

void set_max_pixels(uint64_t limit) {
    gSetLimit.store(limit, std::memory_order_relaxed);
}

bool pixels_allowed(uint64_t width, uint64_t height) {
    // Both sizes fit 32 bits in every header we read, so the product cannot wrap.
    if (width > UINT32_MAX || height > UINT32_MAX) return false;
    return width * height <= max_pixels();
}

std::string pixel_limit_refusal(uint64_t width, uint64_t height) {
    return "picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is over the limit of " + std::to_string(max_pixels()) + " pixels" + Raise();
}

std::string pixel_limit_refusal() {
    return "picture over the limit of " + std::to_string(max_pixels()) + " pixels" + Raise();
}

}  // namespace QRX
