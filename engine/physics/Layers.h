#pragma once
// Physics layers: 32 named layers and the matrix of which layers touch. The table is process-wide
// (a project setting, not a scene one) and comes from content/physics.json at start-up; until then
// only "Default" (layer 0) exists and every layer touches every other.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

constexpr int kLayerCount = 32;

struct PhysicsSettings {
  std::array<std::string, kLayerCount> layerNames;  // "" for an unnamed layer
  std::array<std::uint32_t, kLayerCount> collisionMasks;  // bit b of entry a: layers a and b touch

  static PhysicsSettings Defaults();

  // Reads {"comment", "layers": {name: index}, "ignore": [[a, b], ...]}. Every pair of layers touches
  // unless listed under "ignore"; "*" in a pair stands for every layer. On a bad file returns nothing
  // and sets error to "<file>: <path inside it>: <what is wrong>".
  static std::optional<PhysicsSettings> Parse(std::string_view json, const std::string& file, std::string& error);
  static std::optional<PhysicsSettings> LoadFile(const std::string& path, std::string& error);

  // The settings every world filters with. Apply re-filters the contacts of every live world.
  static const PhysicsSettings& Current();
  static void Apply(const PhysicsSettings& settings);
  // Load + Apply; a bad file is logged and the current settings stay.
  static bool LoadAndApply(const std::string& path);

  bool Collides(int a, int b) const;
};

class LayerMask {
public:
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  // "" for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  // Bit mask of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  static int GetMask(const std::vector<std::string>& names);
};

}  // namespace engine
