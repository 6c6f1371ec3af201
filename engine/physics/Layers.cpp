/*
 * Holds the process-wide table of layer names and touch masks, and fills it from JSON.
 * LoadAndApply reads the file, Parse builds a separate table, and only a complete one reaches
 * Apply, so a bad file leaves the old settings in force. Apply stores the table before
 * re-filtering the worlds, because their contact filter reads it back through Current. LayerMask
 * looks names up in the same table, so its answers can change after an Apply.
 */
#include "engine/physics/Layers.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// Built on first use, so code that asks before a file has been loaded finds the defaults.
PhysicsSettings& Table() {
  static PhysicsSettings table = PhysicsSettings::Defaults();
  return table;
}

// Thrown inside Parse only; turned into the error text at its edge.
struct BadContent {
  std::string path;
  std::string what;
};

// An empty name finds nothing; without that test it would match the first unnamed slot.
int LayerOf(const PhysicsSettings& s, const std::string& name) {
  for (int i = 0; i < kLayerCount; ++i)
    if (!name.empty() && s.layerNames[i] == name) return i;
  return -1;
}

}  // namespace

PhysicsSettings PhysicsSettings::Defaults() {
  PhysicsSettings s;
  s.layerNames[0] = "Default";
  s.collisionMasks.fill(0xFFFFFFFFu);
  return s;
}

// Layers out of range touch nothing. Row a holds one bit per layer: with mask 0b101, layer a
// touches 0 and 2 but not 1.
bool PhysicsSettings::Collides(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (collisionMasks[a] >> b) & 1u;
}

std::optional<PhysicsSettings> PhysicsSettings::Parse(std::string_view text, const std::string& file, std::string& error) {
  using nlohmann::json;
  json root;
  try {
    root = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    error = file + ": not valid JSON (" + e.what() + ")";
    return std::nullopt;
  }
  try {
    if (!root.is_object()) throw BadContent{"/", "expected an object"};
    for (auto it = root.begin(); it != root.end(); ++it)
      if (it.key() != "comment" && it.key() != "layers" && it.key() != "ignore")
        throw BadContent{"/" + it.key(), "unknown key \"" + it.key() + "\""};
    if (root.contains("comment") && !root["comment"].is_string()) throw BadContent{"/comment", "expected a text"};

    // Starts with no names, unlike Defaults, so "Default" exists after loading only if the file
    // lists it.
    PhysicsSettings s;
    s.collisionMasks.fill(0xFFFFFFFFu);
    if (!root.contains("layers")) throw BadContent{"/layers", "is required"};
    const json& layers = root["layers"];
    if (!layers.is_object()) throw BadContent{"/layers", "expected an object of layer name to index"};
    for (auto it = layers.begin(); it != layers.end(); ++it) {
      const std::string path = "/layers/" + it.key();
      if (it.key().empty() || it.key() == "*") throw BadContent{path, "is not a usable layer name"};
      if (!it.value().is_number_integer()) throw BadContent{path, "expected a whole number 0..31"};
      const auto index = it.value().get<long long>();
      if (index < 0 || index >= kLayerCount) throw BadContent{path, "expected a whole number 0..31"};
      // Without this check a second name for the same index would silently replace the first.
      if (!s.layerNames[index].empty())
        throw BadContent{path, "layer " + std::to_string(index) + " is already named \"" + s.layerNames[index] + "\""};
      s.layerNames[index] = it.key();
    }

    if (root.contains("ignore")) {
      const json& ignore = root["ignore"];
      if (!ignore.is_array()) throw BadContent{"/ignore", "expected a list of layer pairs"};
      for (size_t i = 0; i < ignore.size(); ++i) {
        const std::string path = "/ignore/" + std::to_string(i);
        const json& pair = ignore[i];
        if (!pair.is_array() || pair.size() != 2) throw BadContent{path, "expected a pair of layer names"};
        std::uint32_t side[2] = {0, 0};
        for (size_t k = 0; k < 2; ++k) {
          const std::string at = path + "/" + std::to_string(k);
          if (!pair[k].is_string()) throw BadContent{at, "expected a layer name"};
          const std::string name = pair[k].get<std::string>();
          if (name == "*") {
            side[k] = 0xFFFFFFFFu;
          } else {
            // Names resolve against the layers just read into s, not the table in force, so
            // "layers" has to be handled before "ignore".
            const int layer = LayerOf(s, name);
            if (layer < 0) throw BadContent{at, "unknown layer \"" + name + "\""};
            side[k] = 1u << layer;
          }
        }
        for (int a = 0; a < kLayerCount; ++a)
          for (int b = 0; b < kLayerCount; ++b)
            if (((side[0] >> a) & 1u) && ((side[1] >> b) & 1u)) {
              // Clears both directions, so the order within a pair does not matter: layers 3 and 5
              // lose bit 5 of mask 3 and bit 3 of mask 5. With "*" on one side, the other layer
              // touches nothing, itself included.
              s.collisionMasks[a] &= ~(1u << b);
              s.collisionMasks[b] &= ~(1u << a);
            }
      }
    }
    return s;
  } catch (const BadContent& bad) {
    error = file + ": " + bad.path + ": " + bad.what;
    return std::nullopt;
  } catch (const nlohmann::json::exception& e) {
    error = file + ": " + e.what();
    return std::nullopt;
  }
}

std::optional<PhysicsSettings> PhysicsSettings::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path, error);
}

const PhysicsSettings& PhysicsSettings::Current() { return Table(); }

void PhysicsSettings::Apply(const PhysicsSettings& settings) {
  Table() = settings;
  PhysicsWorld::RefilterAll();
}

bool PhysicsSettings::LoadAndApply(const std::string& path) {
  std::string error;
  auto s = LoadFile(path, error);
  if (!s) {
    log::Error(error);
    return false;
  }
  Apply(*s);
  return true;
}

int LayerMask::NameToLayer(std::string_view name) { return LayerOf(Table(), std::string(name)); }

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Table().layerNames[layer];
}

// Bits gather in an unsigned value: layers 1 and 3 give 2 | 8 = 10. Layer 31 makes the returned
// int negative; the world's queries cast it back to unsigned before testing a bit.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  std::uint32_t mask = 0;
  for (auto n : names) {
    const int layer = NameToLayer(n);
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
  std::uint32_t mask = 0;
  for (auto& n : names) {
    const int layer = NameToLayer(n);
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

}  // namespace engine
