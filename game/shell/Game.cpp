#include "game/shell/Game.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/SecretStore.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Device.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Settings.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameLimiter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/TextService.h"
#include "engine/ui/UISystem.h"
#include "game/ads/AdsController.h"
#include "game/ads/BuildAds.h"
#include "game/base/Content.h"
#include "game/base/PerGame.h"
#include "game/base/SceneUi.h"
#include "game/base/Services.h"
#include "game/base/tools/EventManager.h"
#include "game/base/tools/Resources.h"
#include "game/base/tools/TimeHelper.h"
#include "game/battle/EffectLibrary.h"
#include "game/battle/LevelManager.h"
#include "game/battle/LaneCampaign.h"
#include "game/cards/CardController.h"
#include "game/cards/CardScreens.h"
#include "game/economy/CurrencyConvertorController.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/EnergySystem.h"
#include "game/economy/ExchangePage.h"
#include "game/economy/RewardShower.h"
#include "game/merge/MergeArena.h"
#include "game/merge/MergeManager.h"
#include "game/merge/MergePanel.h"
#include "game/merge/MergeScreens.h"
#include "game/merge/ServerOpponents.h"
#include "game/league/LeaderBord.h"
#include "game/league/LeagueScreens.h"
#include "game/online/NakamaController.h"
#include "game/online/PlayerProfile.h"
#include "game/online/Analytics.h"
#include "game/online/GameCenterUi.h"
#include "game/online/PlayerData.h"
#include "game/online/Rate.h"
#include "game/presentation/DefaultTexts.h"
#include "game/presentation/SaveNotice.h"
#include "game/presentation/LanguageController.h"
#include "game/presentation/SoundController.h"
#include "game/presentation/TutorialContent.h"
#include "game/presentation/TutorialManager.h"
#include "game/progress/TimeLineManager.h"
#include "game/progress/UpgradeData.h"
#include "game/progress/UpgradeHooks.h"
#include "game/shell/GameManager.h"
#include "game/shell/LaneBot.h"
#include "game/shell/LaneBuild.h"
#include "game/shell/MainMenu.h"
#include "game/shell/Menus.h"
#include "game/shell/RewardScreens.h"

#ifndef LASHKAR_CONTENT_DIR
#define LASHKAR_CONTENT_DIR "content"
#endif
#ifndef LASHKAR_ASSET_DIR
#define LASHKAR_ASSET_DIR "."
#endif

using Korvel::system::Currency::CurrencyData;

std::filesystem::path Game::DefaultContentDir() { return LASHKAR_CONTENT_DIR; }
std::filesystem::path Game::DefaultAssetDir() { return LASHKAR_ASSET_DIR; }

Game::Game(GameOptions options) : options_(std::move(options)), scene_(options_.seed) {
  engine::Scene::SetCurrent(&scene_);
  if (options_.contentDir.empty()) options_.contentDir = DefaultContentDir();
  if (options_.assetDir.empty()) options_.assetDir = DefaultAssetDir();
}

Game::~Game() {
  if (booted_ && !quit_) Quit();
  // The objects go while the services they may save through are still wired.
  scene_.LoadScene(nullptr);  // sound sources go back to the mixer before it goes
  for (auto* r : scene_.roots()) scene_.DestroyImmediate(r);
  if (ui_) ui_->Detach();
  if (render_) scene_.RemoveSystem(render_.get());
  if (ui_) scene_.RemoveSystem(ui_.get());
  // Another source may stand in for ours (a test's): either way none is left behind.
  if (opponents_) MergeHooks::SetOpponentSource(nullptr);
  // Nothing of this run is left for the next game in the process, the services included.
  PerGame::ResetAll();
  if (engine::Scene::Current() == &scene_) engine::Scene::SetCurrent(nullptr);
}

