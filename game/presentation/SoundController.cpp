/*
 * Loads a sound table from JSON and plays its entries through fixed rings of mixer sources, one
 * ring per category. Load builds the table and finds or adds the mixer groups; Awake then makes
 * the rings, and until it has run length is 0 and play calls do nothing. An integer id is split
 * into a category, which indexes Data.categories and players alike, and a number within it.
 * Playing takes the next source of the ring and notes the sound's name beside it; Stop and
 * IsPlaying find their sources by that name.
 */
#include "game/presentation/SoundController.h"

#include <charconv>

#include "engine/core/Log.h"
#include "game/base/Content.h"
#include "game/base/Services.h"

namespace Korvel::Client::Sound {

SoundController::SoundData SoundController::SoundData::Load(const std::filesystem::path& contentDir,
                                                           const std::filesystem::path& soundDir,
                                                           engine::audio::Mixer& mixer) {
  const std::string file = "sounds.json";
  auto json = LoadContentFile(contentDir, file);
  ContentNode root(json, file, "");
  SoundData d;
  d.maxPlay = root.Optional<int>("maxPlay", 20);
  // This becomes the ring size, the divisor in PlayDecoded, so zero must not get through.
  if (d.maxPlay < 1) root.Fail("maxPlay", "must be at least 1");
  for (auto& c : root.Array("categories")) {
    SoundCategory cat;
    cat.name = c.Required<std::string>("name");
    cat.mixer = mixer.FindGroup(cat.name);
    if (cat.mixer == engine::audio::kNoGroup) cat.mixer = mixer.AddGroup(cat.name, 0);
    for (auto& s : c.Array("sounds")) {
      Sound snd;
      snd.name = s.Required<std::string>("name");
      snd.volume = s.Optional<float>("volume", 1.f);
      snd.pitch = s.Optional<float>("pitch", 1.f);
      snd.loop = s.Optional<bool>("loop", false);
      for (auto& clipName : s.Optional<std::vector<std::string>>("clips", {})) {
        auto path = soundDir / (clipName + ".wav");
        auto loaded = engine::audio::LoadWavFile(path.string());
        if (!loaded) s.Fail("clips", "sound \"" + clipName + "\" cannot be loaded: " + loaded.error);
        snd.clips.push_back(loaded.clip);
      }
      s.Finish();
      cat.sounds.push_back(std::move(snd));
    }
    c.Finish();
    // Has to follow the last push_back: Play, Stop and IsPlaying check numbers against cat.length,
    // and at 0 they would refuse every sound.
    cat.Init();
    d.categories.push_back(std::move(cat));
  }
  root.Finish();
  return d;
}

SoundController::~SoundController() {
  if (!mixer_) return;
  for (auto& p : players)
    for (auto id : p.audioSources) mixer_->RemoveSource(id);
}

void SoundController::Awake() {
  Singleton::Awake();
  // A second controller leaves here with length 0 and no mixer, so its play calls end at the range
  // check and its destructor removes no sources.
  if (instance != this) return;
  scene().DontDestroyOnLoad(&gameObject());
  mixer_ = GameServices::Get().mixer;
  length = static_cast<int>(Data.categories.size());
  for (int i = 0; i < length; ++i) {
    auto& cat = Data.categories[i];
    AudioPlayer p;
    p.name = cat.name;
    p.mixer = cat.mixer;
    p.category = i;
    p.length = Data.maxPlay;
    p.gameObject = scene().CreateObject(cat.name, &transform());
    for (int k = 0; k < Data.maxPlay; ++k) {
      // Without a mixer the ring is still built, with 0 for the ids, so Player and the name
      // bookkeeping work.
      p.audioSources.push_back(mixer_ ? mixer_->AddSource(cat.mixer) : 0);
      p.sourceNames.emplace_back();
    }
    players.push_back(std::move(p));
  }
}

// 1002 becomes category 1, number 2. Division truncates toward zero, so -5 gives category 0 and
// number -5, which the callers' range checks turn away.
void SoundController::Decode(int index) {
  indexCategory = index / 1000;
  indexItem = index % 1000;
}

void SoundController::Play(int index) { PlayDecoded(index, -1, true); }
void SoundController::Play(int index, float pitch) { PlayDecoded(index, pitch, true); }

void SoundController::PlayDecoded(int index, float pitch, bool checkZero) {
  Decode(index);
  if (checkZero && indexItem == 0) return;
  if (indexCategory < 0 || indexCategory >= length) return;
  auto& cat = Data.categories[indexCategory];
  if (indexItem < 0 || indexItem >= cat.length) return;
  const Sound& snd = cat.sounds[indexItem];
  auto& p = players[indexCategory];
  if (p.length <= 0) return;
  // index starts at -1, so the first play takes source 0; with 20 sources the 21st play is back at
  // source 0.
  p.index = (p.index + 1) % p.length;
  const auto src = p.audioSources[p.index];
  p.audioSource = src;
  p.sourceNames[p.index] = snd.name;
  if (!mixer_ || snd.clips.empty()) return;
  mixer_->Stop(src);
  mixer_->SetVolume(src, snd.volume);
  // A pitch of -1 stands for "use the configured one".
  mixer_->SetPitch(src, pitch == -1 ? snd.pitch : pitch);
  const int pick = snd.clips.size() == 1 ? 0 : scene().random.Range(0, static_cast<int>(snd.clips.size()));
  mixer_->SetClip(src, snd.clips[pick]);
  mixer_->SetLoop(src, snd.loop);
  mixer_->Play(src);
}

void SoundController::Stop(int index) {
  Decode(index);
  if (indexCategory < 0 || indexCategory >= length) return;
  auto& cat = Data.categories[indexCategory];
  if (indexItem < 0 || indexItem >= cat.length) return;
  auto& p = players[indexCategory];
  // One sound may be running on several sources of the ring, so the loop goes on after a match.
  for (size_t k = 0; k < p.audioSources.size(); ++k)
    if (p.sourceNames[k] == cat.sounds[indexItem].name && mixer_) mixer_->Stop(p.audioSources[k]);
}

void SoundController::SetVolumeMaster(float level) {
  // Maps 0..1 linearly onto -80..0 dB: 1 gives 0, 0.5 gives -40, 0 gives -80.
  const float db = level * 80.f - 80.f;
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, db);
  engine::log::Info("Set Volume_" + std::string(buf, r.ptr));
  if (mixer_) mixer_->SetMasterLevel(db);
}

