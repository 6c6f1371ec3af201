/*
 * Trims the typed text, encodes it again and then judges it, so the name handed back is the
 * trimmed one whatever the verdict.
 */
#include "game/league/UserNameRules.h"

#include "engine/text/Utf8.h"

namespace user_name {

namespace {
// Blanks at either end: spaces, tabs, no-break and other Unicode spaces.
bool Blank(char32_t c) {
  return c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == '\n' || c == '\r';
}
}  // namespace

Checked Check(const std::string& typed) {
  const auto decoded = engine::text::DecodeUtf8(typed);
  const auto& cps = decoded.codepoints;
  size_t first = 0, last = cps.size();
  while (first < last && Blank(cps[first])) ++first;
  while (last > first && Blank(cps[last - 1])) --last;
  Checked out;
  for (size_t i = first; i < last; ++i) engine::text::AppendUtf8(out.name, cps[i]);
  // Nothing but blanks, or nothing typed, leaves both ends equal and the name empty.
  if (first == last) {
    out.verdict = Verdict::Empty;
    return out;
  }
  for (size_t i = first; i < last; ++i)
    if (engine::text::IsHiddenControl(cps[i])) {
      out.verdict = Verdict::BadCharacter;
      return out;
    }
  // Sixteen code points pass and seventeen do not; a name that is too long comes back uncut.
  out.verdict = last - first > kMaxLength || out.name.size() > kMaxBytes ? Verdict::TooLong : Verdict::Ok;
  return out;
}

}  // namespace user_name