bool Game::Boot() {
  // Whatever ran before in this process (another game, a test's world) leaves nothing behind.
  PerGame::ResetAll();
  // A full save below the shell is the game manager's.
  GameState::saveAll = [] { GameManager::SaveData(); };
  // Where the player's data lives.
  if (!options_.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    dataDir_ = options_.dataDir;
  } else {
    auto dir = engine::platform::PrepareDataDir(options_.args);
    if (!dir) {
      engine::log::Error("Game: no usable data directory");
      return false;
    }
    dataDir_ = *dir;
  }
  player_ = PlayerData::Open(dataDir_);
  player_->beforeCommit = options_.beforeCommit;
  player_->afterCommit = options_.afterCommit;
  const std::string deviceId = engine::platform::DeviceId::LoadOrCreate(dataDir_);
  if (options_.device) {
    device_ = options_.device;
  } else if (options_.headless) {
    // Nobody sits at a headless game: a link it would open is only written to the log.
    device_ = std::make_shared<engine::platform::DesktopDevice>(std::make_shared<engine::platform::LogLinkLauncher>());
  } else {
    device_ = std::make_shared<engine::platform::DesktopDevice>();
  }
  try {
    settings_ = std::make_unique<engine::platform::Settings>(
        engine::platform::Settings::Load(options_.contentDir / "settings.json", options_.args));
  } catch (const std::exception& e) {
    engine::log::Error(std::string("Game: ") + e.what());
    return false;
  }
  if (!CheckSettings()) return false;
  analytics_ = FileAnalytics::FromSettings(dataDir_, *settings_);
  secrets_ = engine::platform::OpenDesktopSecretStore(dataDir_);
  engine::log::Info(std::string("Secrets: kept in the ") + secrets_->Kind() + " store");
  http_ = std::make_unique<engine::net::HttpClient>(scene_.dispatcher);

  StartEngine();
  auto& s = GameServices::Get();
  s.player = player_.get();
  s.deviceId = deviceId;
  s.device = device_.get();
  s.settings = settings_.get();
  s.analytics = analytics_.get();
  s.mixer = mixer_.get();
  s.http = http_.get();
  s.secrets = secrets_.get();
  s.dataDir = dataDir_;
  s.contentDir = options_.contentDir;
  s.assetDir = options_.assetDir;

  // The documents the sign-in fetches are what the scene reads; a server that does not answer
  // costs at most server.startWait.
  StartConnection(deviceId);

  try {
    BuildScene();
  } catch (const ContentError& e) {
    engine::log::Error(std::string("Content error: ") + e.what());
    return false;
  }
  // Bots and checks from outside can start as a returning player (--set tutorial.skip=true).
  if (settings_->GetBool("tutorial.skip", false))
    if (auto* t = TutorialManager::Get(); t && !t->tutorials.empty() && t->state < static_cast<int>(t->tutorials.size()) - 1) {
      t->state = static_cast<int>(t->tutorials.size()) - 1;
      player_->Set(save_keys::TutorialStep, t->state);
      t->CallUpdateAction();
    }
  // What the start wrote (a new player's first amounts, values recovered from a damaged store).
  player_->Commit();
  booted_ = true;
  return true;
}

bool Game::CheckSettings() {
  bool ok = true;
  for (const auto& key : settings_->UnknownOverrides()) {
    engine::log::Error("settings: unknown key \"" + key + "\" (from --set); the keys are those of settings.json");
    ok = false;
  }
  // A file the game writes stays inside the data directory, whoever set its name.
  for (const auto& key : settings_->Keys()) {
    const bool names_a_file = key.ends_with(".file") || key.ends_with("File") || key.ends_with(".path") || key.ends_with(".dir");
    if (!names_a_file) continue;
    const std::filesystem::path value = settings_->GetString(key);
    const auto inside = (dataDir_ / value).lexically_normal();
    const auto base = dataDir_.lexically_normal();
    const auto rel = inside.lexically_relative(base);
    if (value.empty() || value.is_absolute() || rel.empty() || *rel.begin() == "..") {
      engine::log::Error("settings: " + key + " = \"" + value.string() + "\" is not a file inside the data directory " +
                         dataDir_.string());
      ok = false;
    }
  }
  return ok;
}

void Game::StartConnection(const std::string& deviceId) {
  auto* obj = scene_.CreateObject("NakamaController");
  scene_.DontDestroyOnLoad(obj);
  nakama_ = obj->AddComponent<NakamaController>();
  nakama_->Configure(*settings_, deviceId);
  nakama_->Begin();
  if (nakama_->online)
    nakama_->WaitForStart(std::chrono::milliseconds(static_cast<long long>(nakama_->startWait * 1000)));
}

