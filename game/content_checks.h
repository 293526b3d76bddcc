#pragma once

namespace eng {
struct PackageBuildOptions;
}

// Adds the game's checks of its data assets (keyed by their type) to a package build, so a bad
// declaration fails the build instead of the game at run time. The package builder tool and the
// tests that build the shipped content call it.
void AddGameDataChecks(eng::PackageBuildOptions& options);
