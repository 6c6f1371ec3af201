#pragma once
// Screen text (right to left by default, shaped with the fonts of engine/text) and world-space
// text (floating damage numbers, health numbers).
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Types.h"
#include "engine/text/Digits.h"
#include "engine/text/TextLayout.h"

namespace engine::ui {

class Text : public Cloneable<Text, Graphic> {
public:
  Text() { raycastTarget = false; }  // labels never swallow touches meant for what is under them
  Text(const Text&) = default;

  std::string text;  // UTF-8
  int fontSize = 40;  // reference pixels
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperRight;
  bool wrap = true;         // wrap at spaces to the rect's width
  float lineSpacing = 1.f;
  bool outline = false;
  Color outlineColor = Color::Black();
  float outlineWidth = 3.f;
  bool rtl = true;          // paragraph direction; false for left-to-right text
  // How digits are shown; unset: the shape the text service is told (the language's).
  std::optional<text::DigitShape> digits;
  // Shrinks the font (down to minSize) until the text fits its rect.
  bool bestFit = false;
  int minSize = 16;

  // Caret of an input field: byte offset into text, or -1 for none.
  int caretIndex = -1;
  Color caretColor = Color::White();
  float caretWidth = 4.f;

  void Draw(Painter& painter, const NodeGeometry& geometry) override;
  // Size of the laid-out text; maxWidth 0 = one line per paragraph.
  Vec2 GetPreferredSize(float maxWidth = 0) const;
  // The laid-out text inside a box (cached while nothing changes).
  const text::TextLayout& LayoutIn(Vec2 box) const;
  // The font size used for the box (fontSize, or smaller with bestFit).
  int FittedSize(Vec2 box) const;

  // What is shown: the text itself (a RichText strips its tags). It must follow from text alone:
  // a drawn text is kept while text and its looks stay the same.
  virtual std::string DisplayText() const { return text; }
  // What is laid out: DisplayText with its digits in the shown shape.
  std::string Shown() const;

protected:
  text::TextStyle Style(Vec2 box, int size) const;

private:
  struct Cache {
    std::string shown;
    text::TextStyle style;
    unsigned generation = 0;
    text::TextLayout layout;
    bool valid = false;
  };
  const text::TextLayout& Cached(Cache& cache, const std::string& shown, const text::TextStyle& style) const;
  void DrawNow(Painter& painter, const NodeGeometry& geometry);
  // What the last Draw was given and what it drew: a label that did not change, in the same
  // place, is drawn again from its commands without being shaped, fitted or placed.
  struct DrawnLooks {
    std::optional<text::DigitShape> digits;
    text::DigitShape serviceDigits;
    int fontSize, minSize, caretIndex, layer;
    bool bold, wrap, outline, rtl, bestFit;
    TextAnchor alignment;
    float lineSpacing, outlineWidth, caretWidth, alpha;
    Color color, stateTint, outlineColor, caretColor;
    Rect layout;
    Vec2 frameOffset, frameScale;
    std::optional<Rect> clip;
    unsigned generation;
    unsigned fitStamp;
    bool operator==(const DrawnLooks&) const = default;
  };
  struct Drawn {
    bool valid = false;
    std::string text;
    DrawnLooks looks;
    std::vector<render::DrawCommand> commands;
  };
  DrawnLooks LooksNow(const Painter& painter, const NodeGeometry& geometry) const;
  Drawn drawn_;
  mutable Cache draw_, measure_;
  mutable Vec2 fitBox_{-1, -1};
  mutable std::string fitText_;
  mutable text::TextStyle fitLook_;
  mutable int fitFloor_ = 0;
  mutable int fitSize_ = 0;
  mutable unsigned fitStamp_ = 0;  // bumped whenever the fit above is worked out again
};

// A text that may carry markup tags (<b>, <color=#ff0000>, <size=30>); the tags are left out of
// what is shown.
class RichText : public Cloneable<RichText, Text> {
public:
  std::string DisplayText() const override;
};

// Text in the world: positioned by the object's Transform in world units, drawn with sprites.
class TextMesh : public Cloneable<TextMesh> {
public:
  std::string text;
  int fontSize = 40;            // raster pixels
  float pixelsPerUnit = 100.f;  // raster pixels per world unit (the object's scale applies too)
  bool bold = false;
  Color color = Color::White();
  TextAnchor anchor = TextAnchor::MiddleCenter;  // the point of the text at the object's position
  TextAnchor alignment = TextAnchor::MiddleCenter;  // lines inside the text block (column only)
  bool outline = false;
  Color outlineColor = Color::Black();
  float outlineWidth = 3.f;
  bool rtl = true;
  std::optional<text::DigitShape> digits;  // unset: the text service's
  int sortingLayer = 0;
  int sortingOrder = 0;

  // Appends world-space commands.
  void Draw(render::DrawList& list);

private:
  struct Cache {
    // The text as given and in which digit shape, so an unchanged label is not shaped again.
    std::string input;
    text::DigitShape inputShape = text::DigitShape::Latin;
    bool inputValid = false;
    std::string shown;
    text::TextStyle style;
    unsigned generation = 0;
    text::TextLayout layout;
    bool valid = false;
    // The layout's quads placed for `pivot`: a moving label only moves them into the world.
    std::vector<text::GlyphQuad> placed;
    Vec2 pivot;
    bool placedValid = false;
    std::vector<text::WorldGlyphQuad> world;  // this frame's, the buffer kept
  } cache_;
};

// Removes <...> markup tags (kept when not closed).
std::string StripTags(const std::string& s);

}  // namespace engine::ui
