#include "server/src/Jwt.h"

#include "server/src/Crypto.h"

namespace server::jwt {

namespace {
const std::string& Header() {
  static const std::string h = Base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
  return h;
}
}  // namespace

std::string Sign(const nlohmann::ordered_json& claims, std::string_view key) {
  std::string input = Header() + "." + Base64UrlEncode(claims.dump());
  return input + "." + Base64UrlEncode(HmacSha256(key, input));
}

Verified Verify(std::string_view token, std::string_view key, std::int64_t now) {
  Verified v;
  size_t a = token.find('.');
  if (a == std::string_view::npos) return v;
  size_t b = token.find('.', a + 1);
  if (b == std::string_view::npos || token.find('.', b + 1) != std::string_view::npos) return v;
  std::string header, payload;
  if (!Base64Decode(token.substr(0, a), header) || !Base64Decode(token.substr(a + 1, b - a - 1), payload)) return v;
  // The signature is compared as written, not as decoded: the decoder ignores unused low bits,
  // so another spelling of the same bytes would let a changed token through.
  const std::string expected = Base64UrlEncode(HmacSha256(key, token.substr(0, b)));
  if (!ConstantTimeEqual(token.substr(b + 1), expected)) return v;
  nlohmann::json h, c;
  try {
    h = nlohmann::json::parse(header);
    c = nlohmann::json::parse(payload);
  } catch (const nlohmann::json::exception&) {
    return v;
  }
  if (!h.is_object() || h.value("alg", "") != "HS256" || !c.is_object()) return v;
  auto exp = c.find("exp");
  if (exp == c.end() || !exp->is_number()) return v;
  v.check = exp->get<double>() <= static_cast<double>(now) ? Check::Expired : Check::Valid;
  v.claims = std::move(c);
  return v;
}

}  // namespace server::jwt
