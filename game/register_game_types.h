#pragma once

namespace eng {
class TypeRegistry;
}

// Registers every type of the game that scene, template and screen files may name. Called once
// per engine, at start-up.
void RegisterGameTypes(eng::TypeRegistry& types);
