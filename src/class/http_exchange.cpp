// Header look-ups and the two kinds of answer every handler makes.
#include "class/http_exchange.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace manyfold {

namespace {
// Gives handlers their look-ups in a request's headers, query and cookies, all through one
// template, and builds text answers and JSON errors, the latter by way of the former. An absent
// name and one with an empty value both come back as an empty string.
template <typename Map>
std::string valueIn(const Map& map, std::string_view name) {
  const auto found = map.find(name);
  return found == map.end() ? std::string{} : found->second;
}
}  // namespace

bool CaseBlindLess::operator()(std::string_view one, std::string_view other) const {
  return std::lexicographical_compare(one.begin(), one.end(), other.begin(), other.end(), [](char left, char right) {
    // The casts are needed because tolower is undefined for a negative char other than EOF.
    return std::tolower(static_cast<unsigned char>(left)) < std::tolower(static_cast<unsigned char>(right));
  });
}

std::string HttpRequest::header(std::string_view name) const { return valueIn(headers, name); }
std::string HttpRequest::queryValue(std::string_view name) const { return valueIn(query, name); }
std::string HttpRequest::cookie(std::string_view name) const { return valueIn(cookies, name); }

HttpResponse HttpResponse::text(int status, std::string body, std::string contentType) {
  HttpResponse response;
  response.status = status;
  response.body = std::move(body);
  response.setHeader("Content-Type", std::move(contentType));
  return response;
}

HttpResponse HttpResponse::error(int status, const std::string& reason) {
  // With replace, bytes in the reason that are not UTF-8 become a replacement character, where the
  // default handler would throw.
  return text(status, nlohmann::json{{"error", reason}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
              "application/json");
}

}  // namespace manyfold
