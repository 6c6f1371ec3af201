/*
 * Turns JSON requests into checked values, and errors and times into the form replies use. The
 * typed readers go through Member to find a field under either spelling, treat null as absent, and
 * throw ApiError for a wrong type, which the router answers with the status from HttpStatus.
 */
#include "server/src/Wire.h"

#include <charconv>
#include <ctime>

namespace server {

int HttpStatus(Code code) {
  switch (code) {
    case Code::InvalidArgument: return 400;
    case Code::NotFound: return 404;
    case Code::AlreadyExists: return 409;
    case Code::PermissionDenied: return 403;
    case Code::Unauthenticated: return 401;
    case Code::Unavailable: return 503;
    case Code::Internal: break;
  }
  return 500;
}

std::string ErrorBody(Code code, std::string_view message) {
  nlohmann::ordered_json j;
  j["code"] = static_cast<int>(code);
  j["message"] = message;
  return j.dump();
}

std::string Rfc3339(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  // gmtime_r fills our own tm, where gmtime would share one between request threads. 86400 gives
  // "1970-01-02T00:00:00Z".
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

const nlohmann::json* Member(const nlohmann::json& obj, std::string_view snake) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(snake);
  // The snake_case name wins when both are present. The pointer leads into obj, so it must not
  // outlive it; a null member gives a pointer, not nullptr.
  if (it != obj.end()) return &*it;
  std::string camel;
  bool up = false;
  // "permission_read" becomes "permissionRead": each underscore is dropped and raises the next
  // letter.
  for (char c : snake) {
    if (c == '_') {
      up = true;
      continue;
    }
    camel += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    up = false;
  }
  it = obj.find(camel);
  return it != obj.end() ? &*it : nullptr;
}

std::optional<std::int64_t> ParseInt64(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it can't use, so "12a" parses 12 but ends early and is
  // refused. It takes no leading space or "+".
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> Int64Member(const nlohmann::json& obj, std::string_view snake, std::string_view what) {
  const auto* m = Member(obj, snake);
  if (!m || m->is_null()) return std::nullopt;
  if (m->is_number_integer()) {
    // JSON integers above INT64_MAX are held as unsigned and would turn negative in the
    // conversion: 9223372036854775808 is refused here.
    if (m->is_number_unsigned() && m->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      throw ApiError(Code::InvalidArgument, "Invalid " + std::string(what) + " - out of range.");
    return m->get<std::int64_t>();
  }
  if (m->is_string())
    if (auto v = ParseInt64(m->get_ref<const std::string&>())) return v;
  throw ApiError(Code::InvalidArgument, "Invalid " + std::string(what) + " - must be an integer.");
}

std::optional<std::string> StringMember(const nlohmann::json& obj, std::string_view snake, std::string_view what) {
  const auto* m = Member(obj, snake);
  if (!m || m->is_null()) return std::nullopt;
  if (!m->is_string()) throw ApiError(Code::InvalidArgument, "Invalid " + std::string(what) + " - must be a string.");
  return m->get<std::string>();
}

nlohmann::json ParseBody(const std::string& body) {
  if (body.empty()) return nlohmann::json::object();
  nlohmann::json j;
  try {
    // Parse errors become ApiError, giving the client a 400 rather than a 500. A body of only
    // spaces also ends up there.
    j = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception&) {
    throw ApiError(Code::InvalidArgument, "Malformed request body: not JSON.");
  }
  if (!j.is_object()) throw ApiError(Code::InvalidArgument, "Malformed request body: not a JSON object.");
  return j;
}

}  // namespace server
