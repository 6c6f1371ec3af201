#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <unordered_map>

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

struct Entry {
  std::vector<SortLevel> key;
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
  functions_.emplace_back(h, std::move(fn));
  return h;
}

void RenderSystem::RemoveProducer(int handle) {
  std::erase_if(functions_, [&](const auto& f) { return f.first == handle; });
}

void RenderSystem::CollectSprites(Scene& scene, DrawList& list) {
  std::vector<Entry> entries;
  std::unordered_map<const void*, size_t> ids;
  auto idOf = [&](const void* p) { return ids.emplace(p, ids.size()).first->second; };
  std::vector<SortingGroup*> chain;
  for (SpriteRenderer* r : scene.FindObjectsOfType<SpriteRenderer>()) {
    Entry e;
    if (!r->BuildCommand(e.command)) continue;
    chain.clear();
    for (Transform* t = &r->transform(); t; t = t->parent())
      for (SortingGroup* g : t->gameObject().GetComponents<SortingGroup>())
        if (g->enabled()) chain.push_back(g);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) e.key.push_back({(*it)->sortingLayer, (*it)->sortingOrder, idOf(*it)});
    e.key.push_back({r->sortingLayer, r->sortingOrder, idOf(r)});
    // The outermost level decides where the block sits among everything else in the list.
    e.command.sortingLayer = e.key.front().layer;
    e.command.sortingOrder = e.key.front().order;
    entries.push_back(std::move(e));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (Entry& e : entries) list.Add(e.command);
}

CameraView RenderSystem::CurrentView() const {
  if (camera && camera->isActiveAndEnabled()) return camera->view();
  if (Camera* c = Camera::main()) return c->view();
  return CameraView{};
}

void RenderSystem::TexturesOf(const DrawList& list, std::vector<std::pair<TextureId, std::uint32_t>>& out) const {
  out.clear();
  const TextureRegistry& registry = renderer_->textures();
  for (const DrawCommand& c : list.commands()) {
    if (c.texture == 0) continue;
    // A frame uses a handful of textures: a linear look-up beats a set.
    if (std::any_of(out.begin(), out.end(), [&](const auto& t) { return t.first == c.texture; })) continue;
    const TextureData* data = registry.Find(c.texture);
    out.emplace_back(c.texture, data ? data->version : 0);
  }
  std::sort(out.begin(), out.end());
}

bool RenderSystem::SameAsShown(const Letterbox& letterbox) {
  TexturesOf(list_, textures_);
  return shown_.valid && shown_.view == view_ && shown_.clear == clearColor && shown_.letterbox == letterbox &&
         shown_.textures == textures_ && shown_.commands == list_.commands();
}

void RenderSystem::Render(Scene& scene) {
  list_.Clear();
  CollectSprites(scene, list_);
  for (IDrawProducer* p : std::vector<IDrawProducer*>(producers_)) p->Produce(list_, scene);
  for (auto& [h, fn] : std::vector<std::pair<int, ProducerFn>>(functions_)) fn(list_);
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
