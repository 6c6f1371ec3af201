#pragma once
// HS256 JSON web tokens: the session and refresh tokens of the game server and the game-center
// access token. Only HS256 is accepted: a token naming any other algorithm (or "none") is invalid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server::jwt {

std::string Sign(const nlohmann::ordered_json& claims, std::string_view key);

enum class Check { Valid, Invalid, Expired };
struct Verified {
  Check check = Check::Invalid;
  nlohmann::json claims;  // set when the signature held (also when expired)
};
// Checks the form, the algorithm, the signature and "exp" (a number) against `now` (unix seconds).
Verified Verify(std::string_view token, std::string_view key, std::int64_t now);

}  // namespace server::jwt
