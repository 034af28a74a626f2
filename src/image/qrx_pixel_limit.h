// The largest picture, in pixels, that any decoder of the process allocates:
// our TGA, HDR and PSD readers, the FreeImage front end and the platform's
// readers all compare a header's width x height with it before allocating, so
// that a small hostile file (a run-length or deflate "bomb") cannot make a
// load take gigabytes. The default keeps a load of any 8- or 16-bit picture
// under 1 GiB; the environment variable VXR_MAX_PIXELS or a command's
// --max-pixels raises or lowers it. Safe to read and set from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace QRX {

/// The default limit, 50 million pixels: at most 16 bytes each in flight (a
/// 16-bit RGBA file as FreeImage holds it, its 8-bit copy and ours), 800 MB.
constexpr uint64_t kDefaultMaxPixels = 50'000'000;
/// The environment variable that sets the limit: "VXR_MAX_PIXELS".
constexpr const char kMaxPixelsVariable[] = "VXR_MAX_PIXELS";

/// The limit in force: the one set, else VXR_MAX_PIXELS when it holds a
/// positive whole number, else the default. The variable is read at each
/// call. Any thread.
[[nodiscard]] uint64_t max_pixels();
/// Sets the limit for the process; 0 goes back to the variable or the default.
/// Any thread.
void set_max_pixels(uint64_t limit);
/// Reads a positive whole number of pixels, written in 1 to 19 digits and
/// nothing else, into `limit`; false (and `limit` unchanged) otherwise.
[[nodiscard]] bool parse_max_pixels(std::string_view text, uint64_t& limit);

/// Whether a picture of width x height may be allocated: each side within
/// 32 bits and the product within the limit.
[[nodiscard]] bool pixels_allowed(uint64_t width, uint64_t height);

/// Why a picture of width x height was refused, naming both ways to raise the
/// limit: `picture of W x H pixels is over the limit of N pixels; raise it
/// with --max-pixels or VXR_MAX_PIXELS`.
[[nodiscard]] std::string pixel_limit_refusal(uint64_t width, uint64_t height);
/// The same without the size (`picture over the limit of N pixels; ...`), for
/// callers that know only the result code.
[[nodiscard]] std::string pixel_limit_refusal();

}  // namespace QRX
