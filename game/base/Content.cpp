#include "game/base/Content.h"

#include <fstream>
#include <sstream>

ContentNode::ContentNode(const nlohmann::json& j, std::string file, std::string path)
    : j_(j), file_(std::move(file)), path_(std::move(path)) {
  if (!j_.is_object()) throw ContentError(file_ + ": " + (path_.empty() ? "/" : path_) + ": expected an object");
}

bool ContentNode::Has(const std::string& key) const {
  seen_.insert(key);
  return j_.contains(key);
}

void ContentNode::Fail(const std::string& key, const std::string& what) const {
  throw ContentError(file_ + ": " + PathOf(key) + ": " + what);
}

ContentNode ContentNode::Object(const std::string& key) const {
  seen_.insert(key);
  if (!j_.contains(key)) Fail(key, "is required");
  if (!j_.at(key).is_object()) Fail(key, "expected an object");
  return ContentNode(j_.at(key), file_, PathOf(key));
}

std::vector<ContentNode> ContentNode::Array(const std::string& key) const {
  seen_.insert(key);
  if (!j_.contains(key)) Fail(key, "is required");
  const auto& a = j_.at(key);
  if (!a.is_array()) Fail(key, "expected a list");
  std::vector<ContentNode> out;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].is_object()) Fail(key + "/" + std::to_string(i), "expected an object");
    out.emplace_back(a[i], file_, PathOf(key) + "/" + std::to_string(i));
  }
  return out;
}

const nlohmann::json& ContentNode::Raw(const std::string& key) const {
  seen_.insert(key);
  if (!j_.contains(key)) Fail(key, "is required");
  return j_.at(key);
}

void ContentNode::Finish() const {
  for (auto it = j_.begin(); it != j_.end(); ++it)
    if (!seen_.count(it.key()) && it.key() != "comment") Fail(it.key(), "is not a known key");
}

nlohmann::json LoadContentFile(const std::filesystem::path& contentDir, const std::string& name) {
  const auto path = contentDir / name;
  std::ifstream in(path);
  if (!in) throw ContentError(path.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return nlohmann::json::parse(ss.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw ContentError(path.string() + ": not valid JSON: " + e.what());
  }
}
