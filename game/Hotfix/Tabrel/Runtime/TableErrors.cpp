/*
 * Builds the texts of table errors: where one happened and, for data that ends early, how many
 * bytes were lacking.
 */
#include "Hotfix/Tabrel/Runtime/TableErrors.h"

#include <fmt/format.h>

namespace cfg {

std::string TableError::Where() const {
    // A negative row index means no row is known; row 0 is the first.
    if (tableFile_.empty() && rowIndex_ < 0) {
        return "";
    }
    if (rowIndex_ < 0) {
        return tableFile_;
    }
    if (tableFile_.empty()) {
        return fmt::format("row {}", rowIndex_);
    }
    return fmt::format("{}, row {}", tableFile_, rowIndex_);
}

TableEndOfDataError::TableEndOfDataError(std::size_t position, std::size_t needed, std::size_t left)
    : TableError(fmt::format("end of table data at position {}: {} bytes needed, {} left", position,
                             needed, left)) {}

}  // namespace cfg
