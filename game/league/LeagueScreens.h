#pragma once
// Builds the league: the LeaderBord controller with its table (content/leagues.json), the league
// screen with its rows, the name prompt, and the rank on the footer's rank tab. After the menus
// (it finds the tab) and the language controller (the league names).
#include <filesystem>

#include "engine/core/Scene.h"

class LeaderBord;

LeaderBord* BuildLeague(engine::Scene& scene, const std::filesystem::path& contentDir);
