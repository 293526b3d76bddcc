#pragma once
// Where a paint device sends projected draw lists when it has no sink of its own: the windowed
// presenter installs itself as the engine's service of this type and runs them on the GPU;
// headless there is none and the device records them.

namespace eng {

class DrawList;

class ProjectedListRunner {
public:
    virtual ~ProjectedListRunner() = default;
    // Keeps a copy of the list to run before the next camera drawing.
    virtual void Take(const DrawList& list) = 0;
};

}  // namespace eng
