/*
 * Puts components on hand-built objects in a test world and checks three behaviours: finding a
 * spawn point by id, giving seat markers their camp's material, and freezing animation and
 * particles on a pause message. The world is stepped wherever an effect needs a frame to show,
 * such as a destroyed object or a component that removes itself. Seat data sits in a shared
 * singleton, so the marker test resets it before and after use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Hotfix/AutoBornPointByCamp.h"
#include "Hotfix/BornPointsMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/PauseCombatHandler.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/paint/material.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace Marrowfen::Quillory;

class SpawnPoints : public EngineTest {};

TEST_F(SpawnPoints, AnswersEntryIdMinusOneForIdsOneToCountAndNoneOtherwise) {
    eng::GameObject& root = world().CreateObject("BornPoints");
    auto& mgr = root.AddComponent<BornPointsMgr>();
    EXPECT_EQ(BornPointsMgr::Instance.Get(), &mgr);
    for (int i = 0; i < 3; ++i)
        mgr.BornPoints.emplace_back(&world().CreateObject("P" + std::to_string(i + 1)));
    // Ids count from one, so 0 and -1 lie below the range and 4 is the first id past the three
    // entries.
    for (int id : {0, -1, 4, 100})
        EXPECT_EQ(mgr.GetBornPoint(id), nullptr) << id;
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(mgr.GetBornPoint(id), &mgr.BornPoints[id - 1]->GetTransform()) << id;
    eng::Destroy(mgr.BornPoints[1].Get());
    Step();
    // A null answer for id 2 also shows that the third point does not move up into the destroyed
    // one's place.
    EXPECT_EQ(mgr.GetBornPoint(2), nullptr);
}

TEST_F(SpawnPoints, MarkersTakeTheirSeatsCampMaterialAndACampOutsideTheListKeepsItsOwn) {
    auto& room = GameDataMgr::Instance().MRoomData();
    room.ResetData();
    room.AddPlayer(1, 1001001, 0, 1, {}, CombatCamp::Camp2, "a");
    room.AddPlayer(2, 1001001, 0, 1, {}, CombatCamp::CampMax, "b");
    eng::GameObject& root = world().CreateObject("BornPoints");
    auto& colours = root.AddComponent<AutoBornPointByCamp>();
    // Index 0 is filled with null because a renderer's index is its seat number: markers[0] lands
    // at index 1 and belongs to seat 1.
    colours.renderers.emplace_back(nullptr);
    std::vector<eng::MeshRenderer*> markers;
    for (int i = 0; i < 3; ++i) {
        markers.push_back(&world().CreateObject("M").AddComponent<eng::MeshRenderer>());
        colours.renderers.emplace_back(markers.back());
    }
    auto own = std::make_shared<eng::Material>(nullptr);
    for (auto* m : markers)
        m->SetSharedMaterial(own);
    // The camp's value indexes this list directly. Eight entries cover 0 to 7, so Camp2 picks
    // mats[2] and a camp of 9 finds nothing.
    for (int c = 0; c < 8; ++c)
        colours.mats.push_back(std::make_shared<eng::Material>(nullptr));
    const auto mats = colours.mats;  // the component removes itself
    Step(2);
    EXPECT_EQ(markers[0]->SharedMaterial(), mats[2]);
    EXPECT_EQ(markers[1]->SharedMaterial(), own);  // camp 9 with eight materials
    EXPECT_EQ(markers[2]->SharedMaterial(), own);  // no seat 3
    EXPECT_EQ(root.GetComponent<AutoBornPointByCamp>(), nullptr);
    room.ResetData();
}

TEST_F(SpawnPoints, ThePauseHandlerFreezesWhatWasActiveAtWakeOnlyWhileItsObjectIsActive) {
    eng::GameObject& decor = world().CreateObject("Decor");
    eng::GameObject& a = world().CreateObject("A");
    a.GetTransform().SetParent(&decor.GetTransform(), false);
    auto& animator = a.AddComponent<eng::Animator>();
    eng::GameObject& b = world().CreateObject("B");
    b.GetTransform().SetParent(&decor.GetTransform(), false);
    auto& gone = b.AddComponent<eng::Animator>();
    auto& particles = a.AddComponent<eng::ParticleSystem>();
    // Added after both animators, because the handler gathers what is below it when it wakes.
    auto& handler = decor.AddComponent<PauseCombatHandler>();
    ASSERT_EQ(handler.Animators().size(), 2u);
    particles.Play();
    // The handler still lists this animator when the pause arrives, so it has to pass over an
    // entry whose object is gone.
    eng::Destroy(b);
    Step();

    CombatEventDefine::OnPauseGame::SendEventMessage(true);
    EXPECT_EQ(animator.speed, 0.f);
    EXPECT_TRUE(particles.IsPaused());
    CombatEventDefine::OnPauseGame::SendEventMessage(false);
    EXPECT_EQ(animator.speed, 1.f);
    EXPECT_TRUE(particles.IsPlaying());
    (void)gone;

    // Inactive when the pause comes: activated later it still runs.
    decor.SetActive(false);
    CombatEventDefine::OnPauseGame::SendEventMessage(true);
    decor.SetActive(true);
    EXPECT_EQ(animator.speed, 1.f);

    // Destroyed, it hears nothing more.
    eng::Destroy(decor);
    Step();
    // Nothing is checked after this send: it passes as long as the message no longer reaches the
    // destroyed handler.
    CombatEventDefine::OnPauseGame::SendEventMessage(true);
}

}  // namespace
