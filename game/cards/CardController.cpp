/*
 * Runs the card page and its draws. A purchase picks a group by weight and a card inside it,
 * unlocks the card or adds a copy, pays, recomputes the hp and damage multipliers and publishes
 * them; a coroutine then only shows the result. Init has to run before the rest, because it
 * gathers the distinct cards that the page, the multipliers and the snapshot walk through. The
 * multipliers are static, and revealing_ holds back further purchases until the last tile has been
 * shown.
 */
#include "game/cards/CardController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/base/GameState.h"
#include "game/base/PerGame.h"
#include "game/base/Services.h"
#include "game/base/tools/WeightedPick.h"
#include "game/cards/CardInfo.h"
#include "game/cards/CardShower.h"
#include "game/cards/CardStore.h"
#include "game/economy/PlayerEvents.h"
#include "game/online/Analytics.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/GuideShow.h"
#include "game/presentation/SoundController.h"

namespace {
// The initialiser exists for its side effect: it registers ResetStatics, so the static
// multipliers, Instance and publish hook do not carry over between games.
const bool registered = PerGame::OnReset(&CardController::ResetStatics);
}  // namespace

// Relies on Range leaving out its upper end. A card listed twice in a group holds two slots.
CardData* CardController::Posibilty::RandomCard(engine::Random& random) const {
  if (cards.empty()) return nullptr;
  return cards[static_cast<size_t>(random.Range(0, static_cast<int>(cards.size())))];
}

// The small addition makes up for floats stored just below their decimal value: 0.29 times 100
// comes to 28.9999992, which would otherwise be cut to 28 instead of 29.
std::int64_t CardController::Posibilty::Weight() const {
  return static_cast<std::int64_t>(static_cast<double>(value) * 100.0 + 1e-4);
}

CardController::CardController(CardContent content) : content_(std::move(content)) {
  level = content_.levels->need;
  price_1 = content_.price_1;
  price_10 = content_.price_10;
  // Only the pointers are copied; content_ goes on owning the cards.
  for (auto& g : content_.groups) posibilties.push_back({g.cards, g.value});
}

CardController::~CardController() = default;

void CardController::ResetStatics() {
  hp = BigDouble::One;
  damage = BigDouble::One;
  Instance = nullptr;
  publish = nullptr;
}

void CardController::OnDestroy() {
  StateBase::OnDisable();
  // A newer controller may have taken the place already, and it must keep it.
  if (Instance == this) Instance = nullptr;
}

void CardController::Init() {
  if (inited_) return;
  inited_ = true;
  Instance = this;
  poolShower.Init();
  cards.clear();
  // A card may sit in several groups. It is kept once, or CalculateParam would count its bonus
  // once per group.
  for (auto& p : posibilties)
    for (auto* c : p.cards)
      if (std::find(cards.begin(), cards.end(), c) == cards.end()) cards.push_back(c);
  for (auto* c : cards) c->OnEnable();
  CalculateParam();
  // Other players read the profile: it carries the multipliers from the first frame on.
  Save();
  Hide();
  poolGiveCard.Init();
  if (giveClose_btn) {
    giveClose_btn->onClick.RemoveAllListeners();
    giveClose_btn->onClick.AddListener([this] { CloseGive(); });
  }
}

void CardController::UpdateAction(GameManagerState _state) {
  switch (_state) {
    case GameManagerState::Card:
      Show();
      break;
    case GameManagerState::MainMenu:
    case GameManagerState::Upgrade:
    case GameManagerState::GamePlay:
    case GameManagerState::Game_Merge:
    // The league screen of the rank tab is drawn over the content band, not over a page left open beneath it.
    case GameManagerState::LeaderBord:
      Hide();
      break;
    // Any other state leaves the page as it stands, open or hidden.
    default:
      break;
  }
}

void CardController::Show() {
  if (!inited_) Init();
  if (root) root->SetActive(true);
  poolShower.HideAll();
  int owned = 0;
  for (auto* c : cards)
    if (!c->Lock()) {
      poolShower.EmptyObject()->Show(c, false);
      ++owned;
    }
  Arrange(poolShower, gridOwned);
  if (empty_obj) empty_obj->SetActive(owned == 0);
  if (buy_1_btn) {
    // Show runs again at each opening and after a reveal; without the clearing, every run would
    // add one more listener.
    buy_1_btn->onClick.RemoveAllListeners();
    buy_1_btn->onClick.AddListener([this] { Buy_1(); });
  }
  if (buy_10_btn) {
    buy_10_btn->onClick.RemoveAllListeners();
    buy_10_btn->onClick.AddListener([this] { Buy_10(); });
  }
  if (price_1_txt) price_1_txt->text = price_1.count.ToString();
  if (price_10_txt) price_10_txt->text = price_10.count.ToString();
  // A page reopened in the middle of a reveal keeps its buttons off.
  SetBuyButtons(!revealing_);
  CalculateParam();
}

