/*
 * Checks the effects as they are wired into the real game, where smaller tests would use a bare
 * scene. The fixture starts a game run, calls BuildEffects with the project's content directory,
 * then looks up the manager and the camera shake in the scene. Either lookup can come back null,
 * so the tests assert on the pointer they use. Time moves only through run.Advance.
 */
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteAtlas.h"
#include "game/base/tools/Resources.h"
#include "game/battle/BulletSmokeTrail.h"
#include "game/battle/CameraController.h"
#include "game/battle/CameraShake.h"
#include "game/battle/EffectLibrary.h"
#include "game/battle/EffectManager.h"

using namespace engine;

namespace {

// The effects built into the real game, on its real camera and content.
class BuildEffectsTest : public ::testing::Test {
protected:
  // The directory is declared before the run and so is ready when its path is passed on.
  // BuildEffects needs the run's scene, which is why it is called in the body.
  BuildEffectsTest() : run(dir.path()) {
    BuildEffects(run.scene(), std::filesystem::path(LASHKAR_SOURCE_DIR) / "content");
    manager = run.scene().FindObjectOfType<EffectManager>(true);
    shake = run.scene().FindObjectOfType<CameraShake>(true);
  }
  TempDir dir;
  GameRun run;
  EffectManager* manager = nullptr;
  CameraShake* shake = nullptr;
};

TEST_F(BuildEffectsTest, ShakesTheMainCameraAndLeavesItWhereItWas) {
  ASSERT_NE(shake, nullptr);
  auto* cam = render::Camera::main();
  ASSERT_NE(cam, nullptr);
  // The shake has to hold this very transform; shaking another object would leave the picture
  // still.
  EXPECT_EQ(shake->camTransform, &cam->transform());
  const Vec3 rest = cam->transform().localPosition;
  shake->Shake();
  run.Advance(2.0 / 60.0);
  EXPECT_NE(cam->transform().localPosition, rest) << "it moved";
  // Long enough for the shake to run out. The position is then compared exactly, so even a small
  // leftover offset fails.
  run.Advance(0.5);
  EXPECT_EQ(cam->transform().localPosition, rest);
}

TEST_F(BuildEffectsTest, TheMainCameraKeepsItsSixteenByNineZoom) {
  auto* cam = render::Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_NE(cam->GetComponent<CameraController>(), nullptr);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 8);
}

TEST_F(BuildEffectsTest, ShellsGetTheSmokeTrailResource) {
  GameObject* tmpl = Resources::Load("BulletSmokeTrail");
  ASSERT_NE(tmpl, nullptr);
  auto* trail = tmpl->GetComponent<BulletSmokeTrail>();
  ASSERT_NE(trail, nullptr);
  ASSERT_NE(trail->particles, nullptr);
  // The sprite is compared only if the loaded atlas has it; without that art the test still checks
  // that the trail and its particles exist.
  if (render::SpriteAtlas::Shared().Has("fx/smoke_puff")) {
    EXPECT_EQ(trail->particles->sprite.name, render::SpriteAtlas::Shared().Get("fx/smoke_puff").name);
  }
}

TEST_F(BuildEffectsTest, EffectsShowInTheRunningGame) {
  ASSERT_NE(manager, nullptr);
  manager->Init();
  auto* e = manager->Show(SpecialData::Particle::Effect_Merge, {0, 0});
  ASSERT_NE(e, nullptr);
  run.Advance(0.1);
  int live = 0;
  // Adds up the particles of the child systems too, since an effect may be built from several.
  for (auto* ps : e->gameObject().GetComponentsInChildren<ParticleSystem>()) live += ps->particleCount();
  EXPECT_GT(live, 10);
  // Together with the 0.1 s already passed this goes beyond the effect's own time, so it must have
  // been handed back.
  run.Advance(e->time);
  EXPECT_FALSE(e->InUse());
}

}  // namespace
