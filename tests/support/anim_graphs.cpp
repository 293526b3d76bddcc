/*
 * Turns clip and graph text into shared animation assets for tests. AddClip stores each clip under
 * its address, and the graph parser looks clips up there, so clips have to be added before the
 * graphs that use them.
 */
#include "tests/support/anim_graphs.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace eng::testing {

std::shared_ptr<const AnimationClip> AnimLibrary::AddClip(const std::string& address,
                                                          const std::string& json) {
    std::string error;
    auto clip = AnimationClipFromJson(json, address, &error);
    EXPECT_TRUE(clip.has_value()) << error;
    if (!clip)
        return nullptr;
    // The address overrides any name from the text; adding the same address again replaces the
    // stored clip.
    clip->name = address;
    auto shared = std::make_shared<const AnimationClip>(std::move(*clip));
    clips_[address] = shared;
    return shared;
}

AnimatorGraph AnimLibrary::EditableGraph(const std::string& json) const {
    std::string error;
    Engine* engine = Engine::Current();
    auto graph = AnimatorGraphFromJson(
        json, "test graph",
        [this](const std::string& address) -> std::shared_ptr<const AnimationClip> {
            auto it = clips_.find(address);
            return it == clips_.end() ? nullptr : it->second;
        },
        engine != nullptr ? &engine->Types() : nullptr, &error);
    EXPECT_TRUE(graph.has_value()) << error;
    return graph ? std::move(*graph) : AnimatorGraph{};
}

std::shared_ptr<const AnimatorGraph> AnimLibrary::Graph(const std::string& json) const {
    AnimatorGraph graph = EditableGraph(json);
    // EditableGraph answers a bad text with an empty graph, so having no layers is taken as
    // failure here.
    if (graph.layers.empty())
        return nullptr;
    return std::make_shared<const AnimatorGraph>(std::move(graph));
}

}  // namespace eng::testing
