/*
 * Turns open and close messages into screens placed on named canvases. OnWake reads the
 * declarations of the classes this manager takes; OnOpenUI matches a message against them, and
 * OpenAsync loads the template, attaches it to its canvas and runs the screen's OpenUI. A class
 * passes from pending_ to openScreens_, with an entry in opening_ while its OpenUI runs, and these
 * containers decide whether a further open or close is refused, deferred or carried out. Screens
 * and canvases are held weakly, so a null from Get means the object has gone.
 */
#include "Hotfix/UI/Base/UIMgr.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "Hotfix/UI/Base/ResMgr.h"
#include "Hotfix/UI/Base/UIAttributeConfig.h"
#include "Hotfix/UI/Base/UIChangeCounters.h"
#include "Hotfix/UI/Base/UIResourceHolder.h"
#include "engine/assets/field_io.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

using UIEventDefine::ChangeUICanvasToScreenSpaceCameraMode;
using UIEventDefine::CloseUI;
using UIEventDefine::OpenUI;

const char* TypeName(EUIType t) {
    switch (t) {
        case EUIType::Common:
            return "Common";
        case EUIType::MainCity:
            return "MainCity";
        case EUIType::Combat:
            return "Combat";
    }
    return "Unknown";
}

eng::ui::Camera* UICamera() {
    return UICameraHooks::camera ? UICameraHooks::camera() : nullptr;
}

}  // namespace

// The distances go in before the canvases are made, because GetOrCreateCanvas reads them. ResMgr
// is told last, when listeners, declarations and canvases are in place.
void UIMgr::OnWake() {
    listeners_.Add<OpenUI>(eng::Delegate<void(const OpenUI&)>(
        this, "UIMgr.OnOpenUI", [this](const OpenUI& m) { OnOpenUI(m); }));
    listeners_.Add<CloseUI>(eng::Delegate<void(const CloseUI&)>(
        this, "UIMgr.OnCloseUI", [this](const CloseUI& m) { OnCloseUI(m); }));
    listeners_.Add<ChangeUICanvasToScreenSpaceCameraMode>(
        eng::Delegate<void(const ChangeUICanvasToScreenSpaceCameraMode&)>(
            this, "UIMgr.OnChangeUICanvasRenderMode",
            [this](const ChangeUICanvasToScreenSpaceCameraMode& m) {
                OnChangeUICanvasRenderMode(m);
            }));
    for (const auto& d : DistAry)
        canvasDistance_[d.CanvasName] = d.PlaneDistance;
    RebuildDeclarations();
    for (const auto& d : DistAry)
        GetOrCreateCanvas(d.CanvasName);
    ResMgr::Instance().OnUIMgrAwake();
}

// Keeps the entries whose class is registered and whose category is Common or the managed one: a
// manager set to Combat takes Common and Combat entries and passes over MainCity. Without the
// resource the list stays empty, so OnOpenUI refuses each request.
void UIMgr::RebuildDeclarations() {
    declarations_.clear();
    auto config = eng::Resources::Load<UIAttributeConfig>("UIAttributeConfig");
    if (!config) {
        eng::LogError("[UIMgr] resource UIAttributeConfig not found: no screen can open");
        return;
    }
    const eng::TypeRegistry& types = eng::Engine::Current()->Types();
    for (const auto& entry : config->dataList) {
        const eng::TypeInfo* type = types.ByFullName(entry.FullTypeName);
        if (type == nullptr)
            continue;
        if (entry.UIType != EUIType::Common && entry.UIType != _managedUIType)
            continue;
        TinyGameUIAttribute attr(entry.UIType);
        attr.CanvasName = entry.CanvasName;
        attr.DisplayOrder = entry.DisplayOrder;
        // A repeated class takes the later attributes but keeps its first position, which matters
        // because an open by name stops at the first match.
        auto it = std::find_if(declarations_.begin(), declarations_.end(),
                               [type](const auto& p) { return p.first == type; });
        if (it != declarations_.end())
            it->second = attr;
        else
            declarations_.emplace_back(type, attr);
    }
    eng::Resources::Unload(config);
}

