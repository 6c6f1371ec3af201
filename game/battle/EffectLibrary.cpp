/*
 * Builds the battle's effects from JSON content: the effect pools, the camera's shake and zoom,
 * and a factory for bullet smoke trails. BuildEffects is the entry point; it has LoadEffects turn
 * each listed file into an inactive template with a pool, then applies the settings from
 * LoadCameraSettings. The small readers above them check values and report bad ones as content
 * errors with the file and key. Such errors stop at the loaders, so a bad effect becomes an empty
 * one and a bad camera file leaves the defaults.
 */
#include "game/battle/EffectLibrary.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationJson.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleJson.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/base/Content.h"
#include "game/base/tools/Resources.h"
#include "game/battle/BulletSmokeTrail.h"
#include "game/battle/Bulllet.h"
#include "game/battle/CameraController.h"
#include "game/battle/CameraShake.h"
#include "game/battle/EffectManager.h"
#include "game/battle/EffectMaterial.h"
#include "game/battle/EffectText.h"

namespace {

using nlohmann::json;

// Takes "#ff0000", "#ff000080" or an array of three or four channels; with three, alpha stays 1.
// The code after a Fail call counts on it not returning, as FromHex would otherwise get a
// malformed string.
engine::Color ReadColor(const ContentNode& n, const std::string& key) {
  const json& v = n.Raw(key);
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    // The cast matters: isxdigit is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    for (size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
    if (!ok) n.Fail(key, "expected \"#rrggbb\" or \"#rrggbbaa\"");
    return engine::Color::FromHex(s.c_str());
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) n.Fail(key, "expected a colour: \"#rrggbb\" or [r, g, b(, a)]");
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    // The type is tested first because reading a non-number as float throws the JSON library's own
    // exception, which the loaders don't catch as a content error.
    if (!v[i].is_number() || v[i].get<float>() < 0 || v[i].get<float>() > 1) n.Fail(key, "colour channels are numbers within 0..1");
    c[i] = v[i].get<float>();
  }
  return {c[0], c[1], c[2], c[3]};
}

// Only a missing key gives the fallback; a key with a malformed value is an error.
engine::Vec2 ReadVec2(const ContentNode& n, const std::string& key, engine::Vec2 fallback) {
  if (!n.Has(key)) return fallback;
  const json& v = n.Raw(key);
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) n.Fail(key, "expected [x, y]");
  return {v[0].get<float>(), v[1].get<float>()};
}

// A size: one number for a square, or [w, h].
engine::Vec2 ReadSize(const ContentNode& n, const std::string& key) {
  // A zero size stands for "not given"; BuildSprite tests for it. A plain 2 becomes (2, 2).
  if (!n.Has(key)) return {};
  const json& v = n.Raw(key);
  if (v.is_number()) return {v.get<float>(), v.get<float>()};
  return ReadVec2(n, key, {});
}

// A single string counts as a list of one, so "a" and ["a"] mean the same.
std::vector<std::string> ReadSpriteNames(const ContentNode& n, const std::string& key) {
  if (!n.Has(key)) return {};
  const json& v = n.Raw(key);
  if (v.is_string()) return {v.get<std::string>()};
  return n.Required<std::vector<std::string>>(key);
}

std::shared_ptr<const engine::AnimationClip> ReadClip(const ContentNode& n, const std::string& key) {
  const json& v = n.Raw(key);
  // The file and the key's path go in as the origin, so that a parse error can name the place in
  // the content.
  auto result = engine::ParseAnimationClip(v, n.file() + ": " + n.PathOf(key));
  if (!result) throw ContentError(result.error);
  return result.clip;
}

void Animate(engine::GameObject& obj, std::shared_ptr<const engine::AnimationClip> clip) {
  auto* animator = obj.AddComponent<engine::Animator>();
  // The clip becomes the default state because nothing here starts it by name.
  animator->AddState("Show", std::move(clip));
  animator->SetDefaultState("Show");
}

void Place(engine::GameObject& obj, const ContentNode& n) {
  const engine::Vec2 p = ReadVec2(n, "position", {});
  obj.transform.localPosition = {p.x, p.y, 0};
  obj.transform.localRotation = n.Optional<float>("rotation", 0.f);
}

