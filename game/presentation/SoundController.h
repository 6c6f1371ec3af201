#pragma once
// The one sound player. A sound id is category * 1000 + number (0 = effects, 1 = music; number 0
// is "no sound"). Each category plays through its own ring of sources in its own mixer group, so
// effects overlap and the oldest is cut when the ring wraps.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "game/base/tools/Singleton.h"

namespace SpecialData::Sound {
enum class Category : int { Sfx = 0, Music = 1 };
enum class Sfx : int {
  None = 0, Gun_Attack = 1, Arrow_Attack = 2, First_Sifi_Attack = 3, DestoryBase = 4, Bludgening_Attack = 5,
  Bow_Release = 6, Button = 7, Cannon_Impact = 8, Cannon_Shoot = 9, Coin_Drop = 10, Coin_Gaint = 11,
  Laser_Attack = 12, Lose = 13, Musket_Acttack = 14, Pierce_Attack = 15, Slashing_Attack = 16, Ambient_1_5 = 17,
  Ambient_6 = 18, Start_GamePlay = 19, Stone_Attack = 20, Tank_Attack = 21, Win = 22, Explotion = 23,
  HelicopterAttack = 24, Wheel_Tick = 25, Card_Reveal = 26, Card_Upgrade = 27, Reward_Claim = 28,
};
enum class Music : int { None = 1000, Main = 1001, TimeLine_01 = 1002, TimeLine_02 = 1003 };
}  // namespace SpecialData::Sound

namespace Korvel::Client::Sound {

class SoundController : public Korvel::Helper::Singleton::Singleton<SoundController> {
public:
  struct Sound {
    std::string name;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    int length = 0;
    std::vector<engine::audio::ClipPtr> clips;
  };
  struct SoundCategory {
    std::string name;
    engine::audio::GroupId mixer = engine::audio::kMasterGroup;
    int length = 0;
    std::vector<Sound> sounds;
    void Init() {
      length = static_cast<int>(sounds.size());
      for (auto& s : sounds) s.length = static_cast<int>(s.clips.size());
    }
  };
  struct SoundData {
    int maxPlay = 20;
    std::vector<SoundCategory> categories;
    // content/sounds.json; every clip file must exist in soundDir (a missing one names file and key).
    static SoundData Load(const std::filesystem::path& contentDir, const std::filesystem::path& soundDir,
                          engine::audio::Mixer& mixer);
  };
  struct AudioPlayer {
    std::string name;
    engine::audio::GroupId mixer = engine::audio::kMasterGroup;
    int category = 0;
    std::vector<engine::audio::SourceId> audioSources;
    std::vector<std::string> sourceNames;  // a source is named after the sound it plays
    int length = 0;
    int index = -1;
    engine::GameObject* gameObject = nullptr;
    engine::audio::SourceId audioSource = 0;
  };

  explicit SoundController(SoundData data) : Data(std::move(data)) {}
  ~SoundController() override;

  SoundData Data;
  std::vector<AudioPlayer> players;
  int length = 0;
  int indexCategory = 0;
  int indexItem = 0;

  void Play(int index);
  void Play(SpecialData::Sound::Sfx value) { PlayDecoded(static_cast<int>(value), -1, false); }
  void Play(SpecialData::Sound::Music value) { PlayDecoded(static_cast<int>(value), -1, false); }
  void Play(int index, float pitch);
  void Stop(int index);
  void SetVolumeMaster(float level);
  void MuteMasterMixer() { SetVolumeMaster(0); }
  void UnMuteMasterMixer() { SetVolumeMaster(1); }
  void SetMixer(int category, engine::audio::GroupId mixerGroup);
  void SetVolumeCategoryMixer(int category, float level);
  void MuteCategoryMixer(int category) { SetVolumeCategoryMixer(category, -80); }
  void UnMuteCategoryMixer(int category) { SetVolumeCategoryMixer(category, 0); }

  // For tests and the snapshot: what a source of a category is doing.
  const AudioPlayer* Player(int category) const;
  bool IsPlaying(int index) const;

protected:
  void Awake() override;

private:
  void Decode(int index);
  void PlayDecoded(int index, float pitch, bool checkZero);
  engine::audio::Mixer* mixer_ = nullptr;
};

// Plays a configured sound when called (animation events, buttons).
class SoundEvent : public engine::Cloneable<SoundEvent> {
public:
  int sfx = 0;
  void PlaySound();
};

}  // namespace Korvel::Client::Sound

using Korvel::Client::Sound::SoundController;
