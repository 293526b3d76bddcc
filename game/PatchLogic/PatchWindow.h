#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/core/type_registry.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"

// The progress window of the patch flow: a progress bar with a tip line, and message boxes
// whose OK button sends the user's answer back to the flow.
class PatchWindow : public eng::Component {
public:
    class MessageBox {
    public:
        MessageBox(eng::GameObject& object, eng::ui::Label* content, eng::ui::Button* ok);
        void Show(const std::string& content, std::function<void()> ok);
        void Hide();
        void OnClickYes();
        bool IsShown() const;
        eng::GameObject* Object() const { return object_.Get(); }

    private:
        eng::Ref<eng::GameObject> object_;
        eng::Ref<eng::ui::Label> content_;
        std::function<void()> clickOk_;
    };

    void OnWake() override;
    void OnDestroyed() override;

    // Dispatches one patch message; any other message throws eng::NotImplementedError.
    void OnHandleEventMessage(const eng::Message& message);
    void ShowMessageBox(const std::string& content, std::function<void()> ok);

    const std::vector<std::unique_ptr<MessageBox>>& MsgBoxList() const { return _msgBoxList; }
    eng::ui::Slider* ProgressBar() const { return slider_.Get(); }
    eng::ui::Label* Tips() const { return tips_.Get(); }
    std::size_t ListenerCount() const { return listeners_.Count(); }

private:
    std::vector<std::unique_ptr<MessageBox>> _msgBoxList;
    eng::Ref<eng::GameObject> _messageBoxObj;
    eng::Ref<eng::ui::Slider> slider_;
    eng::Ref<eng::ui::Label> tips_;
    eng::ListenerGroup listeners_;
};

// Registers the window under "PatchWindow", so the boot scene can carry it; a second call does
// nothing.
void RegisterPatchWindowTypes(eng::TypeRegistry& types);
