/*
 * Deals names for made-up players like cards from a deck. GetRandomname draws from fakeName, this
 * object's own copy of the fixed list, and takes the drawn name out; once the copy is empty, the
 * next call fills it again from FakeNames. The state is held per object, so two BotNames objects
 * can give the same name.
 */
#include "game/league/BotNames.h"

#include "engine/core/Random.h"

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. It is const and shared by its callers, which have to copy it before they take names
// out.
const std::vector<std::string>& BotNames::FakeNames() {
  // The names of the league's made-up players, in their fixed order. "فرزاد+بی‌باک" holds a
  // zero-width non-joiner between its two halves.
  static const std::vector<std::string> names = {
    "آرش77", "Sara", "شهاب007", "Ali", "نوید93", "NimaXtreme", "یاسمن", "King.Ramin", "پرستوQueen22", "Mojtaba",
    "آیدین", "Elham", "رضا-ببر", "Arta.L", "ماهان", "Shadi", "پدرام", "Khashayar", "نازنین", "Soroush",
    "DorsaQ_13", "سامان_پیشتاز47", "Saeed_F", "امیر@نابغه", "Hani", "فرزاد+بی" "\u200c" "باک", "Hamed",
    "پیمان_BadBoy", "Pouya", "نسترن", "ShervinHunter", "Keyvan", "ندا-خورشید2024", "Ehsan", "بیتا#افسانه",
    "FarhadBeast", "Zahra", "شاهین", "Mehrdad_Strong_88", "MinaGlory", "Parsa", "حمیدرضا", "NiloofarTitanic",
    "Bardia", "سینا+یوزپلنگ", "Sepideh", "Armin_Ace007", "فائزه", "RahaMystic99", "کوروش", "Eli",
    "Shayan-Fenix#", "ترانه", "NaderSky", "Pegah", "Navid", "Hoda", "آراد_افق", "NaziAlpha+", "Yasin",
    "ندا@دریا", "Kasra", "Sarina", "پژمان_بزرگ14", "RaminFire", "Behnaz", "احسان", "Ramtin", "سپهر",
    "Shiva.Phoenix_24", "عرفان", "SamanGodspeed+", "روناک*ستاره", "Omid", "فرخ.شهاب_33", "Haniyeh",
    "کامران*توفنده", "Leila", "EliStormX", "Sadegh", "Parvin_Sun", "رامین_قله", "Mojgan", "Farshad", "Sadaf",
    "سامیار", "Javad", "شکیبا_نور", "Shayan", "افشین", "Haleh", "ParsaTitan", "Mitra", "سروش", "ElhamLux",
    "Raha", "ArshiaQuick_", "مریم", "Behnam", "نیلوفر", "ShervinGold", "کامیار_یخ47", "Pantea", "Farzad",
    "Elika", "رامین*شاهکار2024", "Negin", "Sahar", "بردیا.گردباد", "Parastoo", "Arvin", "ShadiGlory+",
    "Kasra-Wonder", "Helia", "Payam", "یگانه", "Kian", "ShahrokhElite", "RahaDaggerX", "Shapour", "Elaheh",
    "Siamak", "Neda", "Babak", "Sogand", "Hesam", "Elnaz", "شایان", "MansourHavoc_", "Samira", "Nima",
    "Fatemeh.Dream", "کوروش-کهکشان_77", "Sana", "BabakMystery_99", "Yasaman", "Siavash", "Soudabeh", "Kourosh",
    "سحر-رعد", "SadeghTyphoon_", "Amir", "Ziba", "Mani", "RahaChampionX", "Mehrdad", "Parnian", "شاهین.خورشید",
    "NedaAurora", "DariushHope_", "HalehSunset", "Alireza_Warrior", "Behrad_Sky", "Mahdi_Ace", "Saeed_Storm",
    "Tina_Sun", "Sahar_Mystic", "Hassan_Typhoon", "Shahrooz_King", "Elaheh_Glow", "Ramin_Fenix",
    "Yasmin_Fighter", "MatinX", "Fariba_Gold", "RahaXtreme", "OmidPower", "Dorsa_Legend", "Parisa_Titan",
    "Sina_Rogue", "Shervin_Winner", "Pouya_Falcon", "MehranShadow", "SamanehStar", "Dariush_Thunder",
    "Nikan_Speed", "Keyvan007", "Liana_Sorcerer", "Arshia_Sky", "Zeinab_Champion", "Kamran_Glory",
    "Dara_Fighter", "Meysam_Storm", "AminFast", "HalehChampion", "OmidKing", "Shervin_Titan", "Mahyar_Light",
    "BehnazQueen", "NasimSpeed", "Farhad_Mystic", "Reza_Warrior", "AliThunder", "Navid_Elite", "Kaveh_Rage",
    "Samira_Wind", "Babak_Hawk", "Shahram_Speed", "Nasrin_Lion", "Mansour_Dagger", "SaeedXtreme",
    "Shadi_Mystery", "Dorsa_Tempest", "Soheil_Storm", "Arta_Tiger", "Ehsan_Fearless", "Mehdi_Aurora",
    "Parham_Gladiator", "Afshin_Lightning"
  };
  return names;
}

// A name can come twice in a row at the turn of a round: the last one dealt is back in the
// refilled list and may be drawn first.
std::string BotNames::GetRandomname(engine::Random& random) {
  // Assigning copies the strings, so the moves below empty this copy and leave the shared list
  // whole. It also covers the first call, as fakeName starts empty.
  if (fakeName.empty()) fakeName = FakeNames();
  // The refill above matters here: an empty list would leave no valid index to draw.
  const int i = random.Range(0, static_cast<int>(fakeName.size()));
  // Moved out before the erase, which destroys the element or shifts another into its place. The
  // order of the remaining names is kept.
  std::string name = std::move(fakeName[static_cast<size_t>(i)]);
  fakeName.erase(fakeName.begin() + i);
  return name;
}
