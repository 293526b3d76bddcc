#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cfg {

class Tables;

// Base of every row class and bean of the configuration tables.
class ConfigBean {
public:
    virtual ~ConfigBean() = default;

    // Debugging text: "{ id:1,name:...,}".
    virtual std::string ToString() const = 0;
    // Constant per class: ConfigTypeId("<module>.<class>").
    virtual std::int32_t GetTypeId() const = 0;
};

// 32-bit hash h = 31 * h + c from 0, wrapping, taken as signed.
constexpr std::int32_t ConfigTypeId(std::string_view fullName) {
    std::uint32_t h = 0;
    for (char c : fullName) {
        h = 31u * h + static_cast<unsigned char>(c);
    }
    return static_cast<std::int32_t>(h);
}

}  // namespace cfg
