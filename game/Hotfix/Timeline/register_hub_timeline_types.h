#pragma once

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// The hub timelines' tracks, clips and holders, for timeline assets and scenes.
void RegisterHubTimelineTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