void SoundController::SetMixer(int category, engine::audio::GroupId mixerGroup) {
  if (category < 0 || category >= length) return;
  players[category].mixer = mixerGroup;
  if (mixer_)
    for (auto id : players[category].audioSources) mixer_->SetGroup(id, mixerGroup);
}

void SoundController::SetVolumeCategoryMixer(int category, float level) {
  if (category < 0 || category >= length || !mixer_) return;
  mixer_->SetGroupLevel(Data.categories[category].mixer, level);
}

const SoundController::AudioPlayer* SoundController::Player(int category) const {
  return category >= 0 && category < length ? &players[category] : nullptr;
}

bool SoundController::IsPlaying(int index) const {
  // Decodes into locals, as a const query must leave indexCategory and indexItem alone.
  const int c = index / 1000, n = index % 1000;
  if (c < 0 || c >= length || n < 0 || n >= Data.categories[c].length || !mixer_) return false;
  auto& p = players[c];
  for (size_t k = 0; k < p.audioSources.size(); ++k)
    if (p.sourceNames[k] == Data.categories[c].sounds[n].name && mixer_->IsPlaying(p.audioSources[k])) return true;
  return false;
}

void SoundEvent::PlaySound() {
  if (auto* s = SoundController::Instance()) s->Play(sfx);
}

}  // namespace Korvel::Client::Sound
