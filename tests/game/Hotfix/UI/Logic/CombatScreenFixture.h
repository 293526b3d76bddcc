/*
 * Prepares a test for the in-match screens by adding combat templates, role and item rows, a
 * changed game config and a sound recorder to the general screen fixture. A test normally fills
 * the room with SeatSplash, places a fighter with Controller, opens a screen, and then reads the
 * outcome through PlayedCount and Shown. The constructor only names the files. They are packed at
 * the first Open(), so a derived test can still change the list before that.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "MatchScreenFixture.h"
#include "Other/GameConfig.h"
#include "engine/core/object.h"

namespace match_screen_test {

// The in-match screens over a roster of two sides (seats 1-3 camp 1, 4-6 camp 2; the player in
// seat 1), a match controller with a local fighter but no fight, and the recording audio.
class CombatScreenTest : public MatchScreenTest {
protected:
    using Combat = Marrowfen::Quillory::CombatLogicSingleton;
    using Fighter = Marrowfen::Quillory::CharacterSystem;
    using Camp = Marrowfen::Quillory::CombatCamp;

    // The table rows are in place before Load() runs, and the config is changed after it, because
    // the object copied there is the one Load() provides.
    CombatScreenTest() {
        files = {"Bundles/UI/Anim/Anim_CombatIntro.animgraph.json",
                 "Bundles/UI/Anim/Anim_CombatIntroPlay.animclip.json",
                 "Bundles/UI/Anim/Anim_CombatState.animgraph.json",
                 "Bundles/UI/Anim/Anim_CombatControlsFull.animclip.json",
                 "Bundles/UI/Anim/Anim_CombatControlsDim.animclip.json",
                 "Bundles/UI/Anim/Anim_LeftTimePulse.animgraph.json",
                 "Bundles/UI/Anim/Anim_LeftTimeBeat.animclip.json",
                 "Bundles/UI/Anim/Anim_KillRow.animgraph.json",
                 "Bundles/UI/Anim/Anim_KillRowFade.animclip.json",
                 "Bundles/UI/Anim/Anim_MultiKillPop.animgraph.json",
                 "Bundles/UI/Anim/Anim_MultiKillBounce.animclip.json",
                 "Bundles/UI/Anim/Anim_ReviveCountdown.animgraph.json",
                 "Bundles/UI/Anim/Anim_ReviveDigits.animclip.json",
                 "Bundles/UI/Prefabs/UICombatMain.template.json",
                 "Bundles/UI/Prefabs/UICombatBrawl.template.json",
                 "Bundles/UI/Prefabs/UICombatSettings.template.json"};
        // Roles 1001 and 1003 differ in how their skill is cast, and 1002 keeps what the row
        // helper gives it, so the role passed to Controller also selects the control under test.
        auto button = profile_test::RoleRow(1001);
        button.SkillCastType = F::SkillCastType::ClickButton;
        auto stick = profile_test::RoleRow(1003);
        stick.SkillCastType = F::SkillCastType::ReleaseJoy;
        tables.Put("ferrowick_tbrole",
                   std::vector<F::Role>{button, profile_test::RoleRow(1002), stick});
        // A level row's id is the role id followed by three digits for the level: 1001001 is role
        // 1001 at level 1. SeatSplash uses these ids, while Controller takes the bare role id.
        tables.Put("ferrowick_tbrolelevel",
                   std::vector<F::RoleLevel>{profile_test::LevelRow(1001001, 0),
                                             profile_test::LevelRow(1002001, 0),
                                             profile_test::LevelRow(1003001, 0)});
        // Item 5 is the ad-free item.
        tables.Put("ferrowick_tbitem",
                   std::vector<F::Item>{profile_test::ItemRow(1, F::ItemType::Money),
                                        profile_test::ItemRow(5, F::ItemType::ADS, 1)});
        auto& data = Load();
        // The loaded config is copied and the pointer replaced, so the new times go into a fresh
        // object and the loaded one stays as it was.
        auto config = std::make_shared<::GameConfig>(*data.GameConfig);
        config->CombatMaxTime = 181.5f;
        config->DiveCdTime = 2.f;
        data.GameConfig = config;
        audio =
            &world().CreateObject("GameAudioMgr").AddComponent<Marrowfen::Quillory::GameAudioMgr>();
    }

    ::GameConfig& Config() {
        // Casting const away is valid here because the constructor created this object as a
        // non-const GameConfig. It would be undefined behaviour to write through it if the config
        // were replaced by one that was created const.
        return const_cast<::GameConfig&>(*GameDataMgr::Instance().GameConfig);
    }

    // The local seat passes 0 as its third argument and the others pass their own seat number.
    // With the default, seat 1 gets 0, 1 and Camp1, while seat 4 gets 4, -1 and Camp2. The three
    // roles repeat on both sides, so seats 1 and 4 share a role.
    void SeatSplash(int localSeat = 1) {
        auto& room = GameDataMgr::Instance().MRoomData();
        room.LocalPlayerId = localSeat;
        const int roles[] = {1001001, 1002001, 1003001, 1001001, 1002001, 1003001};
        for (int seat = 1; seat <= 6; ++seat)
            room.AddPlayer(seat, roles[seat - 1], seat == localSeat ? 0 : seat, seat <= 3 ? 1 : -1,
                           {}, seat <= 3 ? Camp::Camp1 : Camp::Camp2, "p" + std::to_string(seat));
        room.MaxPlayerNum = 6;
    }

    // A controller with a local fighter of that role (none for 0).
    Combat& Controller(int role = 1001, Camp camp = Camp::Camp1, int id = 1) {
        // The controller is a singleton, so what is set here is what a screen finds through
        // Instance(). With role 0 the LocalPlayer field is not touched at all, and whatever it
        // held before remains.
        auto& combat = Combat::Instance();
        if (role != 0) {
            auto fighter = std::make_shared<Fighter>();
            fighter->MId = id;
            fighter->MCamp = camp;
            fighter->IsLocalPlayer = true;
            fighter->roleCfg = GameDataMgr::Instance().GetRoleConfig(role);
            combat.LocalPlayer = fighter;
        }
        return combat;
    }

    // To count only the sounds of one action, take the size of the played list before it and pass
    // that as the start. A start at or beyond the end gives 0.
    int PlayedCount(const std::string& key, std::size_t from = 0) const {
        int n = 0;
        const auto& played = audio->Played();
        for (std::size_t i = from; i < played.size(); ++i)
            n += played[i].key == key;
        return n;
    }

    // Reads the object's own flag, so an object still counts as shown when one of its parents is
    // inactive.
    static bool Shown(const eng::Component* c) { return c->GetObject().ActiveSelf(); }
    static bool Shown(const eng::GameObject* o) { return o->ActiveSelf(); }

    // The world owns the component. This pointer is set in the constructor, which makes
    // PlayedCount usable from the first line of a test.
    Marrowfen::Quillory::GameAudioMgr* audio = nullptr;
};

}  // namespace match_screen_test
