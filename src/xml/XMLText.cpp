#include "xml/XMLText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "foundation/KvThrow.h"
#include "foundation/XCReporter.h"

namespace KorvelXML::detail {

using Korvel::KvThrow;

char* CopyText(const char* text) {
    if (text == nullptr) KvThrow::SignalNULL(nullptr);
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy == nullptr) KvThrow::SignalNULL(nullptr);
    memcpy(copy, text, length + 1);
    return copy;
}

char* CopyOptionalText(const char* text) {
    return text == nullptr ? nullptr : CopyText(text);
}

void ReplaceText(char** target, const char* text, bool required) {
    char* copy = required ? CopyText(text) : CopyOptionalText(text);
    free(*target);
    *target = copy;
}

void ScanText(const char* value, const char* format, void* out) {
    if (out == nullptr || format == nullptr || value == nullptr) KvThrow::Signal("exception");
    if (strcmp(value, "nan") == 0 || strcmp(value, "-inf") == 0 || strcmp(value, "+inf") == 0 ||
        strcmp(value, "inf") == 0) {
        value = "1.0";
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (sscanf(value, format, out) != 1) KvThrow::Signal("exception");
#pragma GCC diagnostic pop
}

void FormatText(char* buffer, const char* format, va_list args) {
    if (format == nullptr) KvThrow::Signal("exception");
    int length = vsnprintf(buffer, 2048, format, args);
    if (length < 0 || length >= 2048) KvThrow::Signal("exception");
}

void ReportDestructorException(const char* where, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        try {
            Korvel::XCReporter::Message(Korvel::XIReporter::kError,
                                        "%s: Exception in destructor (%s)", where, e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            Korvel::XCReporter::Message(Korvel::XIReporter::kError,
                                        "%s: Exception in destructor (%s)", where,
                                        "unknown exception");
        } catch (...) {
            // Reporting never raises; nothing more can be done here.
        }
    }
}

}  // namespace KorvelXML::detail
