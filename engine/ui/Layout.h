#pragma once
// Automatic layout: rows and columns of children (lists, tab bars, currency rows) and content
// that grows to fit them (scroll view content). UISystem applies it before every hit test and
// draw; code that reads positions right after building can call RebuildLayout itself.
#include "engine/ui/RectTransform.h"
#include "engine/ui/Types.h"

namespace engine::ui {

// Per-child overrides read by layout groups and size fitters; a negative value means "not set".
class LayoutElement : public Cloneable<LayoutElement> {
public:
  bool ignoreLayout = false;
  float preferredWidth = -1, preferredHeight = -1;
  float minWidth = -1, minHeight = -1;
};

class HorizontalOrVerticalLayoutGroup : public Component {
public:
  Padding padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Control: the group sets the child's size on that axis (to its preferred size, see
  // PreferredSize, or to the full inner size across the row when also forced to expand).
  // Without control the child keeps its own size.
  bool childControlWidth = false, childControlHeight = false;
  // Expand: spare room is shared among the children (as size when controlled, as space otherwise).
  bool childForceExpandWidth = false, childForceExpandHeight = false;
  // Children in the opposite order: the first child of a horizontal row at its right end.
  bool reverseArrangement = false;

  bool isVertical() const { return vertical_; }
  // Places the active children inside rect (the group object's rectangle in its layout coordinates).
  void Arrange(const Rect& rect) const;
  // Padding plus the children's sizes and spacing.
  Vec2 PreferredSize(const Rect& rect) const;

protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;

private:
  bool vertical_;
};

class VerticalLayoutGroup : public Cloneable<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
  VerticalLayoutGroup() : Cloneable(true) {}
  VerticalLayoutGroup(const VerticalLayoutGroup&) = default;
};

class HorizontalLayoutGroup : public Cloneable<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup> {
public:
  HorizontalLayoutGroup() : Cloneable(false) {}
  HorizontalLayoutGroup(const HorizontalLayoutGroup&) = default;
};

// Sizes its own object to the preferred size of what it holds (a layout group or a text).
class ContentSizeFitter : public Cloneable<ContentSizeFitter> {
public:
  enum class FitMode { Unconstrained, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
};

// Preferred size of an object laid out at rect: its layout group's, else its text's, else its
// sprite's pixel size, else zero; a LayoutElement's preferred values win.
Vec2 PreferredSize(const GameObject& obj, const Rect& rect);

// Applies size fitters and layout groups to root and everything below it.
void RebuildLayout(const Transform& root);

}  // namespace engine::ui
