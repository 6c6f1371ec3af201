/*
 * Passes both forms on to Guide::Show, keeping Guide.h out of the callers' includes.
 */
#include "game/presentation/GuideShow.h"

#include "game/presentation/Guide.h"

void ShowGuideMessage(const std::string& text, engine::Vec3 position) { Guide::Show(text, position); }

void ShowGuideMessage(const std::string& text, const engine::Transform& element) { Guide::Show(text, element); }
