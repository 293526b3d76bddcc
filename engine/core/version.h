#pragma once

namespace eng {

// Version texts of the application and the engine layer.
inline constexpr const char* kAppVersion = FERROWICK_VERSION;
inline constexpr const char* kEngineVersion = FERROWICK_VERSION;

}  // namespace eng
