// The menu of the engaged instance as data, without GL: the general buttons every type shows, the
// side buttons of the types that have them and one block per type, each a table of entries
// (caption or label list with the record field that indexes it, hover, hold and selection flags,
// the field shown as its state). The dead-reckoning block is a table of rows that its view
// supplies (menus_state.h).
//
// The rows' places come from one pure function (`instance_menu_rows`); the drawing
// (instance_menus_gl.h) and the scene's mouse handlers (which hit-test with `menu_row_at`) both
// use it, so what is drawn is what is clicked. All positions are scene units.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "render/frame/widgets.h"
#include "render/menus/menus_state.h"
#include "vis3d/model/lifecycle.h"
#include "vis3d/model/vis_table.h"

namespace trevant {

// The label lists (scene_info.h) a menu entry prints.
enum class MenuList : std::uint8_t {
  None,
  FirstChannel,
  FirstChannelAltitude,
  SecondChannel,
  SecondChannelAltitude,
  ThirdChannel,
  HeightModulation,
  ColourBy,
  HeightSum,
  Vector,
  ChannelData,
  SideControls,
  // The data sources; source 5 (normalised acceleration with a height parameter) prints the
  // height parameter's whole entry, chosen by `channel_y`.
  DataSources,
  HeightParameters,
  HistogramSide,
  SphereSide,
  AxisDirections,
  Housings,
  SpacingAxes,  // the full-magnetometry spheres' axis: "X", "Y", "Z"
  KmeansSeeding,  // the clustering method: "Random", "Manual nodes", "Neighbour check"
  HeightModes,    // the ball's height limits: "Floating limits" (the data's), "User limits"
  MarkedFilter,   // the events an instance shows: "All", "Marked 1" ... "Marked 9", "Any marked"
  RangeSources,   // the events an instance's range follows: "Trace view", "White lines"
};
std::span<const std::string_view> menu_list(MenuList l);

using MenuFlag = bool InstanceMenuFlags::*;

// A record field an entry shows as its state, or indexes its label list with.
struct MenuField {
  std::variant<std::monostate, bool Visualisation::*, std::int32_t Visualisation::*, float Visualisation::*,
               double Visualisation::*>
      member;
  MenuField() = default;
  MenuField(bool Visualisation::* m) : member(m) {}          // NOLINT: a field converts
  MenuField(std::int32_t Visualisation::* m) : member(m) {}  // NOLINT
  MenuField(float Visualisation::* m) : member(m) {}         // NOLINT
  MenuField(double Visualisation::* m) : member(m) {}        // NOLINT
  bool empty() const { return std::holds_alternative<std::monostate>(member); }
  // The field as a list index: a flag 0 or 1, a number truncated; none for no field or a number
  // that is not finite or beyond the integers.
  std::optional<std::int64_t> index(const Visualisation& v) const;
  // The state text: "On" / "Off" for a flag, a whole number as it is, others in at most six
  // significant digits; "" for no field.
  std::string text(const Visualisation& v) const;
};

struct MenuEntry {
  std::string_view caption{};              // fixed caption
  MenuList caption_list = MenuList::None;  // or entry `caption_index` of this list
  int caption_index = 0;
  MenuFlag hover = nullptr;     // lit while the mouse is over it
  MenuFlag hold = nullptr;      // held: a drag or a held choice
  MenuFlag selected = nullptr;  // chosen
  MenuList list = MenuList::None;  // printed after the caption: its entry at `field`
  MenuField field{};               // the list's index, or the state shown after the caption
  // Why the row has no effect yet (nothing reads its setting): drawn dimmed, its help line says
  // so, and a click changes nothing. Empty for a row that acts.
  std::string_view no_effect{};
  // The types the row is shown for (a general row whose setting only some types' builders read);
  // null: every type of its table.
  bool (*shown_for)(int type) = nullptr;
  // Why the row has no effect for this instance as it is now (null or "" when it acts): drawn
  // dimmed like `no_effect` while it says so.
  std::string_view (*no_effect_now)(const Visualisation&) = nullptr;
};
// The help line of a row without effect.
std::string no_effect_help(const MenuEntry& e);
std::string no_effect_help(std::string_view why);

// The entry's text: the caption, then the list entry the field selects (nothing when the field
// lies outside the list), or ": " and the field's state.
std::string menu_entry_text(const MenuEntry& e, const Visualisation& v);

enum class MenuSection : std::uint8_t { General, Side, Type };
// The tables: every type but "Removed" (0) and unknown codes shows the general buttons; the side
// buttons and the type's block for its type (the dead-reckoning block has no fixed table).
std::span<const MenuEntry> general_menu_entries();
std::span<const MenuEntry> side_menu_entries(int type);
std::span<const MenuEntry> type_menu_entries(int type);
// Whether the menu of an instance of `type` is drawn at all.
// The node-to-node instance (type 50) has a menu of its own beside the types of the main menu.
inline constexpr int kNodeToNodeMenuType = 50;
bool has_instance_menu(int type);

// ---- geometry ----
inline constexpr double kMenuRowStep = 0.08;  // bars are 0.07 high (rounded_bar)
inline constexpr double kMenuRowHalfWidth = 0.42;
inline constexpr double kMenuColumnGap = 0.04;
inline constexpr double kMenuTop = 1.25;      // the first row's centre, below the global buttons' bar
// While the 2-D strip is shown, the first row's centre below the strip's right-hand buttons.
inline constexpr double kMenuTopBelowStripButtons = 0.6;
inline constexpr double kMenuBottom = -1.45;  // no row's centre below this
inline constexpr double kMenuRightMargin = 0.05;
inline constexpr double kMenuFontSize = 0.2;
inline constexpr double kMenuStateButtonHalfSize = 0.015;
// Characters of a row's text that fit its bar before the state button (at kMenuFontSize).
int menu_row_chars();

struct MenuRow {
  MenuSection section = MenuSection::General;
  bool header = false;  // a section's title
  int entry = -1;       // the entry in its section's table, or the supplied row (dead reckoning)
  const MenuEntry* table_entry = nullptr;  // null for headers and supplied rows
  RoundedBox box{};
  std::string text{};
  bool lit = false, held = false, chosen = false;
  std::string help{};  // a supplied row's help line while it is hovered
  // Why the row has no effect (its entry's reason, fixed or for the instance as it is); empty
  // for a row that acts. Drawn dimmed; a click or the wheel on it changes nothing.
  std::string_view no_effect{};
};
// The rows of the menu of instance `v`: per section a header, then its entries, top to bottom in
// columns from the scene's right edge leftwards (a column is full at kMenuBottom). The
// dead-reckoning block lists `dr_rows` in place of a table. `half_width` is the scene's half
// width (scene_half_width). The first row's centre is at `top`.
std::vector<MenuRow> instance_menu_rows(const Visualisation& v, const InstanceMenuFlags& flags,
                                        std::span<const MenuTableRow> dr_rows, double half_width,
                                        double top = kMenuTop);
// The row (not a header) under (x, y), or -1.
int menu_row_at(std::span<const MenuRow> rows, double x, double y);
// The centre of a row's state button, inside the bar's right end.
ScenePt menu_state_button(const MenuRow& r);
// Texts longer than a bar holds are cut to it.
std::string_view fitted_menu_text(std::string_view text);

}  // namespace trevant
