#pragma once
// The floating message at a control ("Guide.Show(text, position)"), for screens that must not
// depend on the guide's classes. `position` is a world point (the point of the pressed button,
// seen through the main camera); the element form takes the centre of a UI element's rectangle,
// which is what a UI button should pass (its transform position means nothing on a canvas).
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Transform;
}

void ShowGuideMessage(const std::string& text, engine::Vec3 position);
void ShowGuideMessage(const std::string& text, const engine::Transform& element);