void BuildParticles(engine::Scene& scene, const ContentNode& n, engine::GameObject& root) {
  const auto name = n.Required<std::string>("name");
  auto* obj = scene.CreateObject(name, &root.transform);
  Place(*obj, n);
  auto* ps = obj->AddComponent<engine::ParticleSystem>();
  ps->sortingLayer = kEffectSortingLayer;
  ps->sprite = DefaultParticleSprite();
  if (n.Has("sprite")) ps->sprite = FindEffectSprite(ReadSpriteNames(n, "sprite"));
  const json& system = n.Raw("system");
  const std::string error = engine::ConfigureParticleSystem(*ps, system, n.file(), n.PathOf("system"));
  // The configuration reports failure as text; throwing it as a content error lets LoadEffects
  // treat it like other bad values.
  if (!error.empty()) throw ContentError(error);
  // Finish comes after the node's last read, here and in the other builders; a new key has to be
  // read above it.
  n.Finish();
}

void BuildSprite(engine::Scene& scene, const ContentNode& n, engine::GameObject& root) {
  const auto name = n.Required<std::string>("name");
  auto* obj = scene.CreateObject(name, &root.transform);
  Place(*obj, n);
  auto* sr = obj->AddComponent<engine::render::SpriteRenderer>();
  sr->sprite = FindEffectSprite(ReadSpriteNames(n, "sprite"));
  // An unknown sprite falls back to the default particle image, and if that is missing too, to a
  // plain quad.
  if (!sr->sprite.valid()) sr->sprite = DefaultParticleSprite();
  if (n.Has("color")) sr->color = ReadColor(n, "color");
  sr->size = ReadSize(n, "size");
  if (!sr->sprite.valid() && sr->size == engine::Vec2{}) sr->size = {1, 1};  // a plain quad needs a size
  sr->sortingLayer = n.Optional<int>("sortingLayer", kEffectSortingLayer);
  sr->sortingOrder = n.Optional<int>("sortingOrder", 0);
  if (n.Has("animation")) Animate(*obj, ReadClip(n, "animation"));
  n.Finish();
}

engine::ui::TextMesh* BuildText(engine::Scene& scene, const ContentNode& n, engine::GameObject& root) {
  auto* obj = scene.CreateObject("txt", &root.transform);
  Place(*obj, n);
  auto* t = obj->AddComponent<engine::ui::TextMesh>();
  // The component's own values serve as fallbacks, so the text defaults are kept in TextMesh and
  // not repeated here.
  t->fontSize = n.Optional<int>("fontSize", t->fontSize);
  if (t->fontSize <= 0) n.Fail("fontSize", "must be greater than 0");
  t->pixelsPerUnit = n.Optional<float>("pixelsPerUnit", t->pixelsPerUnit);
  if (!(t->pixelsPerUnit > 0)) n.Fail("pixelsPerUnit", "must be greater than 0");
  t->bold = n.Optional<bool>("bold", t->bold);
  if (n.Has("color")) t->color = ReadColor(n, "color");
  t->outline = n.Optional<bool>("outline", t->outline);
  if (n.Has("outlineColor")) t->outlineColor = ReadColor(n, "outlineColor");
  t->outlineWidth = n.Optional<float>("outlineWidth", t->outlineWidth);
  t->sortingLayer = n.Optional<int>("sortingLayer", kEffectSortingLayer);
  // The high default draws the number over the effect's sprites, whose order defaults to 0 in the
  // same layer.
  t->sortingOrder = n.Optional<int>("sortingOrder", 100);
  t->rtl = true;
  auto* fade = obj->AddComponent<EffectText>();
  fade->jitter = n.Optional<float>("jitter", 0.f);
  if (fade->jitter < 0) n.Fail("jitter", "must not be negative");
  if (n.Has("animation")) Animate(*obj, ReadClip(n, "animation"));
  n.Finish();
  return t;
}

