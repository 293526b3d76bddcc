/*
 * Fills, times and hides one kill-feed row. SetDate resets the look, shows the row and starts a
 * countdown in hideLeft_; OnFrame runs it down and ends in OnAnimOver, which a named message can
 * also reach earlier.
 */
#include "Hotfix/UI/RealTimeKillItem.h"

#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/InMatchControls.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace Q = Marrowfen::Quillory;

namespace {

// Walks depth first and does not test whether an object is active, so graphics on hidden children
// are found too.
void CollectGraphics(eng::Transform& t, std::vector<eng::ui::Graphic*>& out) {
    for (eng::ui::Graphic* g : t.GetObject().GetComponents<eng::ui::Graphic>())
        out.push_back(g);
    for (int i = 0; i < t.ChildCount(); ++i)
        CollectGraphics(*t.GetChild(i), out);
}

void Tint(eng::ui::Image* image, const eng::Color& colour) {
    if (image != nullptr)
        image->SetColor(colour);
}

}  // namespace

void RealTimeKillItem::OnWake() {
    itemAnimator = eng::Ref<eng::Animator>(GetObject().GetComponent<eng::Animator>());
}

// Looks again when the cached reference is empty, as before OnWake has run; gives null if the
// object has no animator.
eng::Animator* RealTimeKillItem::Anim() {
    if (itemAnimator.Get() == nullptr)
        itemAnimator = eng::Ref<eng::Animator>(GetObject().GetComponent<eng::Animator>());
    return itemAnimator.Get();
}

void RealTimeKillItem::SetDate(const std::string& inAtkerName, const std::string& inVictimName,
                               CombatCamp inAtkerCamp, CombatCamp inVictimCamp) {
    hideLeft_ = 0.f;
    ResetVisualState();
    GetObject().SetActive(true);
    auto& data = Q::GameDataMgr::Instance();
    // The tints follow the alpha reset and replace the whole colour, so these images end with the
    // camp colour's alpha, not with 1.
    Tint(AtkerBG.Get(), data.GetCampColor(inAtkerCamp));
    Tint(VictmBG.Get(), data.GetCampColor(inVictimCamp));
    Tint(ImgTq.Get(), data.GetCampFGColor(inAtkerCamp));
    if (eng::ui::Label* name = AtkerName.Get())
        name->SetText(inAtkerName);
    if (eng::ui::Label* name = VictimName.Get())
        name->SetText(inVictimName);
    if (eng::Animator* anim = Anim()) {
        // Comes after the tints, so whatever the animator writes for time 0 lands on top of them.
        anim->ResetToDefaults();
        anim->Evaluate(0.0);
    }
    hideLeft_ = DisplayDuration;
}

void RealTimeKillItem::ForceHide() {
    hideLeft_ = 0.f;
    OnAnimOver();
}

void RealTimeKillItem::OnAnimOver() {
    hideLeft_ = 0.f;
    // Puts the freed row behind its siblings, so those still showing move ahead of it.
    GetObject().GetTransform().SetAsLastSibling();
    GetObject().SetActive(false);
}

void RealTimeKillItem::ResetVisualState() {
    std::vector<eng::ui::Graphic*> graphics;
    CollectGraphics(GetObject().GetTransform(), graphics);
    for (eng::ui::Graphic* g : graphics) {
        eng::Color c = g->GetColor();
        c.a = 1.f;
        g->SetColor(c);
    }
}

void RealTimeKillItem::OnFrame() {
    if (hideLeft_ <= 0.f)
        return;
    // With frames of half a second, 3.0 reaches 0 in the sixth, and that same frame hides the row.
    hideLeft_ -= InMatch::FrameSeconds();
    if (hideLeft_ <= 0.f)
        OnAnimOver();
}

}  // namespace Hotfix::UI
