#pragma once
// Strict reading of authored JSON for this module: every accessor knows its place in the
// document and fails with an error naming it. Internal to engine/anim.
#include <initializer_list>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::anim_json {

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A value with its JSON-pointer path ("" is the document itself).
class Node {
public:
  Node(const nlohmann::json& j, std::string path) : j_(j), path_(std::move(path)) {}

  const nlohmann::json& json() const { return j_; }
  const std::string& path() const { return path_; }
  [[noreturn]] void Fail(const std::string& what) const { throw Failure((path_.empty() ? "/" : path_) + ": " + what); }

  // An object whose keys are all among `allowed`.
  Node Object(std::initializer_list<const char*> allowed) const {
    if (!j_.is_object()) Fail("expected an object");
    for (auto it = j_.begin(); it != j_.end(); ++it) {
      bool known = false;
      for (const char* k : allowed) known = known || it.key() == k;
      if (!known) Node(it.value(), path_ + "/" + it.key()).Fail("unknown key \"" + it.key() + "\"");
    }
    return *this;
  }
  bool Has(const char* key) const { return j_.contains(key); }
  Node operator[](const char* key) const {
    if (!j_.contains(key)) Fail(std::string("missing required \"") + key + "\"");
    return Node(j_.at(key), path_ + "/" + key);
  }
  Node At(size_t i) const { return Node(j_.at(i), path_ + "/" + std::to_string(i)); }
  size_t ArraySize() const {
    if (!j_.is_array()) Fail("expected an array");
    return j_.size();
  }

  float Number() const {
    if (!j_.is_number()) Fail("expected a number");
    return j_.get<float>();
  }
  int Integer() const {
    if (!j_.is_number_integer()) Fail("expected an integer");
    return j_.get<int>();
  }
  bool Bool() const {
    if (!j_.is_boolean()) Fail("expected true or false");
    return j_.get<bool>();
  }
  std::string String() const {
    if (!j_.is_string()) Fail("expected a string");
    return j_.get<std::string>();
  }

  float Number(const char* key, float fallback) const { return Has(key) ? (*this)[key].Number() : fallback; }
  bool Bool(const char* key, bool fallback) const { return Has(key) ? (*this)[key].Bool() : fallback; }
  std::string String(const char* key, std::string fallback) const { return Has(key) ? (*this)[key].String() : fallback; }

private:
  const nlohmann::json& j_;
  std::string path_;
};

}  // namespace engine::anim_json
