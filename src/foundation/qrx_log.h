// Logging layer of the image foundation library: an abstract line sink with
// severity prefixes, and one global callback for free-form log lines.
#pragma once

namespace QRX {

/// An abstract line sink with severity prefixes: subclasses supply output().
class qrx_log {
public:
    /// Severities, each with the prefix log() writes.
    enum type : int {
        warning = 0,  ///< "WARNING: "
        error = 1,    ///< "ERROR: "
        debug = 2,    ///< "DEBUG: "
        message = 3,  ///< "MESSAGE: "
        plain = 4     ///< No prefix.
    };

    virtual ~qrx_log() = default;
    /// Receives one finished line, borrowed for the call.
    virtual void output(const char* line) const = 0;
    /// Formats printf-style (cut at 2047 bytes; a null format gives an empty
    /// text), prefixes the severity's prefix and, when `context` is not null,
    /// "'context' : ", then hands the line to output().
    void log(const type& severity, const char* context, const char* fmt, ...) const
        __attribute__((format(printf, 4, 5)));
};

/// The global callback for free-form log lines.
class qrx_loggin {
public:
    /// Receives one formatted line.
    using function = void (*)(const char*);
    /// The callback, null (no logging) unless set; a plain process-wide value,
    /// to be set at start-up.
    static function _fun;
    /// Formats printf-style (cut at 2047 bytes) and calls `_fun` when it is
    /// set; a null format sends nothing.
    static void add_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace QRX
