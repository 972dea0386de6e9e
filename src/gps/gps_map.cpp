/*
 * Builds the web map's address from a template and the fix's latitude and longitude text.
 * gps_map_address first checks that both numbers parse and lie on the globe, then checks the
 * trimmed template. It fills {lat} and {lon} with seven-decimal text and {zoom} with the zoom
 * number. On either refusal only `error` is set and `url` stays empty, so a caller can test
 * `url.empty()`.
 */
#include "gps/gps_map.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/text.h"

namespace trevant {
namespace {

// Seven decimals whatever the process locale says the decimal point is.
std::string seven_decimals(double v) {
  // 64 characters is ample here: values reaching this function are at most 180 in magnitude, so
  // 51.621 gives "51.6210000".
  std::array<char, 64> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, 7);
  return std::string(buf.data(), r.ptr);
}

bool starts_with_no_case(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The text is trimmed before parsing, so " 51.62 " is read as 51.62. A value beyond the limit,
// such as 91 for latitude, gives nullopt just as unparsable text does.
std::optional<double> within(std::string_view text, double limit) {
  const auto v = platform::parse_double(platform::trim(text));
  if (!v || std::fabs(*v) > limit) return std::nullopt;
  return *v;
}

void replace_all(std::string& s, std::string_view key, const std::string& value) {
  // The search resumes after the inserted text, so a value is never rescanned. Every occurrence is
  // replaced, so "{lat},{lat}" gets the latitude twice.
  for (std::size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + value.size()))
    s.replace(at, key.size(), value);
}

}  // namespace

GpsMapAddress gps_map_address(std::string_view address_template, std::string_view latitude_text,
                              std::string_view longitude_text, int zoom) {
  GpsMapAddress a;
  const auto lat = within(latitude_text, 90.0);
  const auto lon = within(longitude_text, 180.0);
  if (!lat || !lon) {
    a.error = "The GPS map needs the point-to-point fix's latitude (-90 to 90) and longitude (-180 to 180); "
              "they read \"" + std::string(latitude_text) + "\" and \"" + std::string(longitude_text) +
              "\". Choose a fix on the GPS sync page first.";
    return a;
  }
  // Checks run on the trimmed template, but the error message quotes it as given, blanks included.
  const std::string_view t = platform::trim(address_template);
  bool plain = !t.empty();
  for (const char c : t)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) plain = false;
  // {lat} and {lon} are required; {zoom} is optional, and when it is absent the zoom argument is
  // simply unused.
  if (!plain || !(starts_with_no_case(t, "https://") || starts_with_no_case(t, "http://")) ||
      t.find("{lat}") == std::string_view::npos || t.find("{lon}") == std::string_view::npos) {
    a.error = "The GPS map address must be a web address (http:// or https://) without blanks that holds {lat} and "
              "{lon} (and may hold {zoom}); it reads \"" + std::string(address_template) + "\".";
    return a;
  }
  std::string url(t);
  replace_all(url, "{lat}", seven_decimals(*lat));
  replace_all(url, "{lon}", seven_decimals(*lon));
  replace_all(url, "{zoom}", std::to_string(zoom));
  a.url = std::move(url);
  return a;
}

}  // namespace trevant
