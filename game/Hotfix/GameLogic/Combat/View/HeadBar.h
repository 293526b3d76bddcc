#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "Hotfix/GameLogic/Base/OrderedMap.h"
#include "Hotfix/GameLogic/Combat/View/HeadBuffIcon.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"
#include "engine/ui/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Marrowfen::Quillory {

// The small world-space bar over a fighter or a brawl box: a health fill in the owner's colour,
// a name, a marker for the local player and a row of buff icons with stack counts. The bar's
// object carries a world canvas; after each frame's updates it turns to face the main camera.
class HeadBar : public eng::Component {
public:
    eng::Ref<eng::ui::Image> imgMe;
    eng::Ref<eng::ui::Image> imgFill;
    eng::Ref<eng::ui::Label> textName;
    eng::Ref<eng::GameObject> buffRoot;
    // The camera the bar faces, found on first use.
    eng::Ref<eng::ui::Camera> cam;
    OrderedMap<int, eng::Ref<HeadBuffIcon>> buffIconDic;
    // Pending stack count of every buff whose icon has been asked for; while the icon loads it
    // is the count the icon arrives with.
    OrderedMap<int, int> mBuffNumCacheDic;

    // The marker only on the local player's bar (never in the brawl), marker and fill in
    // `color`; the icon tables start empty. The maximum is not used.
    void InitBar(int maxHp, eng::Color color, bool isLocalPlayer);
    // Fill = health / maximum; 0 when the maximum is 0 or less.
    void SetHealth(int health, int maxHp);
    void SetName(const std::string& text);

    // A buff with a head icon was attached `count` more times.
    void OnAddBuff(int buffId, CombatCamp camp, int count);
    // Such a buff ended `count` times; while its icon still loads the pending count goes down.
    void OnRemoveBuff(int buffId, int count);
    // Every icon destroyed and every pending count dropped (icons still loading arrive to
    // nothing and are destroyed).
    void ClearAllBuff();
    // The pending count of a buff, 0 when none.
    int GetBuffNum(int buffId);
    // Loads and instances the template "HeadBuffIcon" under the icon row; the icon shows the
    // pending count it finds when it arrives.
    eng::Task<> LoadHeadBuffIconComponent(int buffId, CombatCamp camp);

    void OnLateFrame() override;

    // What the bar was last told, for the checks that read a fighter's bar.
    struct BuffCall {
        bool add = false;
        int buffId = 0;
        CombatCamp camp = CombatCamp::None;
        int count = 0;
    };
    int Health = 0;
    int MaxHealth = 0;
    std::vector<BuffCall> BuffCalls;
    int ClearCount = 0;

private:
    std::mutex _buffIconLock;
    // Which load of a buff's icon is the current one: a load that a clear or a removal made
    // stale destroys what it brings.
    OrderedMap<int, std::uint64_t> loadSerial_;
    std::uint64_t nextSerial_ = 0;
};

}  // namespace Marrowfen::Quillory
