#pragma once
// Keeps a feature button closed until the player has come far enough in the eras. Which rule
// applies (an index into `allows`) comes from the remote configuration value "MergeOpen" and is
// kept on the device once known. The rule is read at start and when the remote values arrive,
// not again during the run.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class UnlockMerge : public engine::Component {
public:
  static constexpr const char* kKey = "MergeOpen";

  enum class Type { Stage = 0, TimeLine = 1 };

  // How far the player has come: the current era index and that era's stage index.
  struct Progress {
    int era = 0;
    int stage = 0;
  };

  struct Level {
    int nameLock = 0;  // text id of the default list: the caption on the lock
    Type type = Type::Stage;
    int value = 0;  // the stage or era index required

    // Stage: any later era, or this era's stage at least `value`. TimeLine: era at least `value`.
    bool Allow(Progress p) const;
    bool Allow() const { return Allow(CurrentProgress()); }
  };

  std::vector<Level> allows;
  bool init = false;
  engine::ui::Image* icon = nullptr;
  engine::ui::Button* btn = nullptr;
  engine::ui::Text* txt = nullptr;
  engine::GameObject* lockObj = nullptr;
  engine::GameObject* notifaction = nullptr;
  // Where the progress comes from; empty: the era manager's era-and-stage text.
  std::function<Progress()> progress;

  // Applies the stored rule (only once started).
  void Init();
  // The remote values arrived: while no rule is stored, store the remote one, then Init().
  void InitGa();
  void SetValue(bool open);
  // The rule lets the player in (true until the lock has first been applied): screens that switch
  // the button themselves ask this before enabling it.
  bool allowed() const { return allowed_; }
  // The player has opened the unlocked feature ("Show" + the lock object's name is 1).
  bool Open() const;
  void Open(bool value);

  // The era and stage read from the era-and-stage text ("<era>__<stage>"); 0, 0 when unreadable.
  static Progress CurrentProgress();
  // The rule index stored on the device (0 until the remote configuration gave one).
  static int StoredRule();

protected:
  void Start() override;
  void OnDestroy() override;

private:
  std::string OpenKey() const;
  std::string OpenPart() const;
  Progress Now() const { return progress ? progress() : CurrentProgress(); }
  bool listening_ = false;
  bool allowed_ = true;
};