// The pointer leads into declarations_, so it holds only until the next RebuildDeclarations, which
// OnWake alone calls.
const TinyGameUIAttribute* UIMgr::Declaration(const eng::TypeInfo* type) const {
    for (const auto& [t, attr] : declarations_)
        if (t == type)
            return &attr;
    return nullptr;
}

std::string UIMgr::ManagedTypeName() const {
    return TypeName(_managedUIType);
}

// A live cached canvas comes back as it is; mode, camera and distance are set only when a name is
// first resolved or its canvas has died. An object of that name already in the world is preferred
// to a new one under the manager, and gains a canvas if it has none.
eng::ui::Canvas* UIMgr::GetOrCreateCanvas(const std::string& name) {
    if (auto it = canvases_.find(name); it != canvases_.end()) {
        if (auto* c = it->second.Get())
            return c;
        canvases_.erase(it);
    }
    eng::GameObject* object = GetWorld().Find(name);
    eng::ui::Canvas* canvas = object ? object->GetComponent<eng::ui::Canvas>() : nullptr;
    if (object == nullptr)
        object = &GetWorld().CreateObject(name, &GetTransform());
    if (canvas == nullptr) {
        canvas = &object->AddComponent<eng::ui::Canvas>();
        canvas->SetRenderMode(eng::ui::Canvas::RenderMode::Overlay);
        if (!object->GetComponent<eng::ui::CanvasHitTester>())
            object->AddComponent<eng::ui::CanvasHitTester>();
    }
    canvas->SetRenderMode(eng::ui::Canvas::RenderMode::Camera);
    canvas->SetCamera(UICamera());
    auto d = canvasDistance_.find(name);
    canvas->SetPlaneDistance(d != canvasDistance_.end() ? d->second : DefaultPlaneDistance);
    canvases_[name] = canvas;
    return canvas;
}

// A screen that throws is logged and still treated as open, so OpenAsync goes on to clear opening_
// and sort the canvas. A missing parameter reaches the screen as AnyRef::Empty().
void UIMgr::CallOpen(Screen& screen, const eng::AnyRef& param) {
    try {
        screen.OpenUI(param ? param : eng::AnyRef::Empty());
    } catch (const std::exception& e) {
        eng::LogError(std::string("OpenUI 失败: ") + e.what());
    }
}

void UIMgr::CallClose(Screen& screen, const eng::AnyRef& param) {
    try {
        screen.CloseUI(param ? param : eng::AnyRef::Empty());
    } catch (const std::exception& e) {
        eng::LogError(std::string("CloseUI 失败: ") + e.what());
    }
}

void UIMgr::OnOpenUI(const eng::Message& message) {
    const auto* m = dynamic_cast<const OpenUI*>(&message);
    if (m == nullptr) {
        eng::LogError("无效的打开UI事件或UI类型为空");
        return;
    }
    std::string name = m->MUIName;
    if (name.empty() && m->MUIType != nullptr)
        name = m->MUIType->shortName;
    const eng::TypeInfo* type = nullptr;
    std::string canvasName;
    for (const auto& [t, attr] : declarations_) {
        if (t->shortName == name) {
            type = t;
            canvasName = attr.CanvasName;
            break;
        }
    }
    if (type == nullptr || canvasName.empty()) {
        eng::LogWarning(
            fmt::format("UI类型 {} 不属于当前管理器({})管理的类型", name, ManagedTypeName()));
        return;
    }
    if (IsUIOpen(type) || pending_.count(type) != 0) {
        eng::LogInfo("UI " + name + " 已存在");
        return;
    }
    // Marked before the coroutine starts: if the load finished without suspending, an insert made
    // afterwards would leave the class pending and block later opens.
    pending_.insert(type);
    OpenAsync(std::move(name), type, std::move(canvasName), m->MParams).Forget();
}

