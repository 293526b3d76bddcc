#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_graph.h"

namespace eng::testing {

// Clips and graphs made from file text in memory, as the package would load them: a graph
// finds its clips here by address.
class AnimLibrary {
public:
    // Parses a clip file's text; a bad text fails the test.
    std::shared_ptr<const AnimationClip> AddClip(const std::string& address,
                                                 const std::string& json);
    // Parses a graph file's text against the clips added so far (and the engine's behaviour
    // types, when an engine is alive); a bad text fails the test and answers null.
    std::shared_ptr<const AnimatorGraph> Graph(const std::string& json) const;
    // The same, as an editable value (for behaviours made in code).
    AnimatorGraph EditableGraph(const std::string& json) const;

private:
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

}  // namespace eng::testing
