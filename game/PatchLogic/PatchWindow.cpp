/*
 * Shows the patch flow's progress and asks the user to confirm or retry. OnWake finds the controls
 * and the message box template, then subscribes to the patch messages. OnHandleEventMessage turns
 * a message into a tip, a bar position or a message box, and the box's OK callback sends the
 * matching user message back over the bus. Boxes are cloned from the template and reused once
 * hidden.
 */
#include "PatchLogic/PatchWindow.h"

#include <fmt/format.h>

#include "PatchLogic/PatchEventDefine.h"
#include "engine/assets/object_tree.h"
#include "engine/core/errors.h"
#include "engine/log/log.h"

namespace {
// Looks up a control by its path below root. A missing object and an object without a T both give
// null and the same log line, so callers go on without that control.
template <typename T>
T* FindPart(eng::GameObject& root, const char* path) {
    eng::Transform* t = root.GetTransform().Find(path);
    T* c = t ? t->GetObject().GetComponent<T>() : nullptr;
    if (!c)
        eng::LogError(fmt::format("PatchWindow: \"{}\" is missing or of the wrong kind", path));
    return c;
}

// Divides by 1024 * 1024, so 1572864 bytes give 1.5.
double Megabytes(std::int64_t bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}
}  // namespace

PatchWindow::MessageBox::MessageBox(eng::GameObject& object, eng::ui::Label* content,
                                    eng::ui::Button* ok)
    : object_(&object), content_(content) {
    // The click handler captures this, so a MessageBox must stay at one address; the window
    // therefore holds its boxes through unique_ptr, and growth of the list does not move them.
    // Without a button the box can still be shown but has nothing to click.
    if (ok)
        ok->OnClick().Add(std::function<void()>([this] { OnClickYes(); }));
}

void PatchWindow::MessageBox::Show(const std::string& content, std::function<void()> ok) {
    if (eng::ui::Label* l = content_.Get())
        l->SetText(content);
    clickOk_ = std::move(ok);
    if (eng::GameObject* o = object_.Get()) {
        o->SetActive(true);
        // Puts the box last among its siblings, so a reused box comes after the ones shown before
        // it.
        o->GetTransform().SetAsLastSibling();
    }
}

void PatchWindow::MessageBox::Hide() {
    if (eng::ui::Label* l = content_.Get())
        l->SetText("");
    clickOk_ = nullptr;
    if (eng::GameObject* o = object_.Get())
        o->SetActive(false);
}

void PatchWindow::MessageBox::OnClickYes() {
    // The callback may show this box again; keep it alive through the call.
    auto callback = std::move(clickOk_);
    // A moved-from std::function has an unspecified state, so it is cleared explicitly; a second
    // click then finds no callback and just hides the box.
    clickOk_ = nullptr;
    if (callback)
        callback();
    // Hidden only after the callback: until then this box counts as shown, so a message box
    // requested during the callback takes another one. Hiding first would let that request reuse
    // this box.
    Hide();
}

bool PatchWindow::MessageBox::IsShown() const {
    // A destroyed object also counts as not shown, which is why ShowMessageBox checks Object() as
    // well before reusing a box.
    eng::GameObject* o = object_.Get();
    return o && o->ActiveSelf();
}

void PatchWindow::OnWake() {
    eng::GameObject& root = GetObject();
    slider_ = eng::Ref<eng::ui::Slider>(FindPart<eng::ui::Slider>(root, "UIWindow/Slider"));
    tips_ = eng::Ref<eng::ui::Label>(FindPart<eng::ui::Label>(root, "UIWindow/Slider/txt_tips"));
    if (eng::ui::Label* t = tips_.Get())
        t->SetText("Initializing the game world !");
    // The path must match the object's name letter for letter, including this spelling.
    if (eng::Transform* box = root.GetTransform().Find("UIWindow/MessgeBox")) {
        _messageBoxObj = eng::Ref<eng::GameObject>(&box->GetObject());
        // The template itself stays hidden; ShowMessageBox shows clones of it.
        box->GetObject().SetActive(false);
    } else {
        eng::LogError("PatchWindow: \"UIWindow/MessgeBox\" is missing");
    }
    using namespace PatchEventDefine;
    // The generic lambda accepts each concrete message type and passes it on as eng::Message, so
    // one handler serves all the subscriptions. They come last in OnWake, when the controls have
    // been looked up.
    auto handler = [this](const auto& m) { OnHandleEventMessage(m); };
    listeners_.Add<InitializeFailed>({this, "OnHandleEventMessage", handler});
    listeners_.Add<PatchStepsChange>({this, "OnHandleEventMessage", handler});
    listeners_.Add<FoundUpdateFiles>({this, "OnHandleEventMessage", handler});
    listeners_.Add<DownloadUpdate>({this, "OnHandleEventMessage", handler});
    listeners_.Add<PackageVersionRequestFailed>({this, "OnHandleEventMessage", handler});
    listeners_.Add<PackageManifestUpdateFailed>({this, "OnHandleEventMessage", handler});
    listeners_.Add<WebFileDownloadFailed>({this, "OnHandleEventMessage", handler});
}