// Runs past the return of OnOpenUI, so the arguments are taken by value and the manager is fetched
// again after the load and after the screen's OpenUI. Each failure path destroys the instance, if
// there is one, and leaves no entry in openScreens_.
eng::Task<> UIMgr::OpenAsync(std::string name, const eng::TypeInfo* type, std::string canvasName,
                             eng::AnyRef param) {
    eng::Ref<UIMgr> self(this);
    eng::GameObject* instance = nullptr;
    std::string failure;
    try {
        instance = co_await ResMgr::Instance().GetUIObjectAsync(name);
    } catch (const std::exception& e) {
        // Logged below like a load that gave nothing, so the class is not left pending.
        failure = e.what();
    }
    UIMgr* mgr = self.Get();
    if (mgr == nullptr || mgr->IsPendingDestroy()) {
        // The scene ended while the template loaded: nothing may outlive it.
        if (instance != nullptr)
            eng::Destroy(*instance);
        co_return;
    }
    // Cleared ahead of the failure exits below, so that a failed open can be tried again.
    mgr->pending_.erase(type);
    if (instance == nullptr) {
        eng::LogError("--加载UI " + name + " 失败--" + (failure.empty() ? "" : " " + failure));
        co_return;
    }
    eng::ui::Canvas* canvas = mgr->GetOrCreateCanvas(canvasName);
    if (canvas == nullptr) {
        eng::LogError("无法获取画布: " + canvasName + "---Name=" + name);
        eng::Destroy(*instance);
        co_return;
    }
    instance->GetTransform().SetParent(&canvas->GetTransform(), false);
    auto* screen = dynamic_cast<Screen*>(instance->GetComponent(*type));
    if (screen == nullptr) {
        // An unmanaged instance would sit on screen for good.
        eng::LogError("UI " + name + ": template has no " + type->fullName + " component");
        eng::Destroy(*instance);
        co_return;
    }
    // Recorded as open before its OpenUI runs, so that a close the screen sends from its own
    // onOpen finds it (and a second open of the class meanwhile is refused).
    auto& link = instance->AddComponent<UIMgrScreenLink>();
    link.manager = mgr;
    link.type = type;
    NoteScreensChanged();
    mgr->openScreens_[type] = screen;
    // An empty optional means that OpenUI is running and no close has come; OnCloseUI puts the
    // parameter of the first close into it.
    mgr->opening_[type] = std::nullopt;
    mgr->CallOpen(*screen, param);
    mgr = self.Get();
    if (mgr == nullptr)
        co_return;
    std::optional<eng::AnyRef> closeAsked;
    // The entry goes before the close is carried out; left behind, it would make OnCloseUI store
    // later closes of this class instead of acting on them.
    if (auto it = mgr->opening_.find(type); it != mgr->opening_.end()) {
        closeAsked = std::move(it->second);
        mgr->opening_.erase(it);
    }
    mgr->SortCanvas(canvasName);
    eng::LogInfo("成功打开UI: " + name);
    if (closeAsked)
        mgr->CloseOpenScreen(type, *closeAsked);
}

// An undeclared class gets a warning, while a declared one that is not open is passed over
// silently. That includes a class whose template is still loading, as it enters openScreens_ only
// afterwards.
void UIMgr::OnCloseUI(const eng::Message& message) {
    const auto* m = dynamic_cast<const CloseUI*>(&message);
    if (m == nullptr || m->MUIType == nullptr) {
        eng::LogError("无效的关闭UI事件或UI类型为空");
        return;
    }
    const TinyGameUIAttribute* attr = Declaration(m->MUIType);
    if (attr == nullptr) {
        eng::LogWarning(fmt::format("UI类型 {} 不属于当前管理器({})管理的类型",
                                    m->MUIType->shortName, ManagedTypeName()));
        return;
    }
    if (openScreens_.count(m->MUIType) == 0)
        return;
    if (auto it = opening_.find(m->MUIType); it != opening_.end()) {
        // Inside the screen's own OpenUI: closed once that returns (the first close counts).
        if (!it->second)
            it->second = m->MParams;
        return;
    }
    CloseOpenScreen(m->MUIType, m->MParams);
}

