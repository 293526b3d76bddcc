/*
 * Fixes the content folder's path at compile time from a macro.
 */
#include "engine/assets/asset_system.h"

namespace eng {

extern const char kSourceContentFolder[] = FERROWICK_CONTENT_DIR;

}  // namespace eng
