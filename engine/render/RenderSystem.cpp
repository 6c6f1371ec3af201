#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Recycling.h"

#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace engine::render {

namespace {

std::vector<RenderSystem*>& liveSystems() {
  static std::vector<RenderSystem*> systems;
  return systems;
}

// One step of a sprite's sort key: a sorting group it sits in, or the sprite itself.
struct SortLevel {
  int layer, order;
  size_t id;  // first-seen index: keeps a group's members together and breaks ties in scene order
  auto operator<=>(const SortLevel&) const = default;
};

// A sprite of the frame: its command and where its key's levels stand in the frame's list of levels.
struct Entry {
  std::uint32_t from, count;
  DrawCommand command;
};

}  // namespace

RenderSystem::RenderSystem(IRenderer& renderer) : renderer_(&renderer) { liveSystems().push_back(this); }

RenderSystem::RenderSystem(std::unique_ptr<IRenderer> renderer) : owned_(std::move(renderer)), renderer_(owned_.get()) {
  liveSystems().push_back(this);
}

RenderSystem::~RenderSystem() {
  auto& v = liveSystems();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

RenderSystem* RenderSystem::Current() { return liveSystems().empty() ? nullptr : liveSystems().back(); }

void RenderSystem::AddProducer(IDrawProducer* p) {
  if (p && std::find(producers_.begin(), producers_.end(), p) == producers_.end()) producers_.push_back(p);
}

void RenderSystem::RemoveProducer(IDrawProducer* p) { producers_.erase(std::remove(producers_.begin(), producers_.end(), p), producers_.end()); }

int RenderSystem::AddProducer(ProducerFn fn) {
  const int h = nextHandle_++;
  functions_.emplace_back(h, std::make_shared<ProducerFn>(std::move(fn)));
  return h;
}

void RenderSystem::RemoveProducer(int handle) {
  std::erase_if(functions_, [&](const auto& f) { return f.first == handle; });
}

void RenderSystem::CollectSprites(Scene& scene, DrawList& list) {
  // Each sprite's key is the sorting groups it sits in, outermost first, then itself; every level
  // carries the index at which the frame first met that group or sprite. All lists are kept
  // between frames, so building a frame's sprites takes nothing from the heap.
  static KeptList<Entry> entryList;
  static KeptList<SortLevel> levelList;
  static KeptList<std::uint32_t> orderList;
  static KeptList<SortingGroup*> chainList;
  static std::uint64_t pass = 0;
  KeptList<Entry>::Lease entries(entryList);
  KeptList<SortLevel>::Lease levels(levelList);
  KeptList<std::uint32_t>::Lease order(orderList);
  KeptList<SortingGroup*>::Lease chain(chainList);
  const std::uint64_t thisPass = ++pass;
  size_t nextId = 0;
  auto idOf = [&](SortingGroup* g) {
    if (g->sortPass_ != thisPass) {
      g->sortPass_ = thisPass;
      g->sortId_ = nextId++;
    }
    return g->sortId_;
  };
  // A sprite's chain of groups changes only when an object changes parent or a group is made or
  // destroyed; until then each sprite keeps the one it worked out.
  // (No scene's structure value is another's, so it also tells scenes apart.)
  static std::uint64_t chainStructure = 0, chainGeneration = 0;
  static size_t chainGroups = 0;
  const size_t groups = scene.CountOfType<SortingGroup>();
  if (scene.structureVersion() != chainStructure || groups != chainGroups) {
    chainStructure = scene.structureVersion();
    chainGroups = groups;
    ++chainGeneration;
  }
  auto walk = [](SpriteRenderer* r, auto&& take) {
    for (Transform* t = &r->transform(); t; t = t->parent()) {
      GameObject& o = t->gameObject();
      if (!o.GetComponent<SortingGroup>()) continue;  // most objects have none: asked once, kept
      for (auto& c : o.components())
        if (auto* g = c->destroyed() ? nullptr : dynamic_cast<SortingGroup*>(c.get())) take(g);
    }
  };
  scene.ForEachObjectOfType<SpriteRenderer>([&](SpriteRenderer* r) {
    Entry e;
    if (!r->BuildCommand(e.command)) return;
    chain->clear();
    SpriteRenderer::GroupChain& kept = r->chain_;
    if (kept.generation != chainGeneration) {
      kept.generation = chainGeneration;
      kept.count = 0;
      walk(r, [&](SortingGroup* g) {
        if (kept.count >= 0 && kept.count < SpriteRenderer::GroupChain::kKept)
          kept.groups[kept.count++] = g;
        else
          kept.count = -1;
      });
    }
    if (kept.count >= 0) {
      for (int i = 0; i < kept.count; ++i)
        if (kept.groups[i]->enabled()) chain->push_back(kept.groups[i]);
    } else {
      walk(r, [&](SortingGroup* g) {
        if (g->enabled()) chain->push_back(g);
      });
    }
    e.from = static_cast<std::uint32_t>(levels->size());
    for (auto it = chain->rbegin(); it != chain->rend(); ++it)
      levels->push_back({(*it)->sortingLayer, (*it)->sortingOrder, idOf(*it)});
    levels->push_back({r->sortingLayer, r->sortingOrder, nextId++});
    e.count = static_cast<std::uint32_t>(levels->size()) - e.from;
    // The outermost level decides where the block sits among everything else in the list.
    e.command.sortingLayer = (*levels)[e.from].layer;
    e.command.sortingOrder = (*levels)[e.from].order;
    entries->push_back(e);
  });
  // Every key ends in its own sprite's index, so no two are equal: the plain sort gives the
  // order a stable one would, without a buffer of its own.
  for (std::uint32_t i = 0; i < entries->size(); ++i) order->push_back(i);
  const SortLevel* lv = levels->data();
  std::sort(order->begin(), order->end(), [&](std::uint32_t a, std::uint32_t b) {
    const Entry& x = (*entries)[a];
    const Entry& y = (*entries)[b];
    return std::lexicographical_compare(lv + x.from, lv + x.from + x.count, lv + y.from, lv + y.from + y.count);
  });
  for (std::uint32_t i : *order) list.Add((*entries)[i].command);
}

CameraView RenderSystem::CurrentView() const {
  if (camera && camera->isActiveAndEnabled()) return camera->view();
  if (Camera* c = Camera::main()) return c->view();
  return CameraView{};
}

void RenderSystem::TexturesOf(const DrawList& list, std::vector<std::pair<TextureId, std::uint32_t>>& out) const {
  out.clear();
  const TextureRegistry& registry = renderer_->textures();
  TextureId last = 0;
  for (const DrawCommand& c : list.commands()) {
    // Runs of one texture (a label's glyphs, a sprite sheet) are common: met once is enough.
    if (c.texture == 0 || c.texture == last) continue;
    last = c.texture;
    // A frame uses a handful of textures: a linear look-up beats a set.
    if (std::any_of(out.begin(), out.end(), [&](const auto& t) { return t.first == c.texture; })) continue;
    const TextureData* data = registry.Find(c.texture);
    out.emplace_back(c.texture, data ? data->version : 0);
  }
  std::sort(out.begin(), out.end());
}

namespace {

std::uint32_t Word(const void* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// Whether two commands are the same field for field. Fields equal bit for bit are equal, so the
// words are compared without a branch each (a still frame compares hundreds of commands); only a
// pair that differs somewhere (a real change, or 0 against -0) is compared by value.
bool SameCommand(const DrawCommand& a, const DrawCommand& b) {
  // From texture to clipAngle the fields are four-byte words with no padding between.
  constexpr size_t kDense = offsetof(DrawCommand, fill);
  static_assert(kDense == 4 + sizeof(Rect) + 4 * sizeof(Vec2) + sizeof(Color) + 2 * sizeof(float));
  static_assert(sizeof(DrawCommand) == 108, "a field added to DrawCommand is compared here too");
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  std::uint32_t d = std::memcmp(pa, pb, kDense) != 0;
  d |= Word(&a.fill.amount) ^ Word(&b.fill.amount);
  d |= Word(&a.fill.startAngle) ^ Word(&b.fill.startAngle);
  d |= Word(&a.sortingLayer) ^ Word(&b.sortingLayer);
  d |= Word(&a.sortingOrder) ^ Word(&b.sortingOrder);
  d |= a.sequence ^ b.sequence;
  d |= static_cast<std::uint32_t>((a.fill.mode != b.fill.mode) | (a.fill.reverse != b.fill.reverse) |
                                  (a.flipX != b.flipX) | (a.flipY != b.flipY) | (a.screenSpace != b.screenSpace));
  return d == 0 || a == b;
}

// Zeroes the bytes between fields, so that two commands with the same fields are the same bytes
// and a whole list compares in one memcmp.
void ClearPadding(DrawCommand& c) {
  auto* bytes = reinterpret_cast<unsigned char*>(&c);
  auto gap = [&](size_t from, size_t to) { std::memset(bytes + from, 0, to - from); };
  constexpr size_t fill = offsetof(DrawCommand, fill);
  gap(fill + offsetof(Fill, mode) + sizeof(Fill::mode), fill + offsetof(Fill, amount));
  gap(fill + offsetof(Fill, reverse) + sizeof(bool), fill + offsetof(Fill, startAngle));
  gap(offsetof(DrawCommand, screenSpace) + sizeof(bool), offsetof(DrawCommand, sortingLayer));
  static_assert(offsetof(DrawCommand, flipY) == offsetof(DrawCommand, flipX) + 1 &&
                offsetof(DrawCommand, screenSpace) == offsetof(DrawCommand, flipY) + 1);
}

}  // namespace

bool RenderSystem::SameAsShown(const Letterbox& letterbox) {
  // Always, the list may become the shown one.
  auto& now = list_.commands();
  for (DrawCommand& c : now) ClearPadding(c);
  TexturesOf(list_, textures_);
  if (!shown_.valid || !(shown_.view == view_) || !(shown_.clear == clearColor) || !(shown_.letterbox == letterbox) ||
      shown_.textures != textures_)
    return false;
  if (shown_.commands.size() != now.size()) return false;
  // Both lists had their padding cleared (the shown one is an earlier list), so equal bytes are
  // equal fields; only lists that differ somewhere are compared command by command.
  if (now.empty() || std::memcmp(now.data(), shown_.commands.data(), now.size() * sizeof(DrawCommand)) == 0) return true;
  for (size_t i = 0; i < now.size(); ++i)
    if (!SameCommand(shown_.commands[i], now[i])) return false;
  return true;
}

void RenderSystem::Render(Scene& scene) {
  list_.Clear();
  CollectSprites(scene, list_);
  passProducers_.assign(producers_.begin(), producers_.end());
  for (IDrawProducer* p : passProducers_) p->Produce(list_, scene);
  passFunctions_.clear();
  for (auto& [h, fn] : functions_) passFunctions_.push_back(fn);
  for (auto& fn : passFunctions_) (*fn)(list_);
  passFunctions_.clear();
  list_.Sort();
  view_ = CurrentView();
  const Letterbox letterbox = renderer_->letterbox();
  // Both are taken every frame, so a loss reported while frames are skipped is not kept for later.
  const bool lost = renderer_->TakePictureLost() || invalid_;
  invalid_ = false;
  if (SameAsShown(letterbox) && presentOnlyChanges && !lost) {
    ++skipped_;
    lastPresented_ = false;
    return;
  }
  renderer_->Render(list_, view_, clearColor);
  ++presented_;
  lastPresented_ = true;
  shown_.commands = list_.commands();
  shown_.textures = textures_;
  shown_.view = view_;
  shown_.clear = clearColor;
  shown_.letterbox = letterbox;
  shown_.valid = true;
}

bool RenderSystem::Screenshot(const std::string& path, std::string* error) {
  Image img;
  if (!renderer_->Capture(list_, view_, clearColor, img)) {
    auto offscreen = SdlRenderer::Offscreen(kReferenceWidth, kReferenceHeight, renderer_->textures());
    if (!offscreen->ok() || !offscreen->Capture(list_, view_, clearColor, img)) {
      if (error) *error = "can't render the screenshot " + path + ": " + offscreen->error();
      return false;
    }
  }
  return SavePng(path, img, error);
}

}  // namespace engine::render
