#pragma once
// The game's modal dialog: a message with a submit button and an optional cancel button.
//   MessageController::instance->Show("اتصال برقرار نشد", [] { Retry(); }, true, {});
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "engine/ui/Builder.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/presentation/DefaultTexts.h"

class MessageController : public engine::Cloneable<MessageController> {
public:
  using Action = engine::Delegate<void()>;

  static inline engine::Ref<MessageController> instance;  // null once its object is gone

  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::ui::Text> message_txt;
  engine::Ref<engine::ui::Button> submit_btn;
  engine::Ref<engine::ui::Button> cancel_btn;

  // Shows the panel with the message. The submit button's old listeners are removed; with
  // _allowHideSubmit submitting also hides the dialog; then _submitAction runs. Without a cancel
  // action the cancel button is hidden; with one it is shown and runs it, then hides the dialog.
  void Show(const std::string& _message, Action _submitAction, bool _allowHideSubmit = true, Action _cancelAction = {});
  void Hide();

  // A dialog laid out in code on `canvas`: a dimming backdrop that swallows touches, the panel
  // with the message and the two buttons (by default the table's «OK» and «Cancel»). Returns the
  // controller (already the instance).
  static MessageController* Create(engine::ui::Builder& b, engine::ui::Parent canvas, const std::string& submitLabel = UiText("OK"),
                                   const std::string& cancelLabel = UiText("Cancel"));

  void RemapReferences(const engine::CloneMap& map) override;

protected:
  void Awake() override;
  void OnDestroy() override;
};
