// The interfaces of a statement's result: an ordered list of rows, each row a
// set of named columns read back as text, numbers or bytes. The result owns
// its rows; the pointers it hands out live as long as the result. Not
// locked: a result is filled and read by one thread.
#pragma once

#include <string>

namespace Korvel {

/// One row of a result: columns by name, as texts or blobs.
class XISQLResultRow {
public:
    /// Stores (or replaces) a text column.
    virtual void AddColumn(const std::string& name, const std::string& value) = 0;
    /// Stores a copy of `size` bytes as a blob column.
    virtual void AddColumn(const std::string& name, const void* data, int size) = 0;
    /// The stored text, or `defaultValue` when there is no such text column.
    virtual const std::string& GetString(const std::string& name,
                                         const std::string& defaultValue) const = 0;
    /// The text column read as an integer (clamped to the int range), or
    /// `defaultValue` without such a column.
    virtual int GetInt(const std::string& name, int defaultValue) const = 0;
    /// The text column read as a real, or `defaultValue` without such a column.
    virtual double GetReal(const std::string& name, double defaultValue) const = 0;
    /// The stored bytes, or null when there is no such blob column.
    virtual const void* GetBlob(const std::string& name) const = 0;
    /// Destroys the row.
    virtual ~XISQLResultRow() = default;
};

/// The rows a statement answered, in order; the result owns them.
class XISQLResult {
public:
    /// Appends a new empty row and returns it.
    virtual XISQLResultRow* AddRow() = 0;
    /// The number of rows.
    virtual unsigned GetRowCount() const = 0;
    /// The row at `index`, or null when `index` is not below the count.
    virtual const XISQLResultRow* GetRow(unsigned index) const = 0;
    /// Destroys the result and its rows.
    virtual ~XISQLResult() = default;
};

}  // namespace Korvel
