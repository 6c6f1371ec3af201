#pragma once
// The card screen and what the cards give: the draw tables and prices, draws of one and ten, the
// owned cards as tiles, the detail panel, and the two multipliers (hit points, damage) that every
// soldier of the player is born with. A screen controller shown in the Card state.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/cards/CardContent.h"
#include "game/cards/CardData.h"
#include "game/economy/BigDouble.h"
#include "game/economy/CurrencyManager.h"
#include "game/base/StateBase.h"
#include "game/base/tools/ObjectPool.h"

class CardShower;
class CardInfo;

class CardController : public StateBase {
public:
  struct Posibilty {
    std::vector<CardData*> cards;
    float value = 1;
    // One card of the group, uniformly.
    CardData* RandomCard(engine::Random& random) const;
    // value x 100, truncated (a hair of slack keeps 0.29 at 29 in single precision).
    std::int64_t Weight() const;
  };
  // One card of a draw and whether it was new when it came.
  struct Drawn {
    CardData* card = nullptr;
    bool isNew = false;
  };
  // What cards can give at most and at least, over every level: other players' profiles are held to it.
  struct Bounds {
    float hpMin = 1, hpMax = 1, damageMin = 1, damageMax = 1;
  };

  // Process-wide, read by both battles when a soldier of the player is born.
  static inline BigDouble hp = BigDouble::One;
  static inline BigDouble damage = BigDouble::One;
  static inline engine::Ref<CardController> Instance;  // null once its object is gone
  // Where Save publishes the multipliers: the merge arena's profile, which other players read.
  static inline std::function<void(float damage, float hp)> publish;

  // Where the tiles of a pool stand: a grid read right to left, rows from the top.
  struct Grid {
    engine::ui::RectTransform* content = nullptr;
    int columns = 3;
    engine::Vec2 cell{300, 400};
    engine::Vec2 gap{30, 30};
    float scale = 1;
    bool centerRows = false;  // a short last row stands in the middle
    bool grow = false;        // the content grows to hold every row (a scroll view)
  };

  std::vector<Posibilty> posibilties;
  CardData::Formule level;
  std::vector<CardData*> cards;
  Korvel::Tool::ObjectPool<CardShower> poolShower;
  CurrencyManager::CurrencyNeeded price_1, price_10;
  engine::GameObject* root = nullptr;
  CardInfo* cardInfo = nullptr;
  engine::ui::Button* buy_1_btn = nullptr;
  engine::ui::Button* buy_10_btn = nullptr;
  engine::ui::Text* price_1_txt = nullptr;
  engine::ui::Text* price_10_txt = nullptr;
  engine::ui::Text* damage_txt = nullptr;
  engine::ui::Text* hp_txt = nullptr;
  engine::GameObject* giveShower_Panel = nullptr;
  Korvel::Tool::ObjectPool<CardShower> poolGiveCard;
  engine::ui::Button* giveClose_btn = nullptr;  // closes the drawn cards once all are shown
  engine::GameObject* empty_obj = nullptr;      // the hint shown while no card is owned
  Grid gridOwned, gridDrawn;
  float waitNew = 0.5f, waitOld = 0.1f;         // seconds a drawn card stays alone on the panel

  explicit CardController(CardContent content = {});
  ~CardController() override;

  void Init();
  void UpdateAction(GameManagerState _state) override;
  void Show();
  void Hide();
  void ShowCard(CardData* _data);
  void Buy_1();
  void Buy_10();
  // Pays and draws: the cards are counted and saved before the price is taken, and the reveal
  // that follows only shows them. False (nothing paid, nothing drawn) when unaffordable or while
  // a reveal runs.
  bool Buy(int count, const CurrencyManager::CurrencyNeeded& price, const std::string& item, engine::ui::Button* from);
  CardData* RandomCard();
  void CalculateParam();
  void Save();
  bool revealing() const { return revealing_; }
  void CloseGive();

  const CardContent& content() const { return content_; }
  Bounds bounds() const;
  // The multiplier texts of the screen ("1.35").
  static std::string MultiplierText(const BigDouble& v);

  nlohmann::json Snapshot();
  static void ResetStatics();

protected:
  void OnDestroy() override;

  static void Arrange(Korvel::Tool::ObjectPool<CardShower>& pool, const Grid& grid);

private:
  engine::Coroutine AddCard(std::vector<Drawn> drawn);
  void SetBuyButtons(bool on);
  CardContent content_;
  bool inited_ = false;
  bool revealing_ = false;
};
