#pragma once
// The game-center service in the scene: the client (signed in at start), its leaderboard panel
// (rows, the player's own row "ME" and a waiting sign), the version text and the cross-promotion
// ad. Texts come through `text` (ui.* keys); the high score the panel asks for through `highScore`.
// Setting "gameCenter.enabled" false leaves it all out.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "game/online/AdController.h"
#include "game/online/GameCenter.h"

// The service's own leaderboard, apart from the leagues' screen of the same name.
namespace Korvel::system::Server {

// One row of the leaderboard.
class LeaderBordShower : public engine::Component {
public:
  engine::ui::Text* name_txt = nullptr;
  engine::ui::Text* score_txt = nullptr;
  engine::ui::Text* rank_txt = nullptr;
  void Show(const Korvel::system::Server::LeaderBordRow& row);
  void Show(const std::string& _user, std::int64_t _score, std::int64_t _rank);
  bool GetState() const { return gameObject().activeSelf(); }
  void Hide() { gameObject().SetActive(false); }
};

// The leaderboard panel: asks for the player's league when opened and redraws on every answer.
class LeaderBordPanel : public engine::Component {
public:
  engine::GameObject* leaderBord_Panel = nullptr;
  engine::GameObject* loading_Panel = nullptr;
  engine::ui::Text* league_txt = nullptr;
  engine::ui::Text* empty_txt = nullptr;
  std::vector<LeaderBordShower*> rows;
  LeaderBordShower* userShower = nullptr;
  std::function<std::int64_t()> highScore;
  std::string meText = "ME";

  void Open();
  void Close();
  void ShowData();

protected:
  void Start() override;
  void OnDestroy() override;
};

}  // namespace Korvel::system::Server

// The application's version, and the service's newer one when it names another.
class VersionShowe : public engine::Component {
public:
  engine::ui::Text* version_txt = nullptr;
  std::string appVersion, label, updateLabel;
  void Refresh();

protected:
  void Start() override { Refresh(); }
};

struct GameCenterParts {
  GameCenter* center = nullptr;
  Korvel::system::Server::LeaderBordPanel* board = nullptr;
  AdController* promo = nullptr;
};

GameCenterParts BuildGameCenter(engine::Scene& scene, const std::filesystem::path& contentDir,
                                const std::function<std::string(const std::string&)>& text,
                                std::function<std::int64_t()> highScore);
