#pragma once
// Upgrade tracks from content (content/upgrades/*.json). A track gives either its levels one by
// one or a level count with the formulas that fill them:
//   {"name": "Merge_Capacity", "title": 43, "resetByMap": false, "levelCount": 17,
//    "sprite": "ui/gear",
//    "set": {"typePrice": "Merge_Currency",
//            "priceFormule": {"geometricFormule": true, "a": 100, "b": 1.4, "pivotIndex": 0, "roundUp": true},
//            "formules": [{"a": 4, "b": 1, "pivotIndex": 0}]}}
//   {"name": "...", "levels": [{"sprite": "...", "values": [10, {"value": "1E+20", "icon": "..."}],
//                               "price": {"currency": "Merge_Currency", "count": 100}}]}
// Amounts are numbers or big-number texts. Anything unknown, missing or of the wrong type is a
// ContentError naming the file and the path inside it.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "game/progress/UpgradeData.h"

// Loads <contentDir>/<file> (e.g. "upgrades/merge.json"); every track comes back enabled
// (OnEnable done), so its stored level is read on first use.
std::vector<UpgradeData> LoadUpgradeTracks(const std::filesystem::path& contentDir, const std::string& file);

// The same from JSON already read; `file` names it in errors.
std::vector<UpgradeData> ParseUpgradeTracks(const nlohmann::json& json, const std::string& file);

// The track of that record name, or null.
UpgradeData* FindUpgradeTrack(std::vector<UpgradeData>& tracks, const std::string& name);
