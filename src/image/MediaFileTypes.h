// Which files the media library takes: pictures, HDR pictures and movies, by
// the extension after the last dot of the name, as the file-type table's read
// lists give them (compared without regard to case). Plain functions without
// state; safe from any thread.
#pragma once

#include <string_view>

namespace Korvel {

[[nodiscard]] bool IsLibraryMediaName(std::string_view fileName);

}  // namespace Korvel
