#pragma once
// State the process keeps for one run of the game: an instance found once, a flag, a list of
// listeners, the services the running game wired. Whoever keeps such state says once, beside it,
// how to put it back:
//
//   static inline const bool resetRegistered_ = PerGame::OnReset(&ResetStatics);  // in the class
//   const bool registered = PerGame::OnReset([] { list.clear(); });                // in its .cpp
//
// and Game puts all of it back when a run begins and after it ends, so a second game in the same
// process starts exactly as the first did. Nobody keeps a list of what to reset.
namespace PerGame {

using Reset = void (*)();

// Adds a reset (a second add of the same one is ignored); true, to initialise a static with.
bool OnReset(Reset reset);
// Runs every reset, in the order they were added.
void ResetAll();

}  // namespace PerGame
