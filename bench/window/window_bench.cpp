// lashkar-window-bench: the real game in a real window (run it under Xvfb), measured from inside.
//   lashkar-window-bench [--battle N [--mortal]] [--seconds S] [--warmup S] [--data-dir DIR] [--set key=value]
// With --battle N, N soldiers a side fight and nobody dies, so the whole run is the full N v N
// (every hit's flash and number stay coming: the worst case); with --mortal as well they fight
// with their own hit points, as a real battle goes;
// without it, a returning player's board with a few soldiers stands still. Prints one JSON line:
// frame pacing (from one Update a frame), frames presented, CPU of the main thread and of the
// whole process (% of one core) and resident memory.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/RenderSystem.h"
#include "game/battle/Characater.h"
#include "game/merge/ItemMerge.h"
#include "game/merge/MergeManager.h"
#include "game/shell/Game.h"
#include "game/shell/GameManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// utime + stime in clock ticks, from a /proc stat file.
double CpuTicks(const std::string& statPath) {
  std::ifstream in(statPath);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atof(field.c_str());
    if (i == 15) stime = std::atof(field.c_str());
  }
  return utime + stime;
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  return -1;
}

struct Sample {
  Clock::time_point at;
  double mainTicks = 0, allTicks = 0;
  static Sample Now() {
    const long tid = syscall(SYS_gettid);
    return {Clock::now(), CpuTicks("/proc/self/task/" + std::to_string(tid) + "/stat"), CpuTicks("/proc/self/stat")};
  }
};

// Records the wall time of every frame between the warm-up and the end, then asks to quit.
class FrameClock : public engine::Cloneable<FrameClock> {
public:
  double warmup = 2, seconds = 10;
  std::vector<double> intervals;
  Sample begin, end;
  long long framesPresentedAtBegin = -1, framesPresentedAtEnd = -1;
  engine::render::RenderSystem* render = nullptr;

  void Update() override {
    const auto now = Clock::now();
    if (!started_) {
      started_ = true;
      start_ = now;
    }
    const double since = std::chrono::duration<double>(now - start_).count();
    if (since >= warmup && !measuring_ && !done_) {
      measuring_ = true;
      begin = Sample::Now();
      framesPresentedAtBegin = Presented();
    } else if (measuring_) {
      intervals.push_back(std::chrono::duration<double>(now - last_).count());
      if (since >= warmup + seconds) {
        end = Sample::Now();
        framesPresentedAtEnd = Presented();
        measuring_ = false;
        done_ = true;
        engine::InputEvent quit;
        quit.kind = engine::InputEvent::Kind::Quit;
        scene().input.Queue(quit);
      }
    }
    last_ = now;
  }

private:
  long long Presented() const;
  bool started_ = false, measuring_ = false, done_ = false;
  Clock::time_point start_, last_;
};

#if 1
long long FrameClock::Presented() const { return render ? render->framesPresented() : -1; }
#else
long long FrameClock::Presented() const { return -1; }
#endif

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

void PlaceBattle(MergeManager& m, int n, bool mortal) {
  const char* kinds[] = {"Melee_3", "Range_3", "Heavy_3", "Melee_5"};
  std::mt19937 rnd(7);
  std::uniform_real_distribution<float> y(-3.f, 3.f), x(0.6f, 4.f);
  m.Clear();
  for (int i = 0; i < n; ++i) {
    m.poolItemFriend.EmptyObject()->Born({-x(rnd), y(rnd)}, m.FindChar(kinds[i % 4]), false);
    m.MakeEnemy({{x(rnd), y(rnd)}, m.FindChar(kinds[(i + 1) % 4])});
  }
  if (!mortal)
    for (auto* side : {&m.friend_, &m.enemy})
      for (auto* c : side->characaters) {
        c->hp = BigDouble(1, 30);
        c->ResetHp();
      }
  m.matchFinding = true;
  m.StartWar();
  if (!mortal)
    for (auto* base : {m.friendBase, m.enemyBase}) {
      if (!base) continue;
      base->hp = BigDouble(1, 30);
      base->ResetHp();
    }
}

