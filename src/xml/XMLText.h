// String helpers shared by the nodes of the XML document model (internal).
#pragma once

#include <cstdarg>
#include <exception>

namespace KorvelXML::detail {

/// A heap copy (free with free()); a null text raises a null-pointer failure.
char* CopyText(const char* text);
/// As CopyText, but a null text gives null.
char* CopyOptionalText(const char* text);
/// Replaces `*target` by a copy of `text` (required or optional).
void ReplaceText(char** target, const char* text, bool required);

/// sscanf of `value` with `format` into `out`; "nan", "-inf", "+inf" and
/// "inf" read as "1.0". Raises "exception" unless exactly one field converts.
void ScanText(const char* value, const char* format, void* out);
/// vsnprintf into 2048 bytes; raises "exception" when the text does not fit.
/// `buffer` must hold 2048 bytes.
void FormatText(char* buffer, const char* format, va_list args)
    __attribute__((format(printf, 2, 0)));

/// Reports the exception being handled as "<where>: Exception in destructor (<text>)".
void ReportDestructorException(const char* where, std::exception_ptr error);

}  // namespace KorvelXML::detail
