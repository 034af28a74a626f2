#include "foundation/qrx_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace QRX {

qrx_loggin::function qrx_loggin::_fun = nullptr;

void qrx_log::log(const type& severity, const char* context, const char* fmt, ...) const {
    char text[2048] = "";
    if (fmt) {
        va_list args;
        va_start(args, fmt);
        vsnprintf(text, sizeof text, fmt, args);
        va_end(args);
    }
    static const char* const prefixes[] = {"WARNING: ", "ERROR: ", "DEBUG: ", "MESSAGE: ", ""};
    std::string line = (severity >= 0 && severity <= 4) ? prefixes[severity] : "";
    if (context) line += std::string("'") + context + "' : ";
    line += text;
    output(line.c_str());
}

void qrx_loggin::add_log(const char* fmt, ...) {
    if (!_fun || !fmt) return;
    char text[2048];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    _fun(text);
}

}  // namespace QRX