void Game::ReloadScene() {
  engine::log::Info("Game: the scene is built again from the server's copies");
  player_->Commit();
  player_->ForgetDocuments();
  scene_.LoadScene([this](engine::Scene&) {
    // The scene's statics start over as at a boot; the services (the player data, the settings,
    // the connection's) are this same run's and stay.
    const GameServices services = GameServices::Get();
    PerGame::ResetAll();
    GameServices::Get() = services;
    if (nakama_) nakama_->KeepAsInstance();
    GameState::saveAll = [] { GameManager::SaveData(); };
    BuildScene();
  });
  player_->Commit();
}

void Game::StartEngine() {
  using namespace engine;
  const auto assets = options_.assetDir;
  std::string error;
  if (!render::SpriteAtlas::Shared().Load((assets / "atlas").string(), &error))
    log::Error("Sprites: " + error);
  if (!ui::TextService::Shared().LoadDefaultFonts((assets / "fonts").string()))
    log::Error("Text: no font could be loaded");

  if (!PhysicsSettings::LoadAndApply((options_.contentDir / "physics.json").string()))
    log::Error("Physics: content/physics.json could not be applied; every layer collides");
  PhysicsWorld::Of(scene_);

  std::unique_ptr<render::IRenderer> renderer;
  if (!options_.headless) {
    render::SdlRendererOptions o;
    o.mode = render::SdlRendererOptions::Mode::Window;
    o.width = std::max(1, settings_->GetInt("window.width", o.width));
    o.height = std::max(1, settings_->GetInt("window.height", o.height));
    o.fullscreen = settings_->GetBool("window.fullscreen", false);
    auto win = std::make_unique<render::SdlRenderer>(o);
    if (win->ok()) {
      window_ = win.get();
      renderer = std::move(win);
    } else {
      log::Error("Window: " + win->error() + "; running without a window");
    }
  } else if (options_.offscreen) {
    auto off = render::SdlRenderer::Offscreen();
    if (off && off->ok()) renderer = std::move(off);
  }
  if (!renderer) renderer = std::make_unique<render::NullRenderer>();
  render_ = std::make_unique<render::RenderSystem>(std::move(renderer));
  render_->clearColor = Color::FromHex("#20303a");
  scene_.AddSystem(render_.get());
  ui_ = std::make_unique<ui::UISystem>(scene_);
  ui_->AttachTo(*render_);

  mixer_ = std::make_unique<audio::Mixer>();
  if (options_.headless)
    audio_ = std::make_unique<audio::NullAudioDevice>(*mixer_);
  else
    audio_ = audio::OpenAudioDevice(*mixer_, 44100);

  auto* cam = scene_.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<render::Camera>();
  camera->orthographicSize = 8;
  scene_.DontDestroyOnLoad(cam);
}

void Game::RunWindow() {
  engine::render::FrameLimiter limiter;
  if (device_) {
    engine::render::FrameLimiter::SetTargetFrameRate(device_->TargetFrameRate() > 0 ? device_->TargetFrameRate() : 60);
    engine::render::ScreenSleep::KeepAwake(device_->ScreenSleepNever());
  }
  // Frames keep their pace whether or not they draw (the render system presents only frames
  // that show something new); between frames the loop sleeps in the window's event wait.
  double dt = 1.0 / 60.0;
  while (!quitRequested()) {
    if (window_) window_->PollEvents(scene_.input);
    if (quitRequested()) break;
    Frame(static_cast<float>(dt));
    if (window_)
      dt = limiter.Wait([this](double seconds) { window_->WaitEvents(scene_.input, seconds); });
    else
      dt = limiter.Wait();
  }
}

bool Game::Screenshot(const std::string& path, std::string* error) {
  if (!render_) {
    if (error) *error = "nothing renders";
    return false;
  }
  return render_->Screenshot(path, error);
}