void PatchWindow::OnDestroyed() {
    listeners_.RemoveAllListener();
}

void PatchWindow::OnHandleEventMessage(const eng::Message& message) {
    using namespace PatchEventDefine;
    if (dynamic_cast<const InitializeFailed*>(&message)) {
        // The callback captures nothing and only sends a message, so the window never calls the
        // patch operation directly. The other boxes below answer in the same way.
        ShowMessageBox("Failed to initialize package !",
                       [] { UserEventDefine::UserTryInitialize::SendEventMessage(); });
    } else if (auto* steps = dynamic_cast<const PatchStepsChange*>(&message)) {
        if (eng::ui::Label* t = tips_.Get())
            t->SetText(steps->Tips);
        eng::LogInfo(steps->Tips);
    } else if (auto* found = dynamic_cast<const FoundUpdateFiles*>(&message)) {
        ShowMessageBox(fmt::format("Found update patch files, Total count {} Total szie {:.1f}MB",
                                   found->TotalCount, Megabytes(found->TotalSizeBytes)),
                       [] { UserEventDefine::UserBeginDownloadWebFiles::SendEventMessage(); });
    } else if (auto* d = dynamic_cast<const DownloadUpdate*>(&message)) {
        if (eng::ui::Slider* s = slider_.Get())
            s->SetValue(d->TotalDownloadCount > 0 ? static_cast<float>(d->CurrentDownloadCount) /
                                                        static_cast<float>(d->TotalDownloadCount)
                                                  : 0.f);
        if (eng::ui::Label* t = tips_.Get())
            t->SetText(fmt::format("{}/{} {:.1f}MB/{:.1f}MB", d->CurrentDownloadCount,
                                   d->TotalDownloadCount, Megabytes(d->CurrentDownloadSizeBytes),
                                   Megabytes(d->TotalDownloadSizeBytes)));
    } else if (dynamic_cast<const PackageVersionRequestFailed*>(&message)) {
        ShowMessageBox("Failed to request package version, please check the network status.",
                       [] { UserEventDefine::UserTryRequestPackageVersion::SendEventMessage(); });
    } else if (dynamic_cast<const PackageManifestUpdateFailed*>(&message)) {
        ShowMessageBox("Failed to update patch manifest, please check the network status.",
                       [] { UserEventDefine::UserTryUpdatePackageManifest::SendEventMessage(); });
    } else if (auto* failed = dynamic_cast<const WebFileDownloadFailed*>(&message)) {
        ShowMessageBox("Failed to download file : " + failed->FileName,
                       [] { UserEventDefine::UserTryDownloadWebFiles::SendEventMessage(); });
    } else {
        throw eng::NotImplementedError(message.TypeName());
    }
}

void PatchWindow::ShowMessageBox(const std::string& content, std::function<void()> ok) {
    MessageBox* box = nullptr;
    for (auto& b : _msgBoxList) {
        // Reuses the first box whose object still exists and is hidden. Visible boxes are left
        // alone, so several can be open at once.
        if (b->Object() && !b->IsShown()) {
            box = b.get();
            break;
        }
    }
    if (!box) {
        eng::GameObject* tmpl = _messageBoxObj.Get();
        if (!tmpl) {
            eng::LogError("PatchWindow: no message box template");
            return;
        }
        // The clone goes under the template's own parent, beside it in the tree.
        eng::GameObject* clone = eng::Instantiate(*tmpl, tmpl->GetTransform().Parent());
        if (!clone)
            return;
        eng::Transform* text = clone->GetTransform().Find("txt_content");
        eng::Transform* okBtn = clone->GetTransform().Find("btn_ok");
        _msgBoxList.push_back(std::make_unique<MessageBox>(
            *clone, text ? text->GetObject().GetComponent<eng::ui::Label>() : nullptr,
            okBtn ? okBtn->GetObject().GetComponent<eng::ui::Button>() : nullptr));
        box = _msgBoxList.back().get();
    }
    box->Show(content, std::move(ok));
}

void RegisterPatchWindowTypes(eng::TypeRegistry& types) {
    // Of finds an earlier registration, which makes a repeated call harmless.
    if (!types.Of<PatchWindow>())
        types.Register<PatchWindow>("PatchWindow");
}
