#pragma once

#include <stdexcept>
#include <string>

namespace cfg {

// Base of the three table errors. The fixed message texts never change; where the error
// happened (the table file and the row index) travels beside them so a log can name it.
class TableError : public std::runtime_error {
public:
    explicit TableError(const std::string& message) : std::runtime_error(message) {}

    // "" until the table root names the file being read.
    const std::string& TableFile() const { return tableFile_; }
    // Index of the row being read (0-based), or -1 when the error is not inside a row.
    int RowIndex() const { return rowIndex_; }

    void SetTableFile(std::string file) {
        if (tableFile_.empty()) {
            tableFile_ = std::move(file);
        }
    }
    void SetRowIndex(int row) {
        if (rowIndex_ < 0) {
            rowIndex_ = row;
        }
    }
    // "ferrowick_tbitem, row 3" or "" when nothing is known.
    std::string Where() const;

private:
    std::string tableFile_;
    int rowIndex_ = -1;
};

// A read needed more bytes than are left (a serialization error).
class TableEndOfDataError : public TableError {
public:
    TableEndOfDataError(std::size_t position, std::size_t needed, std::size_t left);
};

// A second row with a key already in the table.
class TableDuplicateKeyError : public TableError {
public:
    explicit TableDuplicateKeyError(const std::string& key)
        : TableError("An item with the same key has already been added. Key: " + key) {}
};

// Get or the indexer with a key that no row has.
class TableKeyNotFoundError : public TableError {
public:
    explicit TableKeyNotFoundError(const std::string& key)
        : TableError("The given key '" + key + "' was not present in the dictionary.") {}
};

}  // namespace cfg
