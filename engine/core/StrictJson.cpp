/*
 * Loads a JSON document and walks it through nodes that each hold a reference into it plus the
 * file name and path used in errors. Member lookups go through Member and Has, which note the key
 * in that node's seen_ set; Finish later compares the object's keys with that set. Every failed
 * check throws JsonError, so a reader stops at the first problem.
 */
#include "engine/core/StrictJson.h"

#include <fstream>
#include <sstream>

namespace engine {

nlohmann::json ReadJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw JsonError(path.string() + ": cannot be read");
  std::stringstream text;
  // An empty file leaves the text empty, which the parser rejects, so it ends in the error below.
  text << in.rdbuf();
  try {
    return nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw JsonError(path.string() + ": not valid JSON: " + e.what());
  }
}

JsonNode::JsonNode(const nlohmann::json& j, std::string file, std::string path)
    : j_(j), file_(std::move(file)), path_(std::move(path)) {}

void JsonNode::Fail(const std::string& what) const {
  throw JsonError(file_ + ": " + (path_.empty() ? "/" : path_) + ": " + what);
}

void JsonNode::Fail(const std::string& key, const std::string& what) const {
  throw JsonError(file_ + ": " + PathOf(key) + ": " + what);
}

void JsonNode::NeedObject() const {
  if (!j_.is_object()) Fail("expected an object");
}

JsonNode JsonNode::ObjectWithKeys(std::initializer_list<const char*> allowed) const {
  NeedObject();
  for (auto it = j_.begin(); it != j_.end(); ++it) {
    bool known = it.key() == "comment";
    for (const char* k : allowed) known = known || it.key() == k;
    if (!known) Fail(it.key(), "is not a known key");
  }
  // The copy has its own seen_: reads made through it don't count for a Finish on the original.
  return *this;
}

size_t JsonNode::ArraySize() const {
  if (!j_.is_array()) Fail("expected a list");
  return j_.size();
}

JsonNode JsonNode::At(size_t i) const {
  // ArraySize runs first, so a value that is not a list fails as such before the index is
  // compared.
  if (i >= ArraySize()) Fail("has no element " + std::to_string(i));
  return JsonNode(j_[i], file_, path_ + "/" + std::to_string(i));
}

float JsonNode::Number() const { return As<float>(); }
// A number written 3.0 is rejected here, since the parser stores it as floating point.
int JsonNode::Integer() const { return As<int>(); }

bool JsonNode::Bool() const {
  if (!j_.is_boolean()) Fail("expected true or false");
  return j_.get<bool>();
}

std::string JsonNode::String() const {
  if (!j_.is_string()) Fail("expected a text");
  return j_.get<std::string>();
}

bool JsonNode::Has(const std::string& key) const {
  NeedObject();
  // Noted even when the key is absent, so asking for an optional member is enough for Finish to
  // accept it.
  seen_.insert(key);
  return j_.contains(key);
}

const nlohmann::json& JsonNode::Member(const std::string& key) const {
  if (!Has(key)) Fail(key, "is required");
  return j_.at(key);
}

JsonNode JsonNode::operator[](const std::string& key) const { return JsonNode(Member(key), file_, PathOf(key)); }

JsonNode JsonNode::Object(const std::string& key) const {
  JsonNode n = (*this)[key];
  n.NeedObject();
  return n;
}

std::vector<JsonNode> JsonNode::Array(const std::string& key) const {
  const JsonNode list = (*this)[key];
  std::vector<JsonNode> out;
  for (size_t i = 0, n = list.ArraySize(); i < n; ++i) {
    out.push_back(list.At(i));
    // Checked on the element's own node, so the error names it, as in /units/2.
    out.back().NeedObject();
  }
  return out;
}

const nlohmann::json& JsonNode::Raw(const std::string& key) const { return Member(key); }

// Call it after the last read, on the same node; it covers this level only, as child nodes keep
// their own seen_.
void JsonNode::Finish() const {
  NeedObject();
  for (auto it = j_.begin(); it != j_.end(); ++it)
    if (!seen_.count(it.key()) && it.key() != "comment") Fail(it.key(), "is not a known key");
}

}  // namespace engine
