// A corrected language table reaches the screens built from it: the menu bar's title and tabs,
// the win screen's title and its collect button, all read from the table, none from a copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MenuFixture.h"
#include "game/battle/Win.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainMenu.h"
#include "nlohmann/json.hpp"

namespace {

// The game's content with some texts of the keyed table replaced.
std::filesystem::path EditedContent(const std::filesystem::path& at, const std::map<std::string, std::string>& texts) {
  std::filesystem::copy(LASHKAR_SOURCE_DIR "/content", at, std::filesystem::copy_options::recursive);
  const auto table = at / "lang" / "fa.json";
  nlohmann::json j;
  std::ifstream(table) >> j;
  int replaced = 0;
  std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& n) {
    if (n.is_object()) {
      if (n.contains("name") && n.contains("value") && n["name"].is_string()) {
        auto it = texts.find(n["name"].get<std::string>());
        if (it != texts.end()) n["value"] = it->second, ++replaced;
      }
      for (auto& [k, v] : n.items()) walk(v);
    } else if (n.is_array()) {
      for (auto& v : n) walk(v);
    }
  };
  walk(j);
  EXPECT_EQ(replaced, static_cast<int>(texts.size())) << "a key of the edit is not in the table";
  std::ofstream(table) << j.dump(2);
  return at;
}

bool AnyTextIs(engine::GameObject& root, const std::string& text) {
  for (auto* t : root.GetComponentsInChildren<engine::ui::Text>(true))
    if (t->text == text) return true;
  return false;
}

TEST(EditedTable, ReachesTheMenuBarAndTheWinScreen) {
  TempDir dir;
  const auto content = EditedContent(dir.path() / "content", {{"Battle", "جنگ تازه"}, {"Cards", "برگه‌ها"},
                                                              {"Win", "بردی"}, {"Collect", "بردار"}});
  MenuGame run(dir.path() / "data", {}, content);
  auto& menu = *GameManager::mainMenu;
  GameManager::SetState(GameManagerState::Game_Merge);
  EXPECT_EQ(menu.title_txt->text, "جنگ تازه");
  EXPECT_TRUE(AnyTextIs(menu.card_btn->gameObject(), "برگه‌ها"));
  EXPECT_TRUE(AnyTextIs(menu.mainMenu_btn->gameObject(), "جنگ تازه"));

  auto* win = run.scene().FindObjectOfType<Win>(true);
  ASSERT_NE(win, nullptr);
  win->Show(CurrencyManager::CurrencyNeeded{static_cast<int>(SpecialData::NameCurrency::Merge_Currency), BigDouble(5)},
            [](bool) {}, false);
  run.Advance(0.1);
  EXPECT_TRUE(AnyTextIs(win->gameObject(), "بردی!"));
  EXPECT_TRUE(AnyTextIs(win->mainMenu_btn->gameObject(), "بردار"));
  // The table's own words are gone from those screens.
  EXPECT_FALSE(AnyTextIs(win->gameObject(), "پیروزی!"));
  EXPECT_FALSE(AnyTextIs(menu.card_btn->gameObject(), "کارت‌ها"));
}

}  // namespace
