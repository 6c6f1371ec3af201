/*
 * Edits UTF-8 text from the scene's input while focused and shows it through a text component, a
 * caret and a placeholder. The caret counts characters as utf8::Length does and is turned into a
 * byte offset where the string is cut or drawn. Focus goes through the UISystem if there is one;
 * otherwise the field selects and deselects itself. Update applies the keys, then LateUpdate
 * pushes the result to the components.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

void InputField::SetTextWithoutNotify(const std::string& utf8) {
  text_ = utf8::Sanitize(utf8);
  if (characterLimit > 0 && utf8::Length(text_) > static_cast<size_t>(characterLimit))
    text_ = utf8::Prefix(text_, static_cast<size_t>(characterLimit));
  caret_ = utf8::Length(text_);
  Refresh();
}

void InputField::SetText(const std::string& utf8) {
  const std::string before = text_;
  SetTextWithoutNotify(utf8);
  // Compared after cleaning and cutting, so input that ends as the same text raises no event.
  if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::SetCaretPosition(size_t cp) {
  caret_ = std::min(cp, utf8::Length(text_));
  blink_ = 0;
  Refresh();
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (auto* ui = UISystem::Of(scene()))
    ui->SetFocus(this);
  else
    OnSelect();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Clears the system's focus only when this field holds it, leaving another field's focus alone.
  if (auto* ui = UISystem::Of(scene()); ui && ui->focus() == this)
    ui->SetFocus(nullptr);
  else
    OnDeselect();
}

void InputField::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  blink_ = 0;
}

void InputField::OnSelect() {
  if (!IsInteractable()) return;
  focused_ = true;
  caret_ = utf8::Length(text_);
  blink_ = 0;
  Refresh();
}

void InputField::OnDeselect() {
  if (!focused_) return;
  // Cleared before the event, so a listener that deactivates the field again does not raise
  // onEndEdit twice.
  focused_ = false;
  Refresh();
  onEndEdit.Invoke(text_);
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::Insert(const std::string& typed) {
  std::string clean = utf8::Sanitize(typed);
  if (clean.empty()) return;
  if (characterLimit > 0) {
    const size_t have = utf8::Length(text_);
    // Tested before subtracting, since an unsigned difference would wrap. A limit of 10 with 8
    // present leaves room for 2.
    const size_t room = have >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - have;
    clean = utf8::Prefix(clean, room);
    if (clean.empty()) return;
  }
  const size_t at = utf8::Offset(text_, caret_);
  text_.insert(at, clean);
  caret_ += utf8::Length(clean);
  onValueChanged.Invoke(text_);
}

void InputField::Backspace() {
  if (caret_ == 0 || text_.empty()) return;
  const size_t end = utf8::Offset(text_, caret_);
  utf8::EraseBefore(text_, end);
  --caret_;
  onValueChanged.Invoke(text_);
}

void InputField::Update() {
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  const Input& in = scene().input;
  if (!in.textInput().empty()) Insert(in.textInput());
  if (in.GetKeyDown("backspace")) Backspace();
  if (in.GetKeyDown("delete") && caret_ < utf8::Length(text_)) {
    // Deletes forwards by stepping over the next character and erasing back: the caret goes from 2
    // to 3 and returns to 2.
    ++caret_;
    Backspace();
  }
  // Caret keys move in reading order: in a right-to-left text "left" goes towards the end.
  const bool rtl = textComponent ? textComponent->rtl : true;
  // Moving down is guarded because the unsigned caret would wrap below 0; moving up is capped in
  // SetCaretPosition.
  if (in.GetKeyDown("left")) SetCaretPosition(rtl ? caret_ + 1 : (caret_ > 0 ? caret_ - 1 : 0));
  if (in.GetKeyDown("right")) SetCaretPosition(rtl ? (caret_ > 0 ? caret_ - 1 : 0) : caret_ + 1);
  if (in.GetKeyDown("home")) SetCaretPosition(0);
  if (in.GetKeyDown("end")) SetCaretPosition(utf8::Length(text_));
  if (in.GetKeyDown("return") || in.GetKeyDown("enter") || in.GetKeyDown("keypad enter")) DeactivateInputField();
}

void InputField::LateUpdate() {
  Selectable::LateUpdate();
  blink_ += scene().time.unscaledDeltaTime;
  Refresh();
}

void InputField::Refresh() {
  if (Text* t = textComponent.get()) {
    t->text = text_;
    // The caret counts bytes of the text as typed: what is typed is shown as typed.
    t->digits = text::DigitShape::Latin;
    // At a rate of 2 the caret shows while blink_ runs from 0 to 0.25 and hides until 0.5.
    // Resetting blink_ to 0 therefore shows it at once.
    const bool on = focused_ && (caretBlinkRate <= 0 || std::fmod(blink_ * caretBlinkRate, 1.f) < 0.5f);
    t->caretIndex = on ? static_cast<int>(utf8::Offset(text_, caret_)) : -1;
    t->caretColor = caretColor;
  }
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

}  // namespace engine::ui