// The entry stays in the map while CloseUI runs, so IsUIOpen still answers true and a reopen from
// inside it is refused. It is then erased by key, since the screen's code may have changed the map
// and left the iterator invalid.
void UIMgr::CloseOpenScreen(const eng::TypeInfo* type, const eng::AnyRef& param) {
    auto it = openScreens_.find(type);
    if (it == openScreens_.end())
        return;
    Screen* screen = it->second.Get();
    if (screen != nullptr) {
        CallClose(*screen, param);
        eng::Destroy(screen->GetObject());
    }
    openScreens_.erase(type);
    if (const TinyGameUIAttribute* attr = Declaration(type))
        SortCanvas(attr->CanvasName);
    eng::LogInfo("成功关闭UI: " + type->shortName);
}

// The visibility hook runs first, so the camera is asked for once it has been shown. Only canvases
// already in canvases_ change; one resolved later starts in Camera mode whatever the last message
// said.
void UIMgr::OnChangeUICanvasRenderMode(const ChangeUICanvasToScreenSpaceCameraMode& m) {
    if (UICameraHooks::setCameraVisible)
        UICameraHooks::setCameraVisible(m.MIsCamera);
    eng::ui::Camera* camera = m.MIsCamera ? UICamera() : nullptr;
    for (const auto& [name, ref] : canvases_) {
        eng::ui::Canvas* canvas = ref.Get();
        if (canvas == nullptr)
            continue;
        if (m.MIsCamera) {
            canvas->SetRenderMode(eng::ui::Canvas::RenderMode::Camera);
            canvas->SetCamera(camera);
            auto d = canvasDistance_.find(name);
            canvas->SetPlaneDistance(d != canvasDistance_.end() ? d->second : DefaultPlaneDistance);
        } else {
            canvas->SetRenderMode(eng::ui::Canvas::RenderMode::Overlay);
        }
    }
}

