// Named colours, in red, green, blue, alpha order: QRX_COLOR_* as qrx_color,
// QRX_RGBAf_* as float RGBA and QRX_RGBAn8_* as bytes. Set during static
// initialisation and only read afterwards.
#pragma once

#include "image/qrx_pixel.h"

namespace QRX {

///@{
/// Opaque named colours as qrx_color; grey 50 and 80 are 0.5 and 0.8.
extern const qrx_color QRX_COLOR_BLACK;
extern const qrx_color QRX_COLOR_BLUE;
extern const qrx_color QRX_COLOR_CYAN;
extern const qrx_color QRX_COLOR_GREEN;
extern const qrx_color QRX_COLOR_GREY50;
extern const qrx_color QRX_COLOR_GREY80;
extern const qrx_color QRX_COLOR_MAGENTA;
extern const qrx_color QRX_COLOR_RED;
extern const qrx_color QRX_COLOR_WHITE;
extern const qrx_color QRX_COLOR_YELLOW;
///@}

///@{
/// Opaque named colours as float RGBA.
extern const qrx_RGBAf QRX_RGBAf_BLACK;
extern const qrx_RGBAf QRX_RGBAf_BLUE;
extern const qrx_RGBAf QRX_RGBAf_CYAN;
extern const qrx_RGBAf QRX_RGBAf_GREEN;
extern const qrx_RGBAf QRX_RGBAf_GREY50;
extern const qrx_RGBAf QRX_RGBAf_MAGENTA;
extern const qrx_RGBAf QRX_RGBAf_RED;
extern const qrx_RGBAf QRX_RGBAf_WHITE;
extern const qrx_RGBAf QRX_RGBAf_YELLOW;
///@}

///@{
/// Named colours as bytes: opaque, grey 50 being 128, except
/// `QRX_RGBAn8_EMPTY`, which is all zero (transparent black).
extern const qrx_RGBAn8 QRX_RGBAn8_BLACK;
extern const qrx_RGBAn8 QRX_RGBAn8_BLUE;
extern const qrx_RGBAn8 QRX_RGBAn8_CYAN;
extern const qrx_RGBAn8 QRX_RGBAn8_EMPTY;
extern const qrx_RGBAn8 QRX_RGBAn8_GREEN;
extern const qrx_RGBAn8 QRX_RGBAn8_GREY50;
extern const qrx_RGBAn8 QRX_RGBAn8_MAGENTA;
extern const qrx_RGBAn8 QRX_RGBAn8_RED;
extern const qrx_RGBAn8 QRX_RGBAn8_WHITE;
extern const qrx_RGBAn8 QRX_RGBAn8_YELLOW;
///@}

}  // namespace QRX
