/*
 * Gives the headless script two verbs for reading and checking the local fighter's input. Register
 * binds them, and each call looks the fighter up again through LocalFighter, so no reference is
 * kept between commands. Expect parses the wanted values, compares them with the fighter's
 * MInputData or its running models, and returns silently when they match. Bad arguments, a missing
 * fighter and a mismatch are all reported by throwing DriverError, and a mismatch message carries
 * the same line that print-input shows, built by Describe.
 */
#include "Hotfix/InputSystem/PlayerInputVerbs.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/Model/ModelTypes.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/ui/driver.h"

namespace Marrowfen::Quillory::PlayerInputVerbs {

namespace {

// The order here is the order in which Describe lists running models. The size must match the
// rows: a missing row would leave a null name, which the string code below cannot take.
constexpr std::array<std::pair<const char*, EModelType>, 9> kModels{{
    {"Born", EModelType::Born},
    {"Idle", EModelType::Idle},
    {"Move", EModelType::Move},
    {"Shot", EModelType::Shot},
    {"Dive", EModelType::Dive},
    {"Skill", EModelType::Skill},
    {"Bepushed", EModelType::Bepushed},
    {"Push", EModelType::Push},
    {"Dead", EModelType::Dead},
}};

// Error text only, kept by hand in step with kModels.
const char* kAllowedModels = "Born, Idle, Move, Shot, Dive, Skill, Bepushed, Push, Dead";

CharacterSystem& LocalFighter() {
    // The alive test comes first so that Instance() is not reached when there is no singleton.
    if (!CombatLogicSingleton::isInstanceAlive() || !CombatLogicSingleton::Instance().LocalPlayer)
        throw eng::ui::DriverError("no local fighter: start a match first");
    return *CombatLogicSingleton::Instance().LocalPlayer;
}

double Number(const std::string& text, const char* what) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // An empty text needs its own test, since strtod stops at its terminator just as after a full
    // parse. "12abc" fails because parsing stops at the a, and "1e999", "inf" and "nan" fail the
    // finite test.
    if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(value))
        throw eng::ui::DriverError(fmt::format("{} \"{}\" is not a number", what, text));
    return value;
}

std::string Describe(CharacterSystem& fighter) {
    const InputData& d = fighter.MInputData;
    // Stays at the origin when the fighter has no view, so a printed (0.0, 0.0, 0.0) can mean
    // either.
    glm::vec3 pos(0.f);
    if (PlayerView* view = fighter.MPlayerView())
        pos = view->GetTransform().Position();
    std::string models;
    // Each name brings its own leading space, so Idle and Move running give "models Idle Move",
    // and an empty list becomes " none".
    for (const auto& [name, type] : kModels)
        if (fighter.IsModelRunning(type))
            models += std::string(" ") + name;
    return fmt::format(
        "input: move ({:.2f}, {:.2f}) shot ({:.2f}, {:.2f}) skill ({:.2f}, {:.2f}) mask {} angle "
        "{} pos ({:.1f}, {:.1f}, {:.1f}) models{}",
        d.MoveJoy.x, d.MoveJoy.y, d.ShotJoy.x, d.ShotJoy.y, d.SkillJoy.x, d.SkillJoy.y,
        d.NewOptMask, static_cast<int>(d.SkillAngle), pos.x, pos.y, pos.z,
        models.empty() ? " none" : models);
}

void Expect(const std::vector<std::string>& args) {
    const char* usage =
        "usage: expect-input move|shot|skill X Y | mask N | bit N on|off | angle N | model NAME "
        "running|idle";
    if (args.empty())
        throw eng::ui::DriverError(usage);
    // Fetched before the rest of the arguments is checked, so without a match even a malformed
    // command reports the missing fighter.
    CharacterSystem& fighter = LocalFighter();
    const InputData& d = fighter.MInputData;
    const std::string& what = args[0];
    if (what == "move" || what == "shot" || what == "skill") {
        if (args.size() != 3)
            throw eng::ui::DriverError(usage);
        const glm::vec2 want(static_cast<float>(Number(args[1], "X")),
                             static_cast<float>(Number(args[2], "Y")));
        const glm::vec2 got = what == "move" ? d.MoveJoy : what == "shot" ? d.ShotJoy : d.SkillJoy;
        // Each axis is compared by itself: wanting 0.50 accepts 0.505 but refuses 0.52.
        if (std::abs(got.x - want.x) > 0.01f || std::abs(got.y - want.y) > 0.01f)
            throw eng::ui::DriverError(fmt::format("expected {} ({:.2f}, {:.2f}), actual: {}", what,
                                                   want.x, want.y, Describe(fighter)));
    } else if (what == "mask" || what == "angle") {
        if (args.size() != 2)
            throw eng::ui::DriverError(usage);
        const double want = Number(args[1], what == "mask" ? "mask" : "angle");
        const double got = what == "mask" ? d.NewOptMask : d.SkillAngle;
        // No tolerance here, unlike the vectors: wanting angle 90.5 fails against 90.
        if (got != want)
            throw eng::ui::DriverError(
                fmt::format("expected {} {}, actual: {}", what, args[1], Describe(fighter)));
    } else if (what == "bit") {
        if (args.size() != 3 || (args[2] != "on" && args[2] != "off"))
            throw eng::ui::DriverError(usage);
        const double bit = Number(args[1], "bit");
        // Checked before the cast to int: 32 and -1 are out of range, and 3.5 differs from its
        // floor of 3.
        if (bit < 0 || bit > 31 || bit != std::floor(bit))
            throw eng::ui::DriverError(fmt::format("bit \"{}\" is not 0 to 31", args[1]));
        const bool want = args[2] == "on";
        if (d.HasOpt(static_cast<int>(bit)) != want)
            throw eng::ui::DriverError(
                fmt::format("expected bit {} {}, actual: {}", args[1], args[2], Describe(fighter)));
    } else if (what == "model") {
        if (args.size() != 3 || (args[2] != "running" && args[2] != "idle"))
            throw eng::ui::DriverError(usage);
        // Points into kModels, which is static, so it stays valid after the loop. The loop must
        // bind by reference, or this would point at a dead copy.
        const EModelType* type = nullptr;
        for (const auto& [name, t] : kModels)
            if (args[1] == name)
                type = &t;
        if (type == nullptr)
            throw eng::ui::DriverError(
                fmt::format("unknown model \"{}\" (one of {})", args[1], kAllowedModels));
        // The state word "idle" means not running and is separate from the model named Idle, so
        // "model Idle idle" is a valid check.
        const bool want = args[2] == "running";
        if (fighter.IsModelRunning(*type) != want)
            throw eng::ui::DriverError(fmt::format("expected model {} {}, actual: {}", args[1],
                                                   args[2], Describe(fighter)));
    } else {
        throw eng::ui::DriverError(usage);
    }
}

}  // namespace

void Register(eng::ui::Script& script) {
    // The handler keeps a reference to the script for printing, so the script must outlive its
    // registered verbs.
    script.RegisterVerb("print-input",
                        [&script](eng::ui::Driver&, const std::vector<std::string>& args) {
                            if (!args.empty())
                                throw eng::ui::DriverError("usage: print-input");
                            script.Print(Describe(LocalFighter()));
                        });
    script.RegisterVerb("expect-input", [](eng::ui::Driver&, const std::vector<std::string>& args) {
        Expect(args);
    });
}

}  // namespace Marrowfen::Quillory::PlayerInputVerbs
