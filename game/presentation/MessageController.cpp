/*
 * Runs one shared dialog: Create builds it and wires its fields, Awake publishes it as the
 * instance and hides it, and Show refills the text and buttons for each use. The controller sits
 * on a holder object above the panel, so Show and Hide can switch the panel while the controller
 * itself stays active. Each Show replaces the submit action, so the one from the previous message
 * does not run again.
 */
#include "game/presentation/MessageController.h"

#include "game/base/PerGame.h"

namespace {
// The bool exists for its initialiser, which registers the reset during static initialisation.
const bool registered = PerGame::OnReset([] { MessageController::instance = nullptr; });
}  // namespace

using engine::ui::Place;

void MessageController::Awake() {
  instance = this;
  if (auto* p = panel.get()) p->SetActive(false);
}

void MessageController::OnDestroy() {
  // A newer dialog may already have taken over the instance, so only the current holder clears it.
  if (instance == this) instance = nullptr;
}

void MessageController::Show(const std::string& _message, Action _submitAction, bool _allowHideSubmit, Action _cancelAction) {
  if (auto* p = panel.get()) p->SetActive(true);
  if (auto* t = message_txt.get()) t->text = _message;
  if (auto* submit = submit_btn.get()) {
    submit->onClick.RemoveAllListeners();
    // Added before the submit action, so an action that calls Show again leaves the new message
    // open.
    if (_allowHideSubmit) submit->onClick.AddListener(this, &MessageController::Hide);
    if (_submitAction) submit->onClick.AddListener(std::move(_submitAction));
  }
  if (auto* cancel = cancel_btn.get()) {
    if (!_cancelAction) {
      cancel->gameObject().SetActive(false);
    } else {
      cancel->gameObject().SetActive(true);
      cancel->onClick.RemoveAllListeners();
      cancel->onClick.AddListener(std::move(_cancelAction));
      cancel->onClick.AddListener(this, &MessageController::Hide);
    }
  }
}

void MessageController::Hide() {
  if (auto* p = panel.get()) p->SetActive(false);
}

void MessageController::RemapReferences(const engine::CloneMap& map) {
  map.Remap(panel);
  map.Remap(message_txt);
  map.Remap(submit_btn);
  map.Remap(cancel_btn);
}

MessageController* MessageController::Create(engine::ui::Builder& b, engine::ui::Parent canvas, const std::string& submitLabel,
                                             const std::string& cancelLabel) {
  using namespace engine::ui;
  engine::GameObject* holder = b.Object(canvas, "MessageController", Place::Fill());
  auto* backdrop = b.Image(holder, Place::Fill(), {}, engine::Color{0, 0, 0, 0.6f}, "panel");
  auto* box = b.Panel(backdrop, Place::Center({900, 620}), {}, "box");
  auto* text = b.Label(box, Place::Fill(Padding{40, 40, 40, 200}), "", 0, TextAnchor::MiddleCenter, "message_txt");
  auto* submit = b.Button(box, submitLabel, Place::At({0.75f, 1}, {340, 120}, {0, -40}), {}, "submit_btn");
  auto* cancel = b.Button(box, cancelLabel, Place::At({0.25f, 1}, {340, 120}, {0, -40}), {}, "cancel_btn");
  // Wire the fields before Awake runs, so the dialog starts hidden like a scene-made one.
  holder->SetActive(false);
  auto* mc = holder->AddComponent<MessageController>();
  // The panel is the backdrop, the parent of the box, so switching it off hides the dimming,
  // message and buttons together.
  mc->panel = &backdrop->gameObject();
  mc->message_txt = text;
  mc->submit_btn = submit;
  mc->cancel_btn = cancel;
  holder->SetActive(true);
  return mc;
}
