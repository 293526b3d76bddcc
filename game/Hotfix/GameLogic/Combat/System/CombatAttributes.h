#pragma once

namespace Marrowfen::Quillory {

// A fighter's combat attributes; every field zero when created.
struct CombatAttributes {
    // Set in the base record only; the fighter holds its own hp.
    int CurHp = 0;
    int MaxHp = 0;
    int Atk = 0;
    // Shots per second of automatic fire.
    int AtkSpeed = 0;
    // Speeds in m/s; a skill move speed of 0 stops walking while the skill runs.
    float NormalMoveSpeed = 0.f;
    float DiveMoveSpeed = 0.f;
    float SkillMoveSpeed = 0.f;
    // Hp per second while diving.
    float DiveCureSpeed = 0.f;

    friend bool operator==(const CombatAttributes&, const CombatAttributes&) = default;
};

}  // namespace Marrowfen::Quillory
