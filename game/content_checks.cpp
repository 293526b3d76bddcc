#include "content_checks.h"

#include "Hotfix/UI/Base/UIAttributeConfig.h"
#include "engine/assets/package_builder.h"

void AddGameDataChecks(eng::PackageBuildOptions& options) {
    options.dataChecks.insert_or_assign("UIAttributeConfig",
                                        &Marrowfen::Quillory::CheckUIAttributeConfigFields);
}
