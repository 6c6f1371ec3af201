// A merge battle that is running takes nothing from the heap: its fixed steps and frame passes
// reuse their buffers and pools. Counted over 100 steps in which units fire, are hit and die.
#include <gtest/gtest.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "game/merge/MergeBattleRun.h"
#include "game/merge/MergeManager.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
constexpr int kTraces = 4;
void* g_traces[kTraces][24];
int g_depth[kTraces];

void Note() {
  const long n = g_allocations++;
  if (n >= kTraces) return;
  g_counting = false;  // the trace itself may allocate
  g_depth[n] = backtrace(g_traces[n], 24);
  g_counting = true;
}
}  // namespace

// Every allocation of this test program passes here; only the measured steps are counted. The
// replacements pair malloc with free themselves, which GCC cannot see through when it inlines.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_counting) Note();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The library's temporary buffers (a stable sort's) come from the non-throwing forms: without
// these they came from the sanitizer's allocator and went back through free above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counting) Note();
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return ::operator new(size, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

const std::filesystem::path kBattles = LASHKAR_SOURCE_DIR "/tests/unit/merge/battles";

struct Window {
  const char* battle;
  int from;  // steps run before counting
};
void PrintTo(const Window& w, std::ostream* os) { *os << w.battle << " from step " << w.from; }

class RunningBattle : public ::testing::TestWithParam<Window> {};

TEST_P(RunningBattle, TakesNothingFromTheHeapFor100Steps) {
  std::ifstream in(kBattles / (std::string(GetParam().battle) + ".json"));
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  const auto setup = MergeBattleSetup::FromJson(nlohmann::json::parse(ss.str()), &error);
  ASSERT_TRUE(setup) << error;
  MergeBattleRun run(LASHKAR_SOURCE_DIR "/content", *setup);
  for (int i = 0; i < GetParam().from; ++i) ASSERT_TRUE(run.Step());
  const int before = run.arena().friend_.count + run.arena().enemy.count;
  g_allocations = 0;
  g_counting = true;
  bool running = true;
  for (int i = 0; i < 100 && running; ++i) running = run.Step();
  g_counting = false;
  ASSERT_TRUE(running) << "the battle ended inside the window";
  // The window is a real fight: units died in it.
  EXPECT_LT(run.arena().friend_.count + run.arena().enemy.count, before);
  EXPECT_EQ(g_allocations.load(), 0);
  for (int t = 0; t < kTraces && t < g_allocations.load(); ++t) {
    std::fprintf(stderr, "allocation %d:\n", t);
    backtrace_symbols_fd(g_traces[t], g_depth[t], 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Battles, RunningBattle,
                         ::testing::Values(Window{"crowd_60", 60}, Window{"air_30", 300}, Window{"mixed_12", 200}),
                         [](const ::testing::TestParamInfo<Window>& info) { return std::string(info.param.battle); });

}  // namespace
