// Which files the media library takes: pictures, HDR pictures and movies, by
// the extension after the last dot of the name, as the file-type table's read
// lists give them (compared without regard to case). Plain functions without
// state; safe from any thread.
#pragma once

#include <string_view>

namespace Korvel {

/// Whether the media library takes a file of this name: its extension (after
/// the last dot; none, or a name starting with its only dot, is refused) is,
/// in any case, a read extension of a picture or HDR type that a codec row
/// names, or of a movie type.
[[nodiscard]] bool IsLibraryMediaName(std::string_view fileName);

}  // namespace Korvel
