// Game table rows made in code and written in the tables' byte layout, for benchmarks that
// serve their own tables.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/tablec/table_access.h"

namespace bench {

// A row with every field zero or empty.
template <class Row>
Row Blank() {
    cfg::TableByteReader reader(std::vector<std::uint8_t>(4096, 0));
    return Row(reader);
}

template <class Row>
std::vector<std::uint8_t> TableBytes(const std::vector<Row>& rows) {
    cfg::TableByteWriter w;
    w.WriteSize(static_cast<std::int32_t>(rows.size()));
    for (const auto& row : rows)
        row.VisitFields([&w](const char*, const auto& f) { tablec::WriteField(w, f); });
    return w.Take();
}

}  // namespace bench
