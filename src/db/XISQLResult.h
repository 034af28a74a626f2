// The interfaces of a statement's result: an ordered list of rows, each row a
// set of named columns read back as text, numbers or bytes. The result owns
// its rows; the pointers it hands out live as long as the result. Not
// locked: a result is filled and read by one thread.
#pragma once

#include <string>

namespace Korvel {

class XISQLResultRow {
public:
    // Stores (or replaces) a text column.
    virtual void AddColumn(const std::string& name, const std::string& value) = 0;
    // Stores a copy of `size` bytes as a blob column.
    virtual void AddColumn(const std::string& name, const void* data, int size) = 0;
    // The stored text, or `defaultValue` when there is no such text column.
    virtual const std::string& GetString(const std::string& name,
                                         const std::string& defaultValue) const = 0;
    virtual int GetInt(const std::string& name, int defaultValue) const = 0;
    virtual double GetReal(const std::string& name, double defaultValue) const = 0;
    // The stored bytes, or null when there is no such blob column.
    virtual const void* GetBlob(const std::string& name) const = 0;
    virtual ~XISQLResultRow() = default;
};

class XISQLResult {
public:
    // Appends a new empty row and returns it.
    virtual XISQLResultRow* AddRow() = 0;
    virtual unsigned GetRowCount() const = 0;
    // The row at `index`, or null when `index` is not below the count.
    virtual const XISQLResultRow* GetRow(unsigned index) const = 0;
    virtual ~XISQLResult() = default;
};

}  // namespace Korvel