// An empty effect: keeps its index, shows nothing.
EffectController* EmptyTemplate(engine::Scene& scene, const std::string& name, engine::Transform* parent) {
  auto* root = scene.CreateObject(name, parent);
  root->SetActive(false);
  auto* c = root->AddComponent<EffectController>();
  // If it is ever shown, the countdown starts at 0 and the first fixed step hides it again.
  c->time = 0;
  return c;
}

json ReadJson(const std::filesystem::path& path) {
  return LoadContentFile(path.parent_path(), path.filename().string());
}

}  // namespace

// Builds one effect as an inactive object under `parent` and returns its controller, which the
// scene owns. It throws on bad content and leaves no object behind, so the caller may create a
// substitute under the same name.
EffectController* BuildEffectTemplate(engine::Scene& scene, const json& definition, const std::string& file,
                                      const std::string& name, engine::Transform* parent) {
  const ContentNode n(definition, file, "");
  auto* root = scene.CreateObject(name, parent);
  root->SetActive(false);  // a template: only its copies ever show
  try {
    auto* controller = root->AddComponent<EffectController>();
    controller->time = n.Required<float>("time");
    if (!(controller->time > 0)) n.Fail("time", "must be greater than 0");
    if (n.Has("particles")) {
      const auto list = n.Array("particles");
      // An empty list adds no group: `particle` stays null and Show skips it.
      if (!list.empty()) {
        // The group: emits nothing itself; playing it plays every system under it.
        auto* group = root->AddComponent<engine::ParticleSystem>();
        group->emission.rateOverTime = 0;
        group->maxParticles = 0;
        group->looping = false;
        group->duration = 0.01f;
        controller->particle = group;
      }
      for (const auto& p : list) BuildParticles(scene, p, *root);
    }
    if (n.Has("sprites"))
      for (const auto& s : n.Array("sprites")) BuildSprite(scene, s, *root);
    if (n.Has("text")) controller->txt = BuildText(scene, n.Object("text"), *root);
    n.Finish();
    return controller;
  } catch (...) {
    // Catches every exception type, because a half-built object would otherwise stay under the
    // parent beside its replacement.
    scene.DestroyImmediate(root);
    throw;
  }
}

// Fills manager.items in the order of effects.json and returns the error messages, which are also
// logged. An empty result means everything loaded.
std::vector<std::string> LoadEffects(EffectManager& manager, const std::filesystem::path& effectsDir) {
  std::vector<std::string> errors;
  auto fail = [&](const std::string& e) {
    engine::log::Error("Effects: " + e);
    errors.push_back(e);
  };
  auto& scene = manager.scene();
  engine::Transform* parent = &manager.transform();
  const auto listPath = effectsDir / "effects.json";
  json list;
  // The whole list is read before the first template is built, so a bad entry anywhere in it
  // leaves the manager without partial additions.
  std::vector<std::tuple<std::string, std::string, int>> entries;
  try {
    list = ReadJson(listPath);
    const ContentNode root(list, listPath.string(), "");
    for (const auto& e : root.Array("effects")) {
      const auto name = e.Required<std::string>("name");
      const auto file = e.Required<std::string>("file");
      const int count = e.Optional<int>("count", 5);
      if (count < 0) e.Fail("count", "must not be negative");
      e.Finish();
      entries.emplace_back(name, file, count);
    }
    root.Finish();
  } catch (const ContentError& e) {
    fail(e.what());
    return errors;
  }
  for (const auto& [name, file, count] : entries) {
    EffectController* tmpl = nullptr;
    const auto path = effectsDir / file;
    try {
      const json def = ReadJson(path);
      tmpl = BuildEffectTemplate(scene, def, path.string(), name, parent);
    } catch (const ContentError& e) {
      fail(e.what());
      // The substitute holds the place: if the third of five files is bad, it still takes index 2
      // and the last two keep 3 and 4.
      tmpl = EmptyTemplate(scene, name, parent);
    }
    EffectManager::Item item;
    item.name = name;
    item.pool = Korvel::Tool::ObjectPool<EffectController>(tmpl, parent, count, false);
    manager.items.push_back(std::move(item));
  }
  return errors;
}

