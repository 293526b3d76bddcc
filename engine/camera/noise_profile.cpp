/*
 * Checks a noise profile's fields in their stored order and returns at the first fault, so one
 * call reports one problem. Each key must be in a fixed table, then hold three numbers, then pass
 * the sign rule of its table row. Absent fields are not reported, so an empty object passes.
 */
#include "engine/camera/noise_profile.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace eng {

std::string CheckNoiseProfileFields(const OrderedJson& fields) {
    if (!fields.is_object())
        return "/fields: not an object";
    struct Known {
        std::string_view name;
        const char* negative;  // what a negative value is, when refused
    };
    // A null word leaves the sign free: -0.5 passes in a phase, but as the y of positionAmplitude
    // it gives "/fields/positionAmplitude/1: negative amplitude -0.5".
    static constexpr std::array<Known, 6> kFields = {{{"positionAmplitude", "amplitude"},
                                                      {"positionFrequency", "frequency"},
                                                      {"positionPhase", nullptr},
                                                      {"rotationAmplitude", "amplitude"},
                                                      {"rotationFrequency", "frequency"},
                                                      {"rotationPhase", nullptr}}};
    for (const auto& [key, value] : fields.items()) {
        const Known* known = nullptr;
        for (const auto& k : kFields)
            if (k.name == key)
                known = &k;
        if (known == nullptr)
            return fmt::format("/fields/{}: unknown field", key);
        // The size test precedes the element tests, so a shorter array is refused before value[2]
        // is read.
        if (!value.is_array() || value.size() != 3 || !value[0].is_number() ||
            !value[1].is_number() || !value[2].is_number())
            return fmt::format("/fields/{}: expected [x, y, z]", key);
        for (std::size_t i = 0; i < 3; ++i)
            if (known->negative != nullptr && value[i].get<double>() < 0.0)
                return fmt::format("/fields/{}/{}: negative {} {}", key, i, known->negative,
                                   value[i].get<double>());
    }
    return "";
}

}  // namespace eng
