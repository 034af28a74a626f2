#include "image/qrx_colors.h"

namespace QRX {

const qrx_color QRX_COLOR_BLACK(0.0f, 0.0f, 0.0f, 1.0f);
const qrx_color QRX_COLOR_BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const qrx_color QRX_COLOR_CYAN(0.0f, 1.0f, 1.0f, 1.0f);
const qrx_color QRX_COLOR_GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const qrx_color QRX_COLOR_GREY50(0.5f, 0.5f, 0.5f, 1.0f);
const qrx_color QRX_COLOR_GREY80(0.8f, 0.8f, 0.8f, 1.0f);
const qrx_color QRX_COLOR_MAGENTA(1.0f, 0.0f, 1.0f, 1.0f);
const qrx_color QRX_COLOR_RED(1.0f, 0.0f, 0.0f, 1.0f);
const qrx_color QRX_COLOR_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const qrx_color QRX_COLOR_YELLOW(1.0f, 1.0f, 0.0f, 1.0f);

const qrx_RGBAf QRX_RGBAf_BLACK(0.0f, 0.0f, 0.0f, 1.0f);
const qrx_RGBAf QRX_RGBAf_BLUE(0.0f, 0.0f, 1.0f, 1.0f);
const qrx_RGBAf QRX_RGBAf_CYAN(0.0f, 1.0f, 1.0f, 1.0f);
const qrx_RGBAf QRX_RGBAf_GREEN(0.0f, 1.0f, 0.0f, 1.0f);
const qrx_RGBAf QRX_RGBAf_GREY50(0.5f, 0.5f, 0.5f, 1.0f);
const qrx_RGBAf QRX_RGBAf_MAGENTA(1.0f, 0.0f, 1.0f, 1.0f);
const qrx_RGBAf QRX_RGBAf_RED(1.0f, 0.0f, 0.0f, 1.0f);
const qrx_RGBAf QRX_RGBAf_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
const qrx_RGBAf QRX_RGBAf_YELLOW(1.0f, 1.0f, 0.0f, 1.0f);

const qrx_RGBAn8 QRX_RGBAn8_BLACK(0, 0, 0, 255);
const qrx_RGBAn8 QRX_RGBAn8_BLUE(0, 0, 255, 255);
const qrx_RGBAn8 QRX_RGBAn8_CYAN(0, 255, 255, 255);
const qrx_RGBAn8 QRX_RGBAn8_EMPTY(0, 0, 0, 0);
const qrx_RGBAn8 QRX_RGBAn8_GREEN(0, 255, 0, 255);
const qrx_RGBAn8 QRX_RGBAn8_GREY50(128, 128, 128, 255);
const qrx_RGBAn8 QRX_RGBAn8_MAGENTA(255, 0, 255, 255);
const qrx_RGBAn8 QRX_RGBAn8_RED(255, 0, 0, 255);
const qrx_RGBAn8 QRX_RGBAn8_WHITE(255, 255, 255, 255);
const qrx_RGBAn8 QRX_RGBAn8_YELLOW(255, 255, 0, 255);

}  // namespace QRX