// Returns usable settings in either case: those of camera.json, or the built-in defaults with the
// error logged.
CameraSettings LoadCameraSettings(const std::filesystem::path& effectsDir) {
  CameraSettings s;
  const auto path = effectsDir / "camera.json";
  try {
    const json j = ReadJson(path);
    const ContentNode root(j, path.string(), "");
    // Values gather in a copy that replaces `s` only after the whole file has passed. A good shake
    // block followed by a bad zoom block therefore changes neither.
    CameraSettings read = s;
    if (root.Has("shake")) {
      const auto shake = root.Object("shake");
      read.shakeDuration = shake.Optional<float>("shakeDuration", read.shakeDuration);
      read.shakeAmount = shake.Optional<float>("shakeAmount", read.shakeAmount);
      // Zero is allowed: CameraShake then jumps straight to the end of each half without dividing
      // by the duration. A zoom of zero is refused below, since it would leave no visible area.
      if (read.shakeDuration < 0) shake.Fail("shakeDuration", "must not be negative");
      if (read.shakeAmount < 0) shake.Fail("shakeAmount", "must not be negative");
      shake.Finish();
    }
    if (root.Has("zoom")) {
      const auto zoom = root.Object("zoom");
      read.defaultAspect9_16 = zoom.Optional<float>("defaultAspect9_16", read.defaultAspect9_16);
      read.defaultAspect9_18 = zoom.Optional<float>("defaultAspect9_18", read.defaultAspect9_18);
      if (!(read.defaultAspect9_16 > 0)) zoom.Fail("defaultAspect9_16", "must be greater than 0");
      if (!(read.defaultAspect9_18 > 0)) zoom.Fail("defaultAspect9_18", "must be greater than 0");
      zoom.Finish();
    }
    root.Finish();
    s = read;
  } catch (const ContentError& e) {
    engine::log::Error(std::string("Effects: ") + e.what());
  }
  return s;
}

void BuildEffects(engine::Scene& scene, const std::filesystem::path& contentDir) {
  const auto dir = contentDir / "effects";

  auto* effects = scene.CreateObject("EffectManager");
  auto* manager = effects->AddComponent<EffectManager>();
  // The returned messages can be dropped here because LoadEffects has logged them already.
  LoadEffects(*manager, dir);

  const CameraSettings settings = LoadCameraSettings(dir);
  auto* camera = engine::render::Camera::main();

  auto* shakeObj = scene.CreateObject("CameraShake");
  shakeObj->SetActive(false);  // wakes with its camera set, so the rest position is the camera's
  auto* shake = shakeObj->AddComponent<CameraShake>();
  shake->shakeDuration = settings.shakeDuration;
  shake->shakeAmount = settings.shakeAmount;
  // Without a main camera the shake falls back to its own object's transform in Awake and moves
  // nothing visible.
  if (camera) shake->SetCamera(&camera->transform());
  shakeObj->SetActive(true);

  // The main camera outlives scene loads: it gets its zoom rule once.
  if (camera && !camera->GetComponent<CameraController>()) {
    auto* cc = camera->gameObject().AddComponent<CameraController>();
    cc->camera = camera;
    cc->defaultAspect9_16 = settings.defaultAspect9_16;
    cc->defaultAspect9_18 = settings.defaultAspect9_18;
    // The sizes are assigned after AddComponent, so the zoom has to be computed here, once they
    // are in place.
    cc->SetDefaultCameraZoom();
  }

  // The factory runs when the resource is asked for, not now. It captures nothing and uses the
  // scene passed to it, so it stays valid after this scene is gone.
  Resources::Register(Bulllet::SmokeTrailResourcePath, [](engine::Scene& s) {
    // Being static, the material holder is created on the first request and shared by all later
    // trails.
    static CachedEffectMaterial smoke("Bullet Smoke Material (Runtime)", {"fx/smoke_puff", "ui/circle"});
    auto* obj = s.CreateObject(Bulllet::SmokeTrailResourcePath);
    // The object is inactive while it is set up and is returned that way.
    obj->SetActive(false);
    auto* trail = obj->AddComponent<BulletSmokeTrail>();
    trail->smokeMaterial = smoke.Get();
    trail->Configure();
    return obj;
  });
}
