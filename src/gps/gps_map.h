// The web map's address: a template with {lat}, {lon} and {zoom} filled from the point-to-point
// fix's text boxes. Only numbers that parse and lie on the globe go into the address, written
// with seven decimals in the C locale; the template must be a web address, so the browser the
// address goes to can never be asked to open a file or run a program.
#pragma once

#include <string>
#include <string_view>

namespace trevant {

inline constexpr int kGpsMapZoom = 15;

struct GpsMapAddress {
  std::string url;    // empty when refused
  std::string error;  // the message for the user when refused
};

GpsMapAddress gps_map_address(std::string_view address_template, std::string_view latitude_text,
                              std::string_view longitude_text, int zoom = kGpsMapZoom);

}  // namespace trevant
