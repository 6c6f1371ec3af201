#pragma once
// The floating message at a control ("Guide.Show(text, position)"), for screens that must not
// depend on the tutorial's classes.
#include <string>

#include "engine/core/Math.h"

void ShowGuideMessage(const std::string& text, engine::Vec3 position);
