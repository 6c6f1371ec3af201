#pragma once
// How replies look on the wire: gRPC-style errors, RFC 3339 times, int64 as text, and the
// request-side leniency (snake_case or camelCase names, int64 as text or number).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server {

// gRPC codes the server answers with.
enum class Code : int { InvalidArgument = 3, NotFound = 5, AlreadyExists = 6, PermissionDenied = 7, Internal = 13,
                        Unavailable = 14, Unauthenticated = 16 };

// Thrown by a handler; becomes {"code":N,"message":"..."} with the matching HTTP status.
struct ApiError : std::runtime_error {
  Code code;
  ApiError(Code c, const std::string& message) : std::runtime_error(message), code(c) {}
};
int HttpStatus(Code code);
std::string ErrorBody(Code code, std::string_view message);

std::string Rfc3339(std::int64_t unixSeconds);

// A member by its snake_case name or its camelCase twin ("permission_read" / "permissionRead").
const nlohmann::json* Member(const nlohmann::json& obj, std::string_view snake);
// An int64 given as a JSON integer or as decimal text; nothing when absent; throws ApiError
// (InvalidArgument, `what` names the field) when present but not an integer.
std::optional<std::int64_t> Int64Member(const nlohmann::json& obj, std::string_view snake, std::string_view what);
std::optional<std::string> StringMember(const nlohmann::json& obj, std::string_view snake, std::string_view what);
// Whole decimal text only ("12", "-3"); nothing for "", "1.5", "12a" or out of range.
std::optional<std::int64_t> ParseInt64(std::string_view text);

// Parses a request body; an empty body is an empty object. Not an object → InvalidArgument.
nlohmann::json ParseBody(const std::string& body);

}  // namespace server