void Game::BuildScene() {
  auto& scene = scene_;
  const std::string contentDir = options_.contentDir.string();
  // Content is read before any object exists, so a bad file stops the start-up cleanly.
  CurrencyData currencies = CurrencyData::Load(contentDir);
  const auto exchangeOffers = CurrencyConvertorController::LoadOffers(options_.contentDir);
  auto sounds = SoundController::SoundData::Load(options_.contentDir, options_.assetDir / "sounds", *mixer_);
  CardContent cardContent = CardContent::Load(options_.contentDir);
  RewardContent rewardContent = RewardContent::Load(options_.contentDir);

  auto* soundObj = scene.CreateObject("SoundController");
  soundObj->AddComponent<SoundController>(std::move(sounds));

  // The texts come first (the player data is open already): the screens built next bind their
  // labels to the table, and the controllers' initialisation reads it.
  CreateLanguageController(scene, options_.contentDir);
  SceneUi::Build(scene);
  const Menus::Screens menus = Menus::Build(scene);  // menu bars, settings, result screens: before the manager finds the menu

  // The game scene. Objects are made inactive and switched on in start-up order:
  // the game manager first (it loads "Main" and initialises the controllers).
  auto* gm = scene.CreateObject("GameManager");
  gm->SetActive(false);
  auto* manager = gm->AddComponent<GameManager>();
  manager->ShowLog = settings_->GetBool("showLog", true);

  auto* cmObj = scene.CreateObject("CurrencyManager");
  cmObj->SetActive(false);
  cmObj->AddComponent<CurrencyManager>(std::move(currencies));

  BuildEffects(scene, options_.contentDir);
  MergeManager* arena = BuildMergeArena(scene, options_.contentDir);

  UpgradeHooks::UseGameServices();
  BuildTutorial(scene, options_.contentDir);  // the first controller the game manager initialises
  BuildLane(scene, options_.contentDir);
  // The cards, the missions and the rating prompt are controllers the manager finds and starts.
  BuildCardScreens(scene, std::move(cardContent));
  // Other players read the multipliers from the arena's profile.
  CardController::publish = [](float damage, float hp) {
    if (auto* m = MergeManager::Instance.get()) m->profile.SetDamageHp(damage, hp);
  };
  // The lane's soldiers are born with the card multipliers too.
  LaneCards::provider = [] { return LaneCards::Multipliers{CardController::hp, CardController::damage}; };
  // Mission targets grow with the current era's stage.
  DailyMission::stageIndex = [] {
    auto* eras = GameManager::timeLine.get();
    return eras && !eras->times.empty() ? eras->now().indexStage.GetInt() : 0;
  };
  const RewardScreens rewards = BuildRewardScreens(scene, std::move(rewardContent));
  gm->SetActive(true);
  CurrencyManager::Instance();
  cmObj->SetActive(true);
  player_->SetGemCount([] {
    auto* cm = CurrencyManager::Instance();
    return cm ? cm->CountCurrency(static_cast<int>(SpecialData::NameCurrency::Gem)).ToInt() : 0;
  });
  Korvel::Tool::EventManager::instance();
  BuildRewardDisplays(scene);
  // Rolling counters in the header's slots.
  using SpecialData::NameCurrency;
  for (auto [slot, currency] : {std::pair{"CoinSlot", NameCurrency::Merge_Currency}, std::pair{"GemSlot", NameCurrency::Gem},
                                std::pair{"CupSlot", NameCurrency::Cup}})
    BuildCurrencyCounter(scene, SceneUi::Get().Find(slot), static_cast<int>(currency));
  BuildLaneCounters(scene);
  BuildEnergy(scene, options_.contentDir);
  BuildExchange(scene, exchangeOffers);
  MergePanel* panel = arena ? BuildMergeScreens(scene, *arena) : nullptr;
  BuildRewardButtons(scene, rewards, panel && panel->root ? &panel->root->transform : nullptr);
  BuildAds(scene, options_.contentDir);
  // The leagues' tab opens as the player comes on in the eras, by the rule the remote "MergeOpen" picks.
  if (menus.mainMenu && menus.mainMenu->merge_btn) AttachUnlockMerge(scene, *menus.mainMenu->merge_btn);
  // The leagues after the menus (the rank sits on the footer's tab) and the texts.
  BuildLeague(scene, options_.contentDir);
  if (auto* lb = LeaderBord::Instance()) {
    lb->openAtStart = settings_->GetBool("league.open", false);
    // Past the tab's lock: a check from outside opens what a player further on would.
    lb->openAsTab = [] {
      if (auto* menu = GameManager::mainMenu.get()) menu->ShowMerge();
    };
    lb->nameAtStart = settings_->GetString("league.name", "");
  }
  if (!opponents_) opponents_ = std::make_unique<ServerOpponents>();
  MergeHooks::SetOpponentSource(opponents_.get());
  // Checks from outside can open a lane battle (--set lane.start=true, lane.wave=N, lane.bot=true,
  // lane.close=false to leave the result screen open).
  if (settings_->GetBool("lane.start", false)) {
    auto* botObj = scene.CreateObject("LaneBot");
    auto* bot = botObj->AddComponent<LaneBot>();
    bot->startBattle = true;
    bot->wave = settings_->GetInt("lane.wave", -1);
    bot->buy = settings_->GetBool("lane.bot", false);
    bot->closeResult = bot->buy && settings_->GetBool("lane.close", true);
  }
  BuildOnline();
  if (auto& layers = SceneUi::Get(); layers.popups) {
    auto* lc = Korvel::system::Language::LanguageController::Instance();
    const std::string key = std::string(SaveNotice::kTextKey).substr(3);
    engine::ui::Builder b = layers.builder(scene);
    PlayerData* player = player_.get();
    SaveNotice::Create(b, layers.popups, lc ? lc->GetUiText(key) : key, [player] { return player->savingFails(); });
  }
}

