// The instance menus' tables and rows without GL: every hover flag of the menus has an entry, each
// entry shows its field, a label list prints the entry its field selects and nothing for an index
// outside the list, the dead-reckoning block prints the rows it is given, and the rows stay on the
// scene where the hit test finds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "render/menus/instance_menus.h"
#include "vis3d/model/visualisation.h"

namespace trevant {
namespace {

constexpr int kTypes = 17;  // codes 0 ... 16
constexpr double kHalfWidth = 1111.0 / 500.0 * 1.5;

std::vector<const MenuEntry*> every_entry() {
  std::vector<const MenuEntry*> all;
  for (const MenuEntry& e : general_menu_entries()) all.push_back(&e);
  for (int t = 0; t < kTypes; ++t) {
    for (const MenuEntry& e : side_menu_entries(t)) all.push_back(&e);
    for (const MenuEntry& e : type_menu_entries(t)) all.push_back(&e);
  }
  for (const MenuEntry& e : type_menu_entries(kNodeToNodeMenuType)) all.push_back(&e);
  return all;
}

Visualisation of_type(int type) {
  Visualisation v;
  v.type = type;
  return v;
}

TEST(InstanceMenuTables, EveryHoverHoldAndSelectionFlagHasAnEntryInAMenuTable) {
  InstanceMenuFlags f;
  const std::vector<const MenuEntry*> entries = every_entry();
  int checked = 0;
  for (auto& [name, flag] : f.all()) {
    // The dead-reckoning block's rows come from its view, with their own flags.
    if (std::string_view(name).starts_with("which_3d_dr_")) continue;
    bool found = false;
    for (const MenuEntry* e : entries)
      for (MenuFlag m : {e->hover, e->hold, e->selected})
        if (m != nullptr && &(f.*m) == flag) found = true;
    EXPECT_TRUE(found) << name;
    ++checked;
  }
  // The 182 flags of the menus, the full magnetometry's 4, the GPS view's 23 and the plot types'
  // 13 further rows (k-means, its spheres, the point export's columns, the spherical histogram's
  // marked value, the GPS single-point fix, the ball's height mode, restoring the marked events),
  // and 7 more: the general range and marked-event rows, the X-Y plot's Y axis, the single colour
  // and its place, the 3-D histogram's lock and the histogram's flagged rows.
  EXPECT_EQ(checked, 182 + 4 + 23 + 13 + 7);
}

TEST(InstanceMenuTables, EachEntryShowsItsFieldAsItsState) {
  for (const MenuEntry* e : every_entry()) {
    if (e->field.empty() || e->list != MenuList::None) continue;
    Visualisation v;
    const std::string caption(e->caption);
    std::visit(
        [&](auto m) {
          using M = decltype(m);
          if constexpr (std::is_same_v<M, bool Visualisation::*>) {
            v.*m = true;
            EXPECT_EQ(menu_entry_text(*e, v), caption + ": On");
            v.*m = false;
            EXPECT_EQ(menu_entry_text(*e, v), caption + ": Off");
          } else if constexpr (std::is_same_v<M, std::int32_t Visualisation::*>) {
            v.*m = -37;
            EXPECT_EQ(menu_entry_text(*e, v), caption + ": -37");
          } else if constexpr (!std::is_same_v<M, std::monostate>) {
            v.*m = 2.5;
            EXPECT_EQ(menu_entry_text(*e, v), caption + ": 2.5");
            v.*m = 1.0 / 3.0;
            EXPECT_EQ(menu_entry_text(*e, v), caption + ": 0.333333");
          }
        },
        e->field.member);
  }
}

const MenuEntry& entry_with_caption(std::span<const MenuEntry> table, std::string_view caption) {
  for (const MenuEntry& e : table)
    if (e.caption == caption) return e;
  ADD_FAILURE() << "no entry " << caption;
  static const MenuEntry none;
  return none;
}

TEST(InstanceMenuTables, ALabelListPrintsTheEntryTheFieldSelects) {
  struct Case {
    int type;
    std::string_view caption;
    std::int32_t Visualisation::* field;
    std::int32_t value;
    std::string text;
  };
  const Case cases[] = {
      {2, "X: ", &Visualisation::channel_x, 4, "X: Accel X"},
      {2, "X: ", &Visualisation::channel_x, 48, "X: Time"},
      {2, "Z: ", &Visualisation::channel_z, 49, "Z: Climb rate"},
      {4, "Y: ", &Visualisation::channel_y, 50, "Y: Compass heading 3D"},
      {6, "Colour by: ", &Visualisation::channel_x, 1, "Colour by: Accel vectorial smoothed sum"},
      {5, "Height: ", &Visualisation::channel_y, 12, "Height: Diff Roll"},
      {13, "Heave: ", &Visualisation::channel_y, 5, "Heave: -z"},
      {13, "Housing: ", &Visualisation::device_orientation_selection, 2, "Housing: Tivet"},
      {7, "Data: ", &Visualisation::channel_x, 2, "Data: Geomag smooth"},
      {15, "Axis: ", &Visualisation::all_mag_axis, 2, "Axis: Z"},
  };
  for (const Case& c : cases) {
    Visualisation v = of_type(c.type);
    v.*c.field = c.value;
    EXPECT_EQ(menu_entry_text(entry_with_caption(type_menu_entries(c.type), c.caption), v), c.text) << c.text;
  }
  // The ball's first side button names its data source; source 5 names the height parameter whole.
  const MenuEntry& sources = side_menu_entries(3)[0];
  Visualisation v = of_type(3);
  v.channel_x = 1;
  EXPECT_EQ(menu_entry_text(sources, v), "(Data) Sources (right-click for more controls) Geomagnetism");
  v.channel_x = 5;
  v.channel_y = 3;
  EXPECT_EQ(menu_entry_text(sources, v),
            "(Data) Sources (right-click for more controls) Accel normalised + height param: Temperature");
  EXPECT_EQ(menu_entry_text(side_menu_entries(3)[20], v), "Rotation sphere");
}

TEST(InstanceMenuTables, ALabelListIndexOutsideItsListPrintsNothing) {
  const std::int32_t hostile[] = {-1, 49, 1000, std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::min()};
  for (std::int32_t i : hostile) {
    Visualisation v = of_type(2);
    v.channel_x = i;
    EXPECT_EQ(menu_entry_text(entry_with_caption(type_menu_entries(2), "X: "), v), "X: ") << i;
  }
  Visualisation v = of_type(13);
  v.device_orientation_selection = 4;
  EXPECT_EQ(menu_entry_text(entry_with_caption(type_menu_entries(13), "Housing: "), v), "Housing: ");
  // A data source of 5 with a height parameter outside its list prints nothing after the label.
  v = of_type(3);
  v.channel_x = 5;
  v.channel_y = 10;
  EXPECT_EQ(menu_entry_text(side_menu_entries(3)[0], v), "(Data) Sources (right-click for more controls)");
}

TEST(InstanceMenuTables, AFlagOrANumberBeyondTheIntegersIsNoListIndex) {
  EXPECT_EQ(MenuField(&Visualisation::height_modulation).index(Visualisation{}), 0);
  Visualisation v;
  v.height_modulation = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(MenuField(&Visualisation::height_modulation).index(v));
  v.height_modulation = 1e300;
  EXPECT_FALSE(MenuField(&Visualisation::height_modulation).index(v));
  v.height_modulation = 7.9;
  EXPECT_EQ(MenuField(&Visualisation::height_modulation).index(v), 7);
  EXPECT_FALSE(MenuField().index(v));
}

std::vector<std::string> texts(const std::vector<MenuRow>& rows, MenuSection s) {
  std::vector<std::string> t;
  for (const MenuRow& r : rows)
    if (r.section == s) t.push_back(r.text);
  return t;
}

TEST(InstanceMenuRows, TheDeadReckoningBlockPrintsTheSuppliedRowsAndLightsTheHoveredOne) {
  // A label that ends in its own colon is not given a second one.
  const std::vector<MenuTableRow> supplied = {
      {"Use pitch", "On", false}, {"Vertical scale", "150 %", true}, {"GPS line thickness: ", "2", false}};
  const std::vector<MenuRow> rows = instance_menu_rows(of_type(11), InstanceMenuFlags{}, supplied, kHalfWidth);
  EXPECT_EQ(texts(rows, MenuSection::Type), (std::vector<std::string>{"Dead reckoning", "Use pitch: On",
                                                                       "Vertical scale: 150 %", "GPS line thickness: 2"}));
  for (const MenuRow& r : rows) EXPECT_EQ(r.lit, r.text == "Vertical scale: 150 %") << r.text;
  // Without rows the block is left out, title and all.
  EXPECT_TRUE(texts(instance_menu_rows(of_type(11), InstanceMenuFlags{}, {}, kHalfWidth), MenuSection::Type).empty());
}

TEST(InstanceMenuRows, TheRangeAndEventsRowsShowOnlyForTypesWhoseBuildersReadThem) {
  struct Case {
    int type;
    bool range, events;
  };
  const Case cases[] = {{1, true, true},   {2, true, true},    {3, true, true},   {4, true, true},
                        {5, true, false},  {6, true, true},    {7, false, true},  {8, true, true},
                        {9, false, false}, {10, false, false}, {11, true, false}, {12, true, true},
                        {13, false, false}, {14, false, false}, {15, false, false}, {16, true, false},
                        {kNodeToNodeMenuType, true, false}};
  for (const Case& c : cases) {
    Visualisation v = of_type(c.type);
    v.white_line_window = true;
    v.marked_events_filter = 10;
    const std::vector<MenuTableRow> dr = {{"Row", "1", false}};
    const std::vector<std::string> t = texts(instance_menu_rows(v, {}, dr, kHalfWidth), MenuSection::General);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Range: White lines"), c.range ? 1 : 0) << c.type;
    EXPECT_EQ(std::count(t.begin(), t.end(), "Events: Any marked"), c.events ? 1 : 0) << c.type;
  }
}

TEST(InstanceMenuRows, RemovedAndUnknownTypesHaveNoMenu) {
  for (int type : {0, 17, -1, 1000}) EXPECT_TRUE(instance_menu_rows(of_type(type), {}, {}, kHalfWidth).empty()) << type;
}

TEST(InstanceMenuRows, EveryRowLightsByItsOwnFlagsOnly) {
  InstanceMenuFlags flags;
  flags.which_3d_delete_ready = true;
  flags.which_3d_sphere_ready_hold = true;
  flags.which_3d_col_3_en = true;
  for (int type = 1; type < kTypes; ++type) {
    for (const MenuRow& r : instance_menu_rows(of_type(type), flags, {}, kHalfWidth)) {
      EXPECT_EQ(r.lit, r.text == "Delete") << type << r.text;
      EXPECT_EQ(r.held, r.text.starts_with("Sphere:")) << type << r.text;
      EXPECT_EQ(r.chosen, r.text == "Colour 3") << type << r.text;
    }
  }
}

TEST(InstanceMenuRows, RowsStayOnTheSceneApartAndTheHitTestFindsEach) {
  for (double half_width : {kHalfWidth, 1366.0 / 768.0 * 1.5}) {
    for (int type = 1; type < kTypes; ++type) {
      const std::vector<MenuRow> rows = instance_menu_rows(of_type(type), {}, {}, half_width);
      ASSERT_FALSE(rows.empty());
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const Rect b = rows[i].box.bounds();
        EXPECT_GE(b.x0, -half_width);
        EXPECT_LE(b.x1, half_width);
        EXPECT_GE(b.y0, -1.5);
        EXPECT_LE(b.y1, 1.5);
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
          const Rect o = rows[j].box.bounds();
          EXPECT_TRUE(b.x1 < o.x0 || o.x1 < b.x0 || b.y1 < o.y0 || o.y1 < b.y0) << type << ' ' << i << ' ' << j;
        }
        const int hit = menu_row_at(rows, rows[i].box.cx, rows[i].box.cy);
        EXPECT_EQ(hit, rows[i].header ? -1 : static_cast<int>(i));
      }
      // Between two rows nothing is hit.
      EXPECT_EQ(menu_row_at(rows, rows[1].box.cx, rows[1].box.cy - kMenuRowStep / 2), -1);
    }
  }
}

TEST(InstanceMenuRows, ALongTextIsCutToItsBar) {
  const std::string longer(200, 'W');
  EXPECT_EQ(fitted_menu_text(longer).size(), static_cast<std::size_t>(menu_row_chars()));
  // The longest text ends left of the state button, hovered and grown by a tenth.
  MenuRow r;
  r.box = rounded_bar(0, 0, kMenuRowHalfWidth);
  EXPECT_LT(-kMenuRowHalfWidth + menu_row_chars() * 0.12 * kMenuFontSize,
            menu_state_button(r).x - 1.1 * kMenuStateButtonHalfSize);
  EXPECT_EQ(fitted_menu_text("Delete"), "Delete");
}

}  // namespace
}  // namespace trevant