// Lower display orders end at higher sibling indices: orders 1, 5 and 3 sort to 1, 3, 5, then 5
// goes to index 0, 3 to index 1 and 1 to index 2. Equal orders follow the map's key order,
// reversed by the loop.
void UIMgr::SortCanvas(const std::string& canvasName) {
    std::vector<std::pair<int, eng::Transform*>> pairs;
    for (const auto& [type, ref] : openScreens_) {
        const TinyGameUIAttribute* attr = Declaration(type);
        Screen* screen = ref.Get();
        if (attr == nullptr || screen == nullptr || attr->CanvasName != canvasName)
            continue;
        pairs.emplace_back(attr->DisplayOrder, &screen->GetTransform());
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const int n = static_cast<int>(pairs.size());
    // Placed from index 0 upwards, so each move leaves the ones already placed where they are.
    for (int i = n - 1; i >= 0; --i)
        pairs[static_cast<std::size_t>(i)].second->SetSiblingIndex(n - 1 - i);
    NoteScreensChanged();
}

bool UIMgr::IsUIOpen(const eng::TypeInfo* type) const {
    return openScreens_.count(type) != 0;
}

void UIMgr::CloseUIsOfTypes(const std::set<EUIType>* types) {
    if (types == nullptr || types->empty())
        return;
    // Gathered first because closing a screen erases from openScreens_, which would break a loop
    // over it.
    std::vector<const eng::TypeInfo*> classes;
    for (const auto& [type, ref] : openScreens_) {
        const TinyGameUIAttribute* attr = Declaration(type);
        if (attr != nullptr && types->count(attr->UIType) != 0)
            classes.push_back(type);
    }
    for (const eng::TypeInfo* type : classes) {
        // Looked up again, as the CloseUI of an earlier screen may have closed this one.
        auto it = openScreens_.find(type);
        const TinyGameUIAttribute* attr = Declaration(type);
        if (it == openScreens_.end() || attr == nullptr)
            continue;
        if (Screen* screen = it->second.Get()) {
            CallClose(*screen, eng::AnyRef::Empty());
            eng::Destroy(screen->GetObject());
        }
        openScreens_.erase(type);
        SortCanvas(attr->CanvasName);
        eng::LogInfo("[UIMgr] 切换清理关闭UI: " + type->shortName);
    }
}

void UIMgrScreenLink::OnWake() {
    NoteScreensChanged();
}

// Closes through the manager only when the manager's object is going down too; in an ordinary
// close, CloseOpenScreen deals with the entry itself.
void UIMgrScreenLink::OnDestroyed() {
    NoteScreensChanged();
    UIMgr* mgr = manager.Get();
    if (mgr != nullptr && mgr->GetObject().IsPendingDestroy())
        mgr->CloseForTeardown(type);
}

// Erased before CloseUI runs, so the manager's own OnDestroyed does not close the screen a second
// time. The object is already being destroyed, so it is not passed to Destroy.
void UIMgr::CloseForTeardown(const eng::TypeInfo* type) {
    auto it = openScreens_.find(type);
    if (it == openScreens_.end())
        return;
    Screen* screen = it->second.Get();
    openScreens_.erase(it);
    if (screen != nullptr)
        CallClose(*screen, eng::AnyRef::Empty());
}

// Listeners go first, so messages sent by closing screens no longer reach this manager. The map is
// moved into a local one, which keeps the loop steady if a CloseUI touches openScreens_. Screens
// on canvases outside the manager's tree are still listed and are destroyed here.
void UIMgr::OnDestroyed() {
    listeners_.RemoveAllListener();
    auto open = std::move(openScreens_);
    openScreens_.clear();
    for (auto& [type, ref] : open) {
        if (Screen* screen = ref.Get()) {
            CallClose(*screen, eng::AnyRef::Empty());
            eng::Destroy(screen->GetObject());
        }
    }
    pending_.clear();
}

void RegisterUIMgrTypes(eng::TypeRegistry& types) {
    if (types.Of<UIMgr>() != nullptr)
        return;
    RegisterUIAttributeConfigTypes(types);
    const eng::TypeInfo* category = types.Of<EUIType>();
    if (category == nullptr)
        category = &types.RegisterEnum<EUIType>("Marrowfen.Quillory.EUIType",
                                                {{"Common", 0}, {"MainCity", 1}, {"Combat", 2}});
    auto& distance =
        types.Register<CanvasDistance>("Marrowfen.Quillory.CanvasDistance")
            .Creatable()
            .Field("CanvasName", &CanvasDistance::CanvasName, eng::FieldKind::String)
            .Field("PlaneDistance", &CanvasDistance::PlaneDistance, eng::FieldKind::Float)
            .Info();
    // The list type refers to its element type, and the manager's fields to the list and the enum,
    // so each is registered before its first use.
    auto& distances = eng::RegisterListType<CanvasDistance>(
        types, "Marrowfen.Quillory.CanvasDistanceList", eng::FieldKind::Struct, &distance);
    types.Register<UIMgr>("Marrowfen.Quillory.UIMgr")
        .Field("_managedUIType", &UIMgr::_managedUIType, eng::FieldKind::Enum, category)
        .Field("DistAry", &UIMgr::DistAry, eng::FieldKind::List, &distances);
    types.Register<UIResourceHolder>("Marrowfen.Quillory.UIResourceHolder");
    types.Register<UIMgrScreenLink>("Marrowfen.Quillory.UIMgrScreenLink");
}

}  // namespace Marrowfen::Quillory
