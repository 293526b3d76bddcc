// The side-coloured controls and the pre-battle sounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/UI/AutoCamp.h"
#include "Hotfix/UI/UICombatMainAudio.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/named_messages.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/texture.h"
#include "register_game_types.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using namespace Hotfix::UI;
using Marrowfen::Quillory::CombatCamp;
using Marrowfen::Quillory::CombatLogicSingleton;
using profile_test::GameDataMgr;

// An atlas "UICombat" with "Joy_Camp1".."Joy_Camp8", served at once.
std::shared_ptr<eng::ui::SpriteAtlas>& TestAtlas() {
    // Serve is a plain function without a fixture pointer, so the atlas is shared through this
    // static. The fixture fills it for each test and empties it afterwards.
    static std::shared_ptr<eng::ui::SpriteAtlas> atlas;
    return atlas;
}

// Calls back before returning, so a sprite can be checked right after a control is shown, without
// stepping frames. Other atlas names get null.
void Serve(const std::string& name, eng::ui::AtlasCallback callback) {
    callback(name == "UICombat" ? TestAtlas() : nullptr);
}

class SideColours : public profile_test::ProfileTest {
protected:
    // The atlas is filled before Serve is registered, so a request cannot meet an empty one.
    SideColours() {
        RegisterGameTypes(engine().Types());
        TestAtlas() = std::make_shared<eng::ui::SpriteAtlas>("UICombat", "t", nullptr);
        for (int k = 1; k <= 8; ++k) {
            auto sprite = std::make_shared<eng::ui::Sprite>();
            sprite->name = "Joy_Camp" + std::to_string(k);
            TestAtlas()->AddSprite(sprite);
        }
        eng::ui::AtlasRequests::Add(&Serve);
        Load();
    }
    ~SideColours() override {
        // Serve is removed before the atlas is dropped, the reverse of the setup order.
        eng::ui::AtlasRequests::Remove(&Serve);
        TestAtlas().reset();
    }

    // Entry k - 1 names the sprite of camp k, the layout the controls index by camp minus one.
    static std::vector<CampSprite> Sprites(int count) {
        std::vector<CampSprite> list;
        for (int k = 1; k <= count; ++k)
            list.push_back({"UICombat", "Joy_Camp" + std::to_string(k)});
        return list;
    }

    // An inactive object with two images and the component, enabled by showing it.
    template <class C>
    C& Make(eng::ui::Image*& first, eng::ui::Image*& second) {
        // The object stays inactive until the test has filled the component's lists, because the
        // sprites are chosen at the moment it is shown. The images sit on objects of their own.
        eng::GameObject& o = world().CreateObject("Controls");
        o.SetActive(false);
        first = &world().CreateObject("A").AddComponent<eng::ui::Image>();
        second = &world().CreateObject("B").AddComponent<eng::ui::Image>();
        return o.AddComponent<C>();
    }
};

TEST_F(SideColours, AutoCampTakesTheLocalSeatsCampMinusOneForEveryItem) {
    auto& room = GameDataMgr::Instance().MRoomData();
    // The local id must equal the id given to AddPlayer, since that is how the local seat is
    // found. Camp2 then picks index 1, which is Joy_Camp2.
    room.LocalPlayerId = 2;
    room.AddPlayer(2, 1001001, 0, 1, {}, CombatCamp::Camp2, "me");
    eng::ui::Image *a = nullptr, *b = nullptr;
    auto& camp = Make<AutoCamp>(a, b);
    camp.ItemList.push_back(
        {eng::Ref<eng::ui::Image>(a), {eng::Ref<eng::ui::Image>(b)}, Sprites(8)});
    camp.GetObject().SetActive(true);
    EXPECT_EQ(a->SpriteName(), "Joy_Camp2");
    EXPECT_EQ(b->SpriteName(), "Joy_Camp2") << "the list takes the same sprite";
}

TEST_F(SideColours, AutoCampWithoutARosterLeavesTheSprites) {
    eng::ui::Image *a = nullptr, *b = nullptr;
    auto& camp = Make<AutoCamp>(a, b);
    // The sprite list is complete, so the missing player is the only reason for the name to stay
    // empty.
    camp.ItemList.push_back({eng::Ref<eng::ui::Image>(a), {}, Sprites(8)});
    camp.GetObject().SetActive(true);
    EXPECT_EQ(a->SpriteName(), "");
}

