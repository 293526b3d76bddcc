// What the combat benchmarks' arenas are built from: blank table rows, a table file written
// from rows, and a fighter that stands still.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "Hotfix/Tabrel/Runtime/TableByteReader.h"
#include "tools/tablec/table_access.h"

namespace bench {

template <class Row>
Row BlankRow() {
    cfg::TableByteReader reader(std::vector<std::uint8_t>(4096, 0));
    return Row(reader);
}

template <class Row>
void PutRows(std::map<std::string, std::vector<std::uint8_t>>& files, const std::string& file,
             const std::vector<Row>& rows) {
    cfg::TableByteWriter w;
    w.WriteSize(static_cast<std::int32_t>(rows.size()));
    for (const auto& row : rows)
        row.VisitFields([&w](const char*, const auto& f) { tablec::WriteField(w, f); });
    files[file] = w.Take();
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
