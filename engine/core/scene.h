#pragma once

#include <string>
#include <vector>

namespace eng {

class GameObject;

// A set of root objects. The world keeps the loaded scenes, the active one (new roots go there)
// and the survivors' scene, whose objects outlive scene replacement.
class Scene {
public:
    explicit Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}

    const std::string& Name() const { return name_; }
    int Handle() const { return handle_; }
    bool IsLoaded() const { return loaded_; }
    int RootCount() const { return static_cast<int>(roots_.size()); }
    const std::vector<GameObject*>& Roots() const { return roots_; }

    // Lighting of the scene: the strength of its ambient light (1 by default).
    float ambientIntensity = 1.f;

private:
    friend class World;
    friend class Transform;
    std::string name_;
    int handle_;
    bool loaded_ = true;
    std::vector<GameObject*> roots_;
};

}  // namespace eng
