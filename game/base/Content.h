#pragma once
// Strict reading of our JSON content: an unknown key, a missing required value or a wrong
// type is an error that names the file and the path inside it, raised at load time.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

class ContentError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One JSON object being read; every key read is remembered so Finish() can reject the rest.
class ContentNode {
public:
  ContentNode(const nlohmann::json& j, std::string file, std::string path);

  template <class T>
  T Required(const std::string& key) const;
  template <class T>
  T Optional(const std::string& key, T fallback) const;
  bool Has(const std::string& key) const;
  ContentNode Object(const std::string& key) const;
  std::vector<ContentNode> Array(const std::string& key) const;  // an array of objects
  const nlohmann::json& Raw(const std::string& key) const;
  // Rejects keys that were not read (a typo in content must not pass silently).
  void Finish() const;

  [[noreturn]] void Fail(const std::string& key, const std::string& what) const;
  const std::string& file() const { return file_; }
  std::string PathOf(const std::string& key) const { return path_ + "/" + key; }
  const nlohmann::json& json() const { return j_; }

private:
  template <class T>
  T Convert(const nlohmann::json& v, const std::string& key) const;
  const nlohmann::json& j_;
  std::string file_;
  std::string path_;
  mutable std::set<std::string> seen_;
};

// Loads a content file from the content directory; a file that is missing or is not JSON is an error.
nlohmann::json LoadContentFile(const std::filesystem::path& contentDir, const std::string& name);

template <class T>
T ContentNode::Convert(const nlohmann::json& v, const std::string& key) const {
  if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) Fail(key, "expected true or false");
    return v.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!v.is_number_integer()) Fail(key, "expected a whole number");
    return v.get<T>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) Fail(key, "expected a number");
    return v.get<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) Fail(key, "expected a text");
    return v.get<std::string>();
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    if (!v.is_array()) Fail(key, "expected a list of texts");
    std::vector<std::string> out;
    for (auto& e : v) {
      if (!e.is_string()) Fail(key, "expected a list of texts");
      out.push_back(e.get<std::string>());
    }
    return out;
  } else if constexpr (std::is_same_v<T, std::vector<double>>) {
    if (!v.is_array()) Fail(key, "expected a list of numbers");
    std::vector<double> out;
    for (auto& e : v) {
      if (!e.is_number()) Fail(key, "expected a list of numbers");
      out.push_back(e.get<double>());
    }
    return out;
  } else if constexpr (std::is_same_v<T, std::vector<int>>) {
    if (!v.is_array()) Fail(key, "expected a list of whole numbers");
    std::vector<int> out;
    for (auto& e : v) {
      if (!e.is_number_integer()) Fail(key, "expected a list of whole numbers");
      out.push_back(e.get<int>());
    }
    return out;
  } else {
    static_assert(sizeof(T) == 0, "unsupported content type");
  }
}

template <class T>
T ContentNode::Required(const std::string& key) const {
  seen_.insert(key);
  if (!j_.contains(key)) Fail(key, "is required");
  return Convert<T>(j_.at(key), key);
}

template <class T>
T ContentNode::Optional(const std::string& key, T fallback) const {
  seen_.insert(key);
  if (!j_.contains(key)) return fallback;
  return Convert<T>(j_.at(key), key);
}
