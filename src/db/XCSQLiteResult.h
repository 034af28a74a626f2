// Rows of a statement in the order SQLite returned them. Every non-blob value
// is kept as SQLite's text form of it (NULL becomes the empty string); blobs
// are kept as byte copies. Not locked: fill and read it from one thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/XISQLResult.h"

namespace Korvel {

/// The rows of a statement in the order SQLite returned them; non-blob
/// values as SQLite's text form (NULL as an empty text), blobs as byte
/// copies. Not locked: fill and read it from one thread.
class XCSQLiteResult : public XISQLResult {
public:
    /// One row: text columns and blob columns by name.
    class XCSQLiteRow : public XISQLResultRow {
    public:
        void AddColumn(const std::string& name, const std::string& value) override;
        void AddColumn(const std::string& name, const void* data, int size) override;
        const std::string& GetString(const std::string& name,
                                     const std::string& defaultValue) const override;
        int GetInt(const std::string& name, int defaultValue) const override;
        double GetReal(const std::string& name, double defaultValue) const override;
        const void* GetBlob(const std::string& name) const override;
        /// The byte count of a blob column, or -1 when there is none.
        int GetBlobSize(const std::string& name) const;
        /// The number of text columns.
        unsigned CountColumns() const { return static_cast<unsigned>(mColumns.size()); }

    private:
        std::map<std::string, std::string> mColumns;
        std::map<std::string, std::vector<unsigned char>> mBlobs;
    };

    /// An empty result.
    XCSQLiteResult() = default;
    XCSQLiteResult(const XCSQLiteResult&) = delete;
    XCSQLiteResult& operator=(const XCSQLiteResult&) = delete;

    XISQLResultRow* AddRow() override;
    unsigned GetRowCount() const override { return static_cast<unsigned>(mRows.size()); }
    const XISQLResultRow* GetRow(unsigned index) const override;

private:
    std::vector<std::unique_ptr<XCSQLiteRow>> mRows;
};

}  // namespace Korvel
