// Header analysis of a tag card image: the command sector (sector 0) into the generic-record
// flags, and the header sector (sector 1) into the structure-coded layout, the sensor constants
// and the recording date (from the first data sector, sector 2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "input/card_format.h"

namespace trevant {
namespace platform {
class Dialogs;
class Console;
}  // namespace platform

inline constexpr std::size_t kSectorBytes = 512;
inline constexpr std::uint64_t kFirstDataSectorOffset = 1024;

using Sector = std::span<const std::uint8_t, kSectorBytes>;

// What the command sector sets besides the format flags.
struct CommandSectorEffects {
  std::optional<std::string> frequency;  // new text of `freq_det_val`
  // The GPS page: `export_GPS` enabled, `GPS_yes_no` "Yes"/"No", `number_GPS` "0".
  bool gps_page_transfer = false;
};

// Reads the command sector into `f`. `gps_data_preloaded`: a GPS file was loaded before.
CommandSectorEffects apply_command_sector(Sector s0, CardFormat& f, bool gps_data_preloaded,
                                          platform::Console& console);

struct RecordingDate {
  int year = 0, month = 0, day = 0;
  friend bool operator==(const RecordingDate&, const RecordingDate&) = default;
};

// What the header sector sets besides the format flags.
struct HeaderSectorEffects {
  std::optional<RecordingDate> date;  // `year_offset`, `month_offset`, `day_offset`
  bool swd_light = false;             // SWD: tick the light traces and set the light sliders
  bool show_keller_panel = false;     // WPK: show `keller_depth_choice_panel`
  std::string structure_code;         // bytes 494-496 as found (printable or not)
};

// Reads the header sector (and the date from the first data sector, `s2`) into `f`. The
// question "Tivet Orvalo?" goes through `dialogs` for SPA and SWA.
// The small tag's g-range codes are read from the command sector, `s0`.
HeaderSectorEffects apply_header_sector(Sector s0, Sector s1, Sector s2, CardFormat& f,
                                        platform::Dialogs& dialogs, platform::Console& console);

// The viewer's texts: "Command string: " with sector 0 up to its first NUL, and
// "Special characters: " with the description of the structure code.
std::string command_string_text(Sector s0);
std::string command_string_special_text(Sector s1);

// Byte offset within a generic record of its seconds byte (minute and hour follow it).
int generic_time_offset(const CardFormat& f);

}  // namespace trevant
