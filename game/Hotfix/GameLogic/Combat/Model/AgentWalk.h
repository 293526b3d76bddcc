#pragma once

namespace eng {
class NavAgent;
}

namespace Marrowfen::Quillory {

class CharacterSystem;

// The fighter view's navigation agent, or null.
eng::NavAgent* FighterAgent(const CharacterSystem& system);
// The agent has arrived: no pending path and within its stopping distance of the end.
bool AgentArrived(const eng::NavAgent& agent);

}  // namespace Marrowfen::Quillory
