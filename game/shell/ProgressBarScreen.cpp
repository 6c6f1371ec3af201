/*
 * Fills two kinds of screen bar from a fraction held to 0..1, and shows a value that is not finite
 * as empty.
 */
#include "game/shell/ProgressBarScreen.h"

#include <algorithm>
#include <charconv>
#include <cmath>

std::string BarNumberText(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the string is cut at the returned end pointer.
  return std::string(buf, r.ptr);
}

void ProgresBar::Show(float value, float capecity) {
  // An empty capacity shows an empty bar rather than a NaN fill.
  const float fill = capecity != 0.f ? value / capecity : 0.f;
  if (progesBar) progesBar->fillAmount = std::isfinite(fill) ? std::clamp(fill, 0.f, 1.f) : 0.f;
  if (value_txt) value_txt->text = BarNumberText(capecity) + "/" + BarNumberText(value);
}

void ProgresBar::ShowJustValue(float value, const std::string& number) {
  if (progesBar) progesBar->fillAmount = std::isfinite(value) ? std::clamp(value, 0.f, 1.f) : 0.f;
  if (value_txt) value_txt->text = number;
}

void AnimatedProgressbar::Init() {
  if (m_isInit || !m_barUI) return;
  m_initUvRectWidth = m_barUI->uvRect.w;
  m_isInit = true;
}

void AnimatedProgressbar::FillAmount(float fill) {
  // A fill may be set before Awake; without this call the later Init would remember the already
  // scaled width as the full one.
  Init();
  m_fillAmount = std::isfinite(fill) ? std::clamp(fill, 0.f, 1.f) : 0.f;
  if (!m_barUI) return;
  m_barUI->transform().localScale.x = m_fillAmount;
  m_barUI->uvRect.w = m_initUvRectWidth * m_fillAmount;
}

void AnimatedProgressbar::Update() {
  if (m_barUI) m_barUI->uvRect.x -= m_speed;
}
