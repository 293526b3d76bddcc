// What the combat benchmarks' arenas are built from: a table file written from rows and a
// fighter that stands still.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "bench/table_rows.h"

namespace bench {

template <class Row>
void PutRows(std::map<std::string, std::vector<std::uint8_t>>& files, const std::string& file,
             const std::vector<Row>& rows) {
    files[file] = TableBytes(rows);
}

// A fighter that stands still.
class StandingInput : public Marrowfen::Quillory::IInputController {
public:
    void InitializeInputController(
        const std::shared_ptr<Marrowfen::Quillory::CharacterSystem>&) override {}
    Marrowfen::Quillory::InputData GetInputData() override { return {}; }
    void DisableController(glm::vec3, glm::quat) override {}
    void EnableController() override {}
    void Pause(bool) override {}
    void OnDamage(int) override {}
    void Dispose() override {}
};

}  // namespace bench
