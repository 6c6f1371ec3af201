#include "game/presentation/DefaultTexts.h"

#include <map>

#include "game/presentation/LanguageController.h"
#include "game/presentation/LanguageKeys.h"

namespace {

using SpecialData::Language::Default;
int Key(Default d) { return static_cast<int>(d); }

// The Persian texts of the default list that these screens show, for runs without the language
// controller (it fills them from the same table when it runs).
const std::map<int, std::string>& PersianDefaults() {
  static const std::map<int, std::string> texts = {
      {Key(Default::Battle), "نبرد"},        {Key(Default::Cards), "کارت‌ها"},
      {Key(Default::Upgrades), "ارتقاها"},   {Key(Default::Upgrade), "ارتقا"},
      {Key(Default::Lose), "شکست"},          {Key(Default::Win), "پیروزی"},
      {Key(Default::Collect), "دریافت"},     {Key(Default::Setting), "تنظیمات"},
      {Key(Default::Sound), "صدا"},          {Key(Default::Contact_US), "تماس با ما"},
      {Key(Default::Telegram), "تلگرام"},    {Key(Default::Ieita), "ایتا"},
      {Key(Default::LeaderBord), "جدول رده‌بندی"}, {Key(Default::Rank), "رتبه"},
      {Key(Default::Mainmenu), "منوی اصلی"},
  };
  return texts;
}

}  // namespace

std::string DefaultText(int key) {
  if (auto* lang = Korvel::system::Language::LanguageController::instance.get()) {
    std::string s = lang->GetString(key);
    if (!s.empty()) return s;
  }
  const auto& texts = PersianDefaults();
  auto it = texts.find(key);
  return it == texts.end() ? std::string() : it->second;
}