void CardController::Hide() {
  if (root) root->SetActive(false);
  if (cardInfo) cardInfo->Hide();
}

void CardController::ShowCard(CardData* _data) {
  if (cardInfo && _data) cardInfo->Show(_data);
}

void CardController::Buy_1() { Buy(1, price_1, "Buy_01", buy_1_btn); }
void CardController::Buy_10() { Buy(10, price_10, "Buy_10", buy_10_btn); }

bool CardController::Buy(int count, const CurrencyManager::CurrencyNeeded& price, const std::string& item,
                         engine::ui::Button* from) {
  // One draw at a time: the buttons wait until the cards of the last one are all shown.
  if (revealing_ || count <= 0) return false;
  if (!price.Available()) {
    if (from)
      ShowGuideMessage(UiText("Not_enough_coins"), from->transform());
    else
      ShowGuideMessage(UiText("Not_enough_coins"), engine::Vec3{});
    return false;
  }
  // The cards and the price are written in this frame, so they reach the device in one commit: a
  // kill at any moment leaves both or neither. The reveal that follows only shows them.
  std::vector<Drawn> drawn;
  for (int i = 0; i < count; ++i) {
    CardData* card = RandomCard();
    if (!card) continue;
    // Read before the card changes, since the reveal needs to know what the card was when it was
    // drawn.
    const bool isNew = card->Lock();
    if (isNew)
      card->Unlock();
    else
      card->Add();
    drawn.push_back({card, isNew});
  }
  price.Use("Card", item);
  // Has to come before Save, which publishes the multipliers computed here.
  CalculateParam();
  Save();
  GameState::SaveData();
  PlayerEvents::Emit(PlayerEvents::Kind::CardsDrawn, static_cast<int>(drawn.size()));
  engine::log::Info("Cards: drew " + std::to_string(drawn.size()));
  revealing_ = true;
  SetBuyButtons(false);
  if (empty_obj) empty_obj->SetActive(false);
  StartCoroutine(AddCard(std::move(drawn)));
  return true;
}

CardData* CardController::RandomCard() {
  std::vector<std::int64_t> weights;
  weights.reserve(posibilties.size());
  for (auto& p : posibilties) weights.push_back(p.Weight());
  const std::int64_t total = Korvel::Tool::TotalWeight(weights);
  if (total <= 0) return nullptr;  // refused at load
  // Both ends of this distribution are included, hence total - 1: weights of 70 and 30 become 7000
  // and 3000, and r runs from 0 to 9999.
  const auto r = static_cast<std::int64_t>(
      std::uniform_int_distribution<std::int64_t>(0, total - 1)(scene().random.generator()));
  const int g = Korvel::Tool::PickWeighted(weights, r);
  return g < 0 ? nullptr : posibilties[static_cast<size_t>(g)].RandomCard(scene().random);
}

// The list is taken by value because the coroutine goes on over many frames after Buy has
// returned; a reference to Buy's local would dangle at the first wait.
engine::Coroutine CardController::AddCard(std::vector<Drawn> drawn) {
  if (giveShower_Panel) giveShower_Panel->SetActive(true);
  if (giveClose_btn) giveClose_btn->gameObject().SetActive(false);
  poolGiveCard.HideAll();
  for (const auto& d : drawn) {
    CardShower* tile = poolGiveCard.EmptyObject();
    tile->clickable = false;
    tile->Show(d.card, d.isNew);
    // Laid out again after each tile, as a centred last row shifts while it fills.
    Arrange(poolGiveCard, gridDrawn);
    if (auto* s = SoundController::Instance()) s->Play(static_cast<int>(SpecialData::Sound::Sfx::Card_Reveal));
    co_await engine::WaitForSeconds(d.isNew ? waitNew : waitOld);
  }
  // Cleared before Show, which sets the buttons from this flag.
  revealing_ = false;
  engine::log::Info("Cards: shown");
  // Show would open the page, so it is skipped if the player has left it meanwhile; the buttons
  // are then released by the next line alone.
  if (root && root->activeSelf()) Show();
  SetBuyButtons(true);
  if (giveClose_btn) giveClose_btn->gameObject().SetActive(true);
}

