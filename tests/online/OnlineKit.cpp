/*
 * Boots a throwaway game once and reads the centres of its buttons from the live scene, for
 * scripts to tap.
 */
#include "OnlineKit.h"

#include "engine/ui/RectTransform.h"
#include "game/presentation/TutorialContent.h"

namespace online {

namespace {
// A path that resolves to nothing and an object without a RectTransform both throw, naming the
// path.
engine::Vec2 CentreOf(const std::string& path) {
  TutorialTarget target(path);
  auto* o = target.Resolve();
  auto* rt = o ? o->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (!rt) throw std::runtime_error("no " + path + " on the screens");
  return rt->GetScreenRect().Center();
}
}  // namespace

Spots FindSpots() {
  // Built on the first call and kept for the process, so later calls boot no game.
  static const Spots spots = [] {
    TempDir dir;
    GameRun run(dir.path());
    run.Advance(0.2);
    Spots s;
    s.make = CentreOf("MergePanel/make_btn");
    s.play = CentreOf("MergePanel/play_btn");
    s.fight = CentreOf("MergePanel/startFigth_btn");
    s.rankTab = CentreOf("MainMenu/footer/merge_btn");
    s.boardTab = CentreOf("MainMenu/footer/mainMenu_btn");
    s.nameField = CentreOf("SubmitUserName_Panel/userName_If");
    s.nameSubmit = CentreOf("SubmitUserName_Panel/submit_btn");
    s.leagueClose = CentreOf("LeaderBordPanel/close_btn");
    return s;
  }();
  return spots;
}

}  // namespace online
