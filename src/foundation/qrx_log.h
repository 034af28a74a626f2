// Logging layer of the image foundation library: an abstract line sink with
// severity prefixes, and one global callback for free-form log lines.
#pragma once

namespace QRX {

class qrx_log {
public:
    enum type : int { warning = 0, error = 1, debug = 2, message = 3, plain = 4 };

    virtual ~qrx_log() = default;
    // Receives one finished line.
    virtual void output(const char* line) const = 0;
    // Formats into 2048 bytes, prefixes by severity and "'context' : ", then outputs.
    void log(const type& severity, const char* context, const char* fmt, ...) const
        __attribute__((format(printf, 4, 5)));
};

class qrx_loggin {
public:
    using function = void (*)(const char*);
    static function _fun;
    // Formats into 2048 bytes and calls _fun when it is set.
    static void add_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace QRX
