// The main of every test program. A game booted by a test, in this process or in a program the
// test starts, talks to no server unless the test starts one of its own and names it
// (--set gameCenter.enabled=true --set gameCenter.baseUrl=...): the shipped settings point at the
// desktop server's fixed loopback port, which another test, another engineer's run or a playing
// game on the same machine may be holding.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::setenv("LASHKAR_GAME_CENTER_ENABLED", "false", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
