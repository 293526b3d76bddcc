#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "Hotfix/Tabrel/Runtime/TableByteReader.h"
#include "Hotfix/Tabrel/Runtime/TableErrors.h"

namespace cfg {

class Tables;

// The part every table shares: the rows in file order and by key, read once from one file and
// never changed. Rows are owned here and referenced from both views.
template <class Row, class Key>
class ConfigTable {
public:
    using RowType = Row;
    using KeyType = Key;

    ConfigTable(const ConfigTable&) = delete;
    ConfigTable& operator=(const ConfigTable&) = delete;

    const std::vector<const Row*>& DataList() const { return list_; }
    const std::unordered_map<Key, const Row*>& DataMap() const { return map_; }

    // The row with the key, or null.
    const Row* GetOrDefault(const Key& key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : it->second;
    }
    // The row with the key; an absent key throws TableKeyNotFoundError.
    const Row& Get(const Key& key) const {
        const Row* row = GetOrDefault(key);
        if (row == nullptr) {
            throw TableKeyNotFoundError(KeyText(key));
        }
        return *row;
    }
    const Row& operator[](const Key& key) const { return Get(key); }

    void ResolveRef(const Tables& tables) {
        for (auto& row : rows_) {
            row->ResolveRef(tables);
        }
    }

protected:
    // Reads the row count (not capped), then the rows through `deserialize`.
    template <class Deserialize>
    ConfigTable(TableByteReader& buf, Deserialize&& deserialize) {
        std::int32_t n = buf.ReadSize();
        int index = 0;
        for (; n > 0; --n, ++index) {
            try {
                std::unique_ptr<Row> row = deserialize(buf);
                const Row* raw = row.get();
                if (!map_.emplace(raw->Id, raw).second) {
                    throw TableDuplicateKeyError(KeyText(raw->Id));
                }
                rows_.push_back(std::move(row));
                list_.push_back(raw);
            } catch (TableError& e) {
                e.SetRowIndex(index);
                throw;
            }
        }
    }

private:
    static std::string KeyText(const Key& key) {
        if constexpr (std::is_same_v<Key, std::string>) {
            return key;
        } else {
            return fmt::format("{}", key);
        }
    }

    std::vector<std::unique_ptr<Row>> rows_;
    std::vector<const Row*> list_;
    std::unordered_map<Key, const Row*> map_;
};

}  // namespace cfg
