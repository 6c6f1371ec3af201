/*
 * Runs a small scene and reads the result at the far end of two links: an animation clip that
 * writes a sprite's colour, and a particle burst that arrives in the draw list. Both tests set
 * their component up on an inactive object and activate it before time advances.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

TEST(AnimatorColour, DrivesTheSpriteRendererOfTheTarget) {
  Scene scene;
  GameObject* unit = scene.CreateObject("unit");
  GameObject* body = scene.CreateObject("body", &unit->transform);
  auto* sprite = body->AddComponent<render::SpriteRenderer>();
  sprite->color = Color(0.2f, 0.4f, 0.6f, 1);
  unit->SetActive(false);
  auto clip = std::make_shared<AnimationClip>("Flash", 1.f);
  clip->AddCurve("body", ClipProperty::ColorG, Curve({{0, 1}, {1, 0}}));
  clip->AddCurve("body", ClipProperty::ColorA, Curve({{0, 0}, {1, 1}}));
  auto* animator = unit->AddComponent<Animator>();
  animator->AddState("Flash", clip);
  unit->SetActive(true);
  // At 0.25 s of the 1 s clip, green has fallen linearly from 1 to 0.75 and alpha has risen to
  // 0.25. Red and blue have no curve, so they must keep their starting values.
  animator->Advance(0.25f);
  EXPECT_NEAR(sprite->color.g, 0.75f, 1e-5f);
  EXPECT_NEAR(sprite->color.a, 0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(sprite->color.r, 0.2f);
  EXPECT_FLOAT_EQ(sprite->color.b, 0.6f);
}

TEST(ParticleRendering, AnEnabledSystemReachesTheRenderSystemsDrawList) {
  Scene scene;
  render::NullRenderer backend;
  render::RenderSystem rs(backend);
  scene.AddSystem(&rs);
  GameObject* fx = scene.CreateObject("fx");
  fx->SetActive(false);
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {{0, 6}};
  ps->sortingOrder = 5;
  fx->SetActive(true);
  scene.Frame(0.02f);
  size_t particles = 0;
  for (const auto& c : rs.drawList().commands())
    if (c.sortingOrder == 5) ++particles;
  EXPECT_EQ(particles, 6u);
  rs.RemoveProducer(&ParticleSystems::Producer());
  // The scene was given the address of rs, which is destroyed before the scene because it was
  // declared later.
  scene.RemoveSystem(&rs);
}

}  // namespace
