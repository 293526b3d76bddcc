#pragma once

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Marrowfen::Quillory {

// One icon of a head bar's buff row: the buff's sprite and its stack count. Instanced from the
// template "HeadBuffIcon".
class HeadBuffIcon : public eng::Component {
public:
    eng::Ref<eng::ui::Image> Icon;
    eng::Ref<eng::ui::Label> Num;

    int MBuffId() const { return mBuffId; }
    int MBuffNum() const { return mBuffNum; }

    // Shows the buff's sprite (its head icon, per camp when the row asks for it, loaded without
    // waiting and hidden until it arrives) and the count. A buff without row or head icon keeps
    // the template's look and count. The buff id is not kept.
    void Initialized(int buffId, CombatCamp camp, int count);
    // Shows the count as a plain decimal number.
    void SetBuffNum(int count);

private:
    int mBuffId = 0;
    int mBuffNum = 0;
};

}  // namespace Marrowfen::Quillory
