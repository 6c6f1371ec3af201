#pragma once
// What the name prompt accepts as a player name, before the game server has its say: the text
// trimmed of blanks at both ends, 1 to kMaxLength code points and at most kMaxBytes bytes (the
// server's own bound), without control, direction or other characters that change how the text
// around them shows (engine::text::IsHiddenControl). The zero-width non-joiner of Persian words
// is allowed.
#include <cstddef>
#include <string>

namespace user_name {

constexpr std::size_t kMaxLength = 16;
constexpr std::size_t kMaxBytes = 128;

enum class Verdict { Ok, Empty, TooLong, BadCharacter };

struct Checked {
  Verdict verdict = Verdict::Empty;
  std::string name;  // the trimmed text
};

Checked Check(const std::string& typed);

}  // namespace user_name
