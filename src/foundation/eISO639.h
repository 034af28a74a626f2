// Two-letter ISO 639 language code packed as (first letter x 256) + second
// letter, lower-case ASCII. English, "en", is 25966.
#pragma once

#include <cstdint>

namespace Korvel {

/// A two-letter ISO 639 language code packed as (first letter x 256) +
/// second letter, lower-case ASCII (see MakeISO639()).
enum eISO639 : int32_t {
    eISO639_None = 0,         ///< No language.
    eISO639_English = 25966,  ///< English, "en".
};

/// Packs the first two bytes of a text; a text shorter than two bytes packs its zeros.
constexpr eISO639 MakeISO639(char first, char second) {
    return static_cast<eISO639>(static_cast<unsigned char>(first) * 256 +
                                static_cast<unsigned char>(second));
}

}  // namespace Korvel