void Game::BuildOnline() {
  using Korvel::system::Language::LanguageController;
  auto text = [](const std::string& key) {
    auto* lc = LanguageController::Instance();
    return lc ? lc->GetUiText(key) : key;
  };
  auto cups = [] {
    auto* cm = CurrencyManager::Instance();
    return cm ? static_cast<std::int64_t>(cm->CountCurrency(static_cast<int>(SpecialData::NameCurrency::Cup)).ToInt())
              : std::int64_t{0};
  };
  auto parts = BuildGameCenter(scene_, options_.contentDir, text, cups);
  if (!parts.center) return;
  // Like the other unasked ads, the cross-promotion waits for the end of the tutorial.
  if (parts.promo)
    parts.promo->mayShow = [] {
      auto* t = TutorialManager::Get();
      return !t || t->tutorials.empty() || t->state >= static_cast<int>(t->tutorials.size()) - 1;
    };
  // The cup count is the player's score on the service; each change is sent (the latest wins).
  // The change event carries what the counter shows, which leaves out cups still flying to it
  // (and fires again as each piece lands): the score is the count the player owns, sent when
  // that count changes.
  if (auto* cm = CurrencyManager::Instance())
    if (auto* cup = cm->GetCurrency(static_cast<int>(SpecialData::NameCurrency::Cup)))
      cup->AddAction(engine::Delegate<void(BigDouble)>([cups, sent = std::make_shared<std::optional<std::int64_t>>()](BigDouble) {
        const std::int64_t owned = std::max<std::int64_t>(0, cups());
        if (*sent == owned) return;
        if (auto* gc = GameCenter::instance) {
          gc->SendScore(owned, GameCenter::ScoreType::score_1);
          *sent = owned;
        }
      }));
  // The settings page opens the leaderboard and shows the version.
  auto& ui = SceneUi::Get();
  if (auto* t = ui.Find("gameCenter_btn"))
    if (auto* btn = t->gameObject().GetComponent<engine::ui::Button>()) {
      auto* board = parts.board;
      btn->onClick.AddListener([board] {
        if (board) board->Open();
      });
    }
  if (auto* t = ui.Find("version_txt")) {
    auto* v = t->gameObject().AddComponent<VersionShowe>();
    v->version_txt = t->gameObject().GetComponent<engine::ui::Text>();
    v->appVersion = LASHKAR_VERSION_TEXT;
    v->label = text("gc_version");
    v->updateLabel = text("gc_update");
    auto* gc = parts.center;
    auto board = parts.board;
    gc->onChanged = [v, board] {
      v->Refresh();
      if (board) board->ShowData();
    };
  }
}

void Game::Frame(float dt) {
  scene_.Frame(dt);
  if (!player_) return;
  // Focus loss writes everything pending now, even while failed saves wait for their next try.
  for (bool focus : scene_.input.focusChanges())
    if (!focus) player_->Commit();
  // A frame's writes land together: a purchase's price with its soldier, a claim's whole reward.
  player_->EndFrame(scene_.time.unscaledTime);
  // Between battles: a fight in progress finishes on what it started with.
  if (nakama_ && !GameManager::playing && nakama_->TakeReloadRequest()) ReloadScene();
}

