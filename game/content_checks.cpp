/*
 * Fills a package build's tables of checks, keyed by asset or component type name. Using
 * insert_or_assign means a repeated call, or a check already set under the same key, is replaced
 * instead of kept.
 */
#include "content_checks.h"

#include "Hotfix/UI/Base/UIAttributeConfig.h"
#include "engine/assets/package_builder.h"
#include "engine/camera/noise_profile.h"
#include "engine/core/type_registry.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_player.h"

void AddGameDataChecks(eng::PackageBuildOptions& options, const eng::TypeRegistry& types) {
    options.dataChecks.insert_or_assign("UIAttributeConfig",
                                        &Marrowfen::Quillory::CheckUIAttributeConfigFields);
    // Timeline assets name the game's track and clip types.
    options.dataChecks.insert_or_assign("eng.Timeline", [&types](const eng::OrderedJson& fields) {
        // The lambda adds the registry to a check that is called with the fields alone; it holds a
        // reference, not a copy.
        return eng::CheckTimelineFields(types, fields);
    });
    options.dataChecks.insert_or_assign("eng.NoiseProfile", &eng::CheckNoiseProfileFields);
    options.componentChecks.insert_or_assign("eng.TimelinePlayer", &eng::CheckTimelinePlayerFields);
}