void PlaceBoard(MergeManager& m) {
  const char* kinds[] = {"Melee_1", "Melee_2", "Range_1", "Heavy_1", "Melee_1", "Range_2"};
  std::mt19937 rnd(3);
  m.Clear();
  for (const char* k : kinds) m.poolItemFriend.EmptyObject()->Born(m.GetRandomPos(), m.FindChar(k), false);
}

}  // namespace

int main(int argc, char** argv) {
  GameOptions options;
  options.args = {"--set", "tutorial.skip=true", "--set", "server.online=false"};
  int battle = 0;
  bool mortal = false;
  double seconds = 10, warmup = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&] {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "lashkar-window-bench: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return std::string(argv[++i]);
    };
    if (a == "--battle") battle = std::atoi(value().c_str());
    else if (a == "--mortal") mortal = true;
    else if (a == "--seconds") seconds = std::atof(value().c_str());
    else if (a == "--warmup") warmup = std::atof(value().c_str());
    else if (a == "--data-dir") options.dataDir = value();
    else if (a == "--set") {
      options.args.push_back("--set");
      options.args.push_back(value());
    } else {
      std::fprintf(stderr, "lashkar-window-bench: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  options.headless = false;
  Game game(options);
  if (!game.Boot()) return 1;
  // Let the start-up run (the first state, the board) before placing anything.
  for (int i = 0; i < 3; ++i) game.Frame(1.f / 60);
  auto* m = MergeManager::Instance.get();
  if (!m) {
    std::fprintf(stderr, "lashkar-window-bench: no merge arena\n");
    return 1;
  }
  if (battle > 0)
    PlaceBattle(*m, battle, mortal);
  else
    PlaceBoard(*m);
  auto* clockObj = game.scene().CreateObject("FrameClock");
  auto* clock = clockObj->AddComponent<FrameClock>();
  clock->warmup = warmup;
  clock->seconds = seconds;
  clock->render = engine::render::RenderSystem::Current();
  game.RunWindow();

  const auto& iv = clock->intervals;
  const double wall = std::chrono::duration<double>(clock->end.at - clock->begin.at).count();
  const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  const double mainPct = wall > 0 ? 100.0 * (clock->end.mainTicks - clock->begin.mainTicks) / hz / wall : 0;
  const double allPct = wall > 0 ? 100.0 * (clock->end.allTicks - clock->begin.allTicks) / hz / wall : 0;
  long late = 0;
  for (double d : iv) late += d > 1.5 / 60 ? 1 : 0;
  const long long presented =
      clock->framesPresentedAtEnd >= 0 ? clock->framesPresentedAtEnd - clock->framesPresentedAtBegin : -1;
  std::printf(
      "{\"battle\": %d, \"seconds\": %.2f, \"frames\": %zu, \"fps\": %.2f, \"presented\": %lld, \"interval_ms\": "
      "{\"p50\": %.2f, \"p95\": %.2f, \"p99\": %.2f, \"max\": %.2f}, \"late_frames\": %ld, \"units\": %d, "
      "\"cpu_main_pct\": %.1f, \"cpu_all_pct\": %.1f, \"rss_mb\": %.1f, \"hwm_mb\": %.1f}\n",
      battle, wall, iv.size(), wall > 0 ? iv.size() / wall : 0, presented, Percentile(iv, 0.5) * 1e3,
      Percentile(iv, 0.95) * 1e3, Percentile(iv, 0.99) * 1e3, Percentile(iv, 1.0) * 1e3, late,
      m->friend_.count + m->enemy.count, mainPct, allPct, StatusKb("VmRSS:") / 1024.0, StatusKb("VmHWM:") / 1024.0);
  game.Quit();
  return 0;
}
