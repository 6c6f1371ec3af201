#include "game/presentation/GuideShow.h"

#include "engine/core/Log.h"

// The floating bubble itself arrives with the tutorial's guides; until then the message is logged.
void ShowGuideMessage(const std::string& text, engine::Vec3 position) {
  engine::log::Info("Guide: " + text + " at " + std::to_string(position.x) + "," + std::to_string(position.y));
}