void CardController::Arrange(Korvel::Tool::ObjectPool<CardShower>& pool, const Grid& grid) {
  if (!grid.content) return;
  std::vector<engine::ui::RectTransform*> tiles;
  pool.ForEach([&](CardShower* t) {
    if (t->GetState())
      if (auto* rt = t->GetComponent<engine::ui::RectTransform>()) tiles.push_back(rt);
  });
  const int columns = std::max(1, grid.columns);
  const engine::Vec2 step{grid.cell.x * grid.scale + grid.gap.x, grid.cell.y * grid.scale + grid.gap.y};
  const float width = grid.content->size().x;
  // Rounds up: 11 tiles in 5 columns make 3 rows.
  const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
  for (size_t i = 0; i < tiles.size(); ++i) {
    const int row = static_cast<int>(i) / columns, col = static_cast<int>(i) % columns;
    // With centerRows the last row counts only its own tiles, 1 in that example, so it is centred
    // by itself.
    const int inRow = grid.centerRows && row == rows - 1 ? static_cast<int>(tiles.size()) - row * columns : columns;
    const float rowWidth = static_cast<float>(inRow) * step.x - grid.gap.x;
    // Rows fill from right to left, starting at this edge. With a width of 400, three columns,
    // cells of 100 at scale 1 and a gap of 10, a row is 320 wide, its right edge is at 360 and the
    // tile centres are at 310, 200 and 90.
    const float right = (width + rowWidth) / 2;
    auto* rt = tiles[i];
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    // The size stays unscaled because localScale shrinks or enlarges the tile; positions therefore
    // use cell times scale.
    rt->sizeDelta = grid.cell;
    rt->anchoredPosition = {right - static_cast<float>(col) * step.x - grid.cell.x * grid.scale / 2,
                            grid.gap.y + static_cast<float>(row) * step.y + grid.cell.y * grid.scale / 2};
    rt->transform().localScale = {grid.scale, grid.scale, 1};
  }
  // One gap before the first row and one after each: two rows of 100 with gaps of 10 need 230.
  if (grid.grow) grid.content->SetSizeWithCurrentAnchors(1, grid.gap.y + static_cast<float>(rows) * step.y);
}

void CardController::CloseGive() {
  // The panel cannot be closed while tiles are still being added to it.
  if (revealing_) return;
  if (giveShower_Panel) giveShower_Panel->SetActive(false);
}

void CardController::SetBuyButtons(bool on) {
  for (auto* b : {buy_1_btn, buy_10_btn})
    if (b) b->interactable = on;
}

// Gains are added, not multiplied: damage cards worth 1.2 and 1.5 give 1 + 0.2 + 0.5 = 1.7. With
// no card owned both multipliers are 1.
void CardController::CalculateParam() {
  BigDouble h = BigDouble::One, d = BigDouble::One;
  for (auto* c : cards) {
    if (c->Lock()) continue;
    const BigDouble gain(static_cast<double>(c->nowValue()) - 1.0);
    if (c->ability == CardData::Ability::Damage)
      d += gain;
    else
      h += gain;
  }
  hp = h;
  damage = d;
  if (damage_txt) damage_txt->text = MultiplierText(damage);
  if (hp_txt) hp_txt->text = MultiplierText(hp);
}

std::string CardController::MultiplierText(const BigDouble& v) { return v.FormatCash(); }

void CardController::Save() {
  // The exact values: the big number's float form keeps one decimal, and 1.16 would reach other
  // players as 1.1.
  if (publish) publish(static_cast<float>(damage.ToDouble()), static_cast<float>(hp.ToDouble()));
}

// Walks the whole catalogue rather than the gathered list, so it does not depend on Init.
CardController::Bounds CardController::bounds() const {
  Bounds b;
  for (const auto& card : content_.cards) {
    // A card owned at some level between 1 and the last; a card not owned gives nothing.
    float lo = 0, hi = 0;
    // Each level is tried because a formula need not rise with the level; the extreme may lie in
    // the middle.
    for (int l = 1; l <= card->MaxLevel(); ++l) {
      const float gain = card->value.GetValue(l) - 1.f;
      lo = std::min(lo, gain);
      hi = std::max(hi, gain);
    }
    if (card->ability == CardData::Ability::Hp) {
      b.hpMin += lo;
      b.hpMax += hi;
    } else {
      b.damageMin += lo;
      b.damageMax += hi;
    }
  }
  return b;
}

nlohmann::json CardController::Snapshot() {
  nlohmann::json owned = nlohmann::json::array();
  for (auto* c : cards) {
    if (c->Lock()) continue;
    owned.push_back({{"name", c->name},
                     {"rarity", RarityName(c->rarity)},
                     {"ability", AbilityName(c->ability)},
                     {"level", c->level()},
                     {"count", c->count()},
                     {"needed", c->needed()},
                     {"upgradable", c->avalible()}});
  }
  // The detail is null unless the info panel is shown with a card.
  return {{"owned", owned},
          {"ownedCount", owned.size()},
          {"total", cards.size()},
          {"multipliers", {{"hp", MultiplierText(hp)}, {"damage", MultiplierText(damage)}}},
          {"screen", root && root->activeInHierarchy()},
          {"revealing", revealing_},
          {"detail", cardInfo && cardInfo->shown() && cardInfo->data ? nlohmann::json(cardInfo->data->name) : nlohmann::json()}};
}
