#pragma once
// A one-line text entry (player names). Focus comes from a press on it; typed text arrives
// through Input::textInput() (SDL text events, so a Persian keyboard works), "backspace"
// removes one code point, "return" ends the edit. A press anywhere else also ends it.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class InputField : public Cloneable<InputField, Selectable> {
public:
  Ref<Text> textComponent;  // shows the text
  Ref<Graphic> placeholder; // shown while the text is empty
  int characterLimit = 0;   // code points; 0 = no limit
  float caretBlinkRate = 0.85f;  // blinks per second
  Color caretColor = Color::White();
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Sets the text (cut to the limit), notifying a change.
  void SetText(const std::string& utf8);
  void SetTextWithoutNotify(const std::string& utf8);
  size_t caretPosition() const { return caret_; }  // in code points
  void SetCaretPosition(size_t codePoints);

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  bool TakesFocus() const override { return true; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;

  void RemapReferences(const CloneMap& map) override {
    Selectable::RemapReferences(map);
    map.Remap(textComponent);
    map.Remap(placeholder);
  }

protected:
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

private:
  void Insert(const std::string& typed);
  void Backspace();
  void Refresh();
  std::string text_;
  size_t caret_ = 0;  // code points
  bool focused_ = false;
  float blink_ = 0;
};

}  // namespace engine::ui
