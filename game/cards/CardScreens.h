#pragma once
// Builds the card screen (multipliers, the grid of owned cards, the two draw buttons), the panel
// on which drawn cards appear one by one, and the card's detail panel, into the screen layers.
#include <filesystem>

#include "engine/core/Scene.h"

class CardController;

#include "game/cards/CardContent.h"

// After SceneUi::Build and before the game manager starts; adds the controller on an object
// named "CardController" (the card document's name). The content is CardContent::Load's.
CardController* BuildCardScreens(engine::Scene& scene, CardContent content);
