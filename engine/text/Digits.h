#pragma once
// How numbers are shown. The texts a program keeps (saved amounts, "1.5K", "00:59") stay in
// Latin digits; a digit shape turns them into what a reader of the language expects on screen:
//   Persian: 0-9 become ۰-۹, a "." between digits the decimal sign «٫», a "," between digits the
//   thousands sign «٬», and a sign before a number ("-10", "+60") is tied to the number so that
//   it stands on the number's left in a right-to-left line as well (not "10-").
#include <string>
#include <string_view>

namespace engine::text {

enum class DigitShape { Latin, Persian };

// The shown form of a UTF-8 text; Latin returns it unchanged.
std::string ShapeDigits(std::string_view utf8, DigitShape shape);

// "persian" / "latin" (as content names them); false for anything else.
bool ParseDigitShape(std::string_view name, DigitShape& out);

}  // namespace engine::text
