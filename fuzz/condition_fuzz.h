#pragma once

// The body of the bot condition fuzz target, shared with the corpus replay test.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/AI/AIConditions.h"

namespace condition_fuzz {

namespace C = Marrowfen::Quillory::AIConditions;

// Six fighters in two camps around the origin, the second and fifth dead.
class SixFighters : public C::FighterSource {
public:
    bool Find(int id, C::FighterFacts& out) const override {
        if (id < 1 || id > 6)
            return false;
        out.id = id;
        out.camp = id <= 3 ? Marrowfen::Quillory::CombatCamp::Camp1
                           : Marrowfen::Quillory::CombatCamp::Camp2;
        out.curHp = 100 * id;
        out.maxHp = 800;
        out.dead = id == 2 || id == 5;
        out.position = {static_cast<float>(id) * 2.f - 7.f, 0.f, static_cast<float>(id % 3)};
        return true;
    }
};

// The bytes as a column: one condition string per line. Parsed, then evaluated as fighter 1.
inline void Column(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> column;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            column.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (size > 0)
        column.push_back(current);
    unsigned draws = 0;
    Marrowfen::Quillory::ProfileServices::SetRandom(
        [&draws](int a, int b) { return b > a ? a + static_cast<int>(++draws % (b - a)) : a; },
        [](float a, float) { return a; });
    const C::ConditionGroup group = C::ParseGroup(column);
    const SixFighters fighters;
    C::Context context;
    fighters.Find(1, context.self);
    context.fighters = &fighters;
    context.viewDistance = 10.f;
    context.skillDistance = 8.f;
    (void)C::IsGroupValid(group, context);
    Marrowfen::Quillory::ProfileServices::SetRandom(nullptr, nullptr);
}

}  // namespace condition_fuzz