TEST_F(SideColours, AShortListLogsOnceAndKeepsTheSprite) {
    auto& room = GameDataMgr::Instance().MRoomData();
    room.LocalPlayerId = 1;
    room.AddPlayer(1, 1001001, 0, 1, {}, CombatCamp::Camp5, "me");
    eng::ui::Image *a = nullptr, *b = nullptr;
    auto& camp = Make<AutoCamp>(a, b);
    // Camp 5 needs index 4, but three sprites end at index 2.
    camp.ItemList.push_back({eng::Ref<eng::ui::Image>(a), {}, Sprites(3)});
    // Counted before and after, so that only the error caused by showing this control is measured.
    const int before = CountLogs(eng::LogType::Error, "AutoCamp: no sprite for camp 5");
    camp.GetObject().SetActive(true);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "AutoCamp: no sprite for camp 5"), before + 1);
    EXPECT_EQ(a->SpriteName(), "");
}

TEST_F(SideColours, TheBrawlsControlsFollowTheLocalFightersOwnCamp) {
    eng::ui::Image *a = nullptr, *b = nullptr;
    auto& brawl = Make<AutoCampBrawl>(a, b);
    // Items hands out pointers to the component's own items, so the sprites are written in place.
    // Only two of the 14 items get an image below; the others must cope without one.
    for (AutoCampBrawlItem* item : brawl.Items())
        item->ImgSpriteCamps = Sprites(8);
    brawl.MoveJoy.Img = eng::Ref<eng::ui::Image>(a);
    brawl.SkillJoynCooldowningProg.Img = eng::Ref<eng::ui::Image>(b);
    // Without a controller nothing changes.
    brawl.GetObject().SetActive(true);
    EXPECT_EQ(a->SpriteName(), "");
    // The camp is read when the object is shown, so it has to be hidden and shown again after the
    // fighter is set.
    brawl.GetObject().SetActive(false);
    auto fighter = std::make_shared<Marrowfen::Quillory::CharacterSystem>();
    fighter->MCamp = CombatCamp::Camp5;
    CombatLogicSingleton::Instance().LocalPlayer = fighter;
    brawl.GetObject().SetActive(true);
    EXPECT_EQ(a->SpriteName(), "Joy_Camp5");
    EXPECT_EQ(b->SpriteName(), "Joy_Camp5");
    EXPECT_EQ(brawl.Items().size(), 14u);
}

TEST_F(SideColours, AutoCamp4SingleActsOnlyWhileAMatchRuns) {
    eng::ui::Image *a = nullptr, *b = nullptr;
    auto& single = Make<AutoCamp4Single>(a, b);
    single.TheItem = {eng::Ref<eng::ui::Image>(a), {}, Sprites(8)};
    single.SetCamp(3);
    EXPECT_EQ(a->SpriteName(), "");
    // Fetching the instance creates the combat singleton, and its existence is what counts as a
    // running match. The same SetCamp call, ignored above, now picks index 2, Joy_Camp3.
    CombatLogicSingleton::Instance();
    single.SetCamp(3);
    EXPECT_EQ(a->SpriteName(), "Joy_Camp3");
}

TEST_F(SideColours, TheIntroEventsPlayThePreBattleSoundsAsSystemSounds) {
    // The manager must exist before the messages are sent, because it records the sounds that the
    // assertions read.
    auto& audio = world().CreateObject("Audio").AddComponent<Marrowfen::Quillory::GameAudioMgr>();
    eng::GameObject& o = world().CreateObject("NegoPrepare");
    o.AddComponent<UICombatMainAudio>();
    // The result is the number of receivers, so 1 shows that the component answers to this exact
    // name.
    EXPECT_EQ(eng::SendNamedMessage(o, "PlayerAudio1SFX", ""), 1);
    EXPECT_EQ(eng::SendNamedMessage(o, "PlayerAudio2SFX", ""), 1);
    // ASSERT guards the indexing below. The order of the entries follows the order of the
    // messages.
    ASSERT_EQ(audio.Played().size(), 2u);
    EXPECT_EQ(audio.Played()[0].key, "preBattle1SFX");
    EXPECT_EQ(audio.Played()[1].key, "preBattle2SFX");
    EXPECT_EQ(audio.Played()[0].type, Marrowfen::Quillory::GameAudioMgr::SoundType::System);
}

}  // namespace
