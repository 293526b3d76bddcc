/*
 * Registers the three log components under their class names; RuntimeLog alone binds fields, the
 * switch and the limit that TrimExcessLogs reads.
 */
#include "Other/register_devlog_types.h"

#include "Other/KpLogger.h"
#include "Other/LogManager.h"
#include "Other/RuntimeLog.h"
#include "engine/core/type_registry.h"

void RegisterDevelopmentLogTypes(eng::TypeRegistry& types) {
    types.Register<LogManager>("LogManager");
    types.Register<RuntimeLog>("RuntimeLog")
        .Field("restrictLogCount", &RuntimeLog::restrictLogCount, eng::FieldKind::Bool)
        .Field("maxLogs", &RuntimeLog::maxLogs, eng::FieldKind::Int);
    types.Register<KpLogger>("KpLogger");
}
