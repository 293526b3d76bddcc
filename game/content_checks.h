#pragma once

namespace eng {
struct PackageBuildOptions;
class TypeRegistry;
}  // namespace eng

// Adds the game's checks of its data assets (keyed by their type) and of scene components to a
// package build, so a bad declaration fails the build instead of the game at run time: the screen
// declarations, timeline assets, noise profiles and the timeline players' bindings. `types` is a
// registry RegisterGameTypes filled (it names the track and clip types timelines may hold) and
// must outlive the options; one registry per process, as field adapters are shared. The package
// builder tool and the tests that build the shipped content call it.
void AddGameDataChecks(eng::PackageBuildOptions& options, const eng::TypeRegistry& types);