void Game::Quit() {
  if (quit_) return;
  quit_ = true;
  if (!booted_) return;
  engine::log::Info("Quit");
  scene_.SendApplicationQuit();
  player_->Commit();
  // What waits goes up now; unanswered, it stays on the device for the next start.
  if (nakama_) {
    nakama_->UploadAndWait(std::chrono::milliseconds(static_cast<long long>(nakama_->quitWait * 1000)));
    player_->Commit();
  }
  player_->Checkpoint();
}

nlohmann::json Game::Snapshot() const {
  nlohmann::json j;
  j["state"] = StateName(GameManager::state);
  j["playing"] = GameManager::playing;
  j["merge"] = GameManager::merge;
  j["time"] = scene_.time.time;
  nlohmann::json cur = nlohmann::json::object();
  if (auto* cm = CurrencyManager::instance.get()) {
    for (auto& c : cm->data.currencies) cur[c.name] = {{"value", c.nowCount.ToString()}, {"display", c.nowCount.FormatCashInt()}};
  }
  j["currencies"] = cur;
  if (auto* e = GameManager::energySystem.get())
    j["energy"] = {{"value", e->nowHp()}, {"capacity", e->capecity}, {"full", e->full}, {"countdown", e->timeCash},
                   {"countdownText", e->full ? UiText("Meter_full") : Korvel::Tool::TimeHelper::ConvertIntToTime(e->timeCash)}};
  if (player_) j["tutorialStep"] = player_->Get(save_keys::TutorialStep);
  if (player_) {
    auto* notice = scene_.FindObjectOfType<SaveNotice>(true);
    j["saves"] = {{"failing", player_->savingFails()},
                  {"pending", player_->pending()},
                  {"noticeShown", notice && notice->shown()},
                  {"told", notice ? notice->told() : 0}};
  }
  if (auto* m = MergeManager::Instance.get()) j["mergeArena"] = m->Snapshot();
  // Feature locks, by the button they keep closed: open or not, the caption on the lock, the new-feature mark.
  nlohmann::json locks = nlohmann::json::object();
  for (auto* lock : scene_.FindObjectsOfType<UnlockMerge>(true))
    locks[lock->gameObject().name] = {{"open", lock->allowed()},
                                      {"caption", lock->txt ? lock->txt->text : std::string()},
                                      {"new", lock->notifaction && lock->notifaction->activeSelf()}};
  j["locks"] = locks;
  // The exchange: its page on screen or not, and each offer as the player reads it.
  if (auto* page = scene_.FindObjectOfType<ExchangePage>(true)) {
    nlohmann::json offers = nlohmann::json::array();
    for (auto* o : page->offers)
      offers.push_back({{"needed", {{"currency", SpecialData::NameOf(o->currencyNeeded.type)}, {"count", o->currencyNeeded.count.ToString()}}},
                        {"reward", {{"currency", SpecialData::NameOf(o->currencyReward.type)}, {"count", o->currencyReward.count.ToString()}}},
                        {"available", o->currencyNeeded.Available()}});
    j["exchange"] = {{"shown", page->root && page->root->activeSelf()}, {"offers", offers}};
  }
  j["lane"] = LaneSnapshot();
  j["ads"] = AdsSnapshot(scene_);
  if (auto* gc = GameCenter::instance) j["gameCenter"] = gc->Snapshot();
  if (auto* promo = scene_.FindObjectOfType<AdController>(true)) j["promo"] = promo->Snapshot();
  if (auto* c = GameManager::card.get()) j["cards"] = c->Snapshot();
  if (auto* w = Spiner::Instance.get()) j["wheel"] = w->Snapshot();
  if (auto* d = GameManager::dailyMission.get()) j["missions"] = d->Snapshot();
  if (auto* a = Achievement::Instance()) j["achievements"] = a->Snapshot();
  if (auto* r = GameManager::rate.get()) j["rate"] = r->Snapshot();
  // Online: the connection, what waits for upload, the league, the rank and the name.
  nlohmann::json online = nakama_ ? nakama_->Snapshot() : nlohmann::json::object();
  if (auto* lb = LeaderBord::Instance()) online["league"] = lb->Snapshot();
  // What other players read of this one beside the army.
  if (player_) online["profile"] = profile_json::ToJson(PlayerProfile::Current());
  j["online"] = online;
  return j;
}
