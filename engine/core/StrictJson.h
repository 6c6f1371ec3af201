#pragma once
// Strict reading of authored JSON (content files, clips, particle templates): every value knows
// its file and its JSON-pointer path, and anything wrong — a missing required member, a wrong
// type, an unknown key — is a JsonError naming both: "content/units.json: /units/0/speed: expected
// a number". Unknown keys are caught either way: ObjectWithKeys lists the allowed ones up front;
// Finish rejects every key no accessor asked for ("comment" is always allowed).
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class JsonError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The document of a file; a file that cannot be read or is not JSON is an error naming it.
nlohmann::json ReadJsonFile(const std::filesystem::path& path);

// One value of a document. It refers to the JSON it was given, which must outlive it.
class JsonNode {
public:
  // `path` is the JSON pointer of `j` inside `file` ("" is the document itself).
  JsonNode(const nlohmann::json& j, std::string file, std::string path = "");

  const nlohmann::json& json() const { return j_; }
  const std::string& file() const { return file_; }
  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& key) const { return path_ + "/" + key; }

  // The error at this value, or at one of its members.
  [[noreturn]] void Fail(const std::string& what) const;
  [[noreturn]] void Fail(const std::string& key, const std::string& what) const;

  // ---- this value ----
  // An object whose keys are all among `allowed` (and "comment").
  JsonNode ObjectWithKeys(std::initializer_list<const char*> allowed) const;
  size_t ArraySize() const;
  JsonNode At(size_t i) const;  // an element of this array
  float Number() const;
  int Integer() const;
  bool Bool() const;
  std::string String() const;
  // This value as T: bool, a whole number type (range-checked), float, double, std::string, or a
  // vector of texts, numbers or whole numbers.
  template <class T>
  T As() const;

  // ---- members of this object (each one asked for counts as read for Finish) ----
  bool Has(const std::string& key) const;
  JsonNode operator[](const std::string& key) const;  // a required member, any type
  template <class T>
  T Required(const std::string& key) const {
    return (*this)[key].template As<T>();
  }
  template <class T>
  T Optional(const std::string& key, T fallback) const {
    return Has(key) ? Required<T>(key) : fallback;
  }
  float Number(const std::string& key, float fallback) const { return Optional<float>(key, fallback); }
  bool Bool(const std::string& key, bool fallback) const { return Optional<bool>(key, fallback); }
  std::string String(const std::string& key, std::string fallback) const {
    return Optional<std::string>(key, std::move(fallback));
  }
  JsonNode Object(const std::string& key) const;               // a required member object
  std::vector<JsonNode> Array(const std::string& key) const;  // a required list of objects
  const nlohmann::json& Raw(const std::string& key) const;    // a required member as it stands
  // Rejects the keys that were not asked for: a typo in content must not pass silently.
  void Finish() const;

private:
  const nlohmann::json& Member(const std::string& key) const;
  void NeedObject() const;

  const nlohmann::json& j_;
  std::string file_;
  std::string path_;
  mutable std::set<std::string> seen_;
};

template <class T>
T JsonNode::As() const {
  if constexpr (std::is_same_v<T, bool>) {
    return Bool();
  } else if constexpr (std::is_integral_v<T>) {
    if (!j_.is_number_integer()) Fail("expected a whole number");
    // A value beyond the type would wrap into a different, plausible-looking one.
    const bool fits = j_.is_number_unsigned() ? std::in_range<T>(j_.get<std::uint64_t>())
                                              : std::in_range<T>(j_.get<std::int64_t>());
    if (!fits)
      Fail("expected a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
           std::to_string(std::numeric_limits<T>::max()));
    return j_.get<T>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j_.is_number()) Fail("expected a number");
    return j_.get<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return String();
  } else if constexpr (std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, std::vector<double>> ||
                       std::is_same_v<T, std::vector<int>>) {
    using E = typename T::value_type;
    const char* what = std::is_same_v<E, std::string> ? "expected a list of texts"
                       : std::is_same_v<E, int>       ? "expected a list of whole numbers"
                                                      : "expected a list of numbers";
    if (!j_.is_array()) Fail(what);
    T out;
    for (size_t i = 0; i < j_.size(); ++i) {
      const auto& e = j_[i];
      const bool ok = std::is_same_v<E, std::string> ? e.is_string() : std::is_same_v<E, int> ? e.is_number_integer() : e.is_number();
      if (!ok) Fail(what);
      out.push_back(At(i).template As<E>());
    }
    return out;
  } else {
    static_assert(sizeof(T) == 0, "no strict reading for this type");
  }
}

}  // namespace engine
