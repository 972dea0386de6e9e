/*
 * Tests the control model: a registry that lists controls in construction order until each is
 * destroyed, a changed signal that fires only on real value changes, clicks that disabled controls
 * ignore, radio groups keyed by a group name, clamped or cleared selections, and settings saved
 * and restored as one text per control. Every control registers itself through the registry passed
 * to its constructor.
 */
#include <gtest/gtest.h>

#include "platform/control.h"

namespace trevant::platform {
namespace {

TEST(ControlModel, RegistryKeepsConstructionOrderAndFindsByName) {
  ControlRegistry r;
  TextBox a(r, "textBox4", "0");
  CheckBox b(r, "CB1", "Graph acceleration (raw / smoothed)");
  Button c(r, "convertnow", "Load data");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r.all()[0], &a);
  EXPECT_EQ(r.all()[2], &c);
  EXPECT_EQ(r.find("CB1"), &b);
  EXPECT_EQ(r.find_as<Button>("convertnow"), &c);
  EXPECT_EQ(r.find_as<TextBox>("convertnow"), nullptr);
  EXPECT_EQ(r.find("nothing"), nullptr);
  {
    Label temp(r, "temp");
    EXPECT_EQ(r.size(), 4u);
  }
  EXPECT_EQ(r.size(), 3u);
  EXPECT_EQ(r.find("temp"), nullptr);
}

TEST(ControlModel, ChangedFiresOnlyOnRealChanges) {
  ControlRegistry r;
  TextBox t(r, "eventsperfile", "1000000");
  int changed = 0, updated = 0;
  t.changed.connect([&] { ++changed; });
  t.updated.connect([&] { ++updated; });
  t.set_text("1000000");
  EXPECT_EQ(changed, 0);
  t.set_text("500");
  EXPECT_EQ(changed, 1);
  t.set_enabled(false);  // a property, not a value: views only
  EXPECT_EQ(changed, 1);
  // Setting the text it already held changed nothing, and updated counts two of the three calls.
  EXPECT_EQ(updated, 2);
}

TEST(ControlModel, ClicksToggleCheckBoxesAndRespectEnabled) {
  ControlRegistry r;
  CheckBox cb(r, "set_vedba_level_cb");
  Button b(r, "button6", "Set");
  int clicks = 0;
  b.clicked.connect([&] { ++clicks; });
  cb.click();
  EXPECT_TRUE(cb.checked());
  b.click();
  b.set_enabled(false);
  b.click();
  EXPECT_EQ(clicks, 1);
  cb.set_enabled(false);
  cb.click();
  EXPECT_TRUE(cb.checked());
}

TEST(ControlModel, RadioButtonsOfOneGroupExcludeEachOther) {
  ControlRegistry r;
  RadioButton r10(r, "keller_10", "keller_depth_choice_panel", "10 bar sensor");
  RadioButton r30(r, "keller_30", "keller_depth_choice_panel", "30 bar sensor", true);
  // Only radio buttons naming the same group string exclude each other, so other keeps its check.
  RadioButton other(r, "other", "another_panel", "x", true);
  int r30_changes = 0;
  r30.changed.connect([&] { ++r30_changes; });
  r10.click();
  EXPECT_TRUE(r10.checked());
  EXPECT_FALSE(r30.checked());
  EXPECT_EQ(r30_changes, 1);
  EXPECT_TRUE(other.checked());
}

TEST(ControlModel, ListSelectionAndRanges) {
  ControlRegistry r;
  ComboBox c(r, "opengl_colourmap_combo");
  c.set_items({"Jet", "Gray", "Rev-Gray"});
  int selection_changes = 0;
  c.changed.connect([&] { ++selection_changes; });
  c.set_selected_index(1);
  EXPECT_EQ(selection_changes, 1);  // one change, though the shown text changed too
  EXPECT_EQ(c.selected_item(), "Gray");
  EXPECT_EQ(c.text(), "Gray");
  c.set_selected_index(7);
  // An index past the three items is not clamped but clears the selection to -1.
  EXPECT_EQ(c.selected_index(), -1);
  c.set_selected_index(2);
  c.set_items({"Jet"});  // selection past the new end is dropped
  EXPECT_EQ(c.selected_index(), -1);

  TrackBar t(r, "vedba_slider", 1, 100, 7);
  t.set_value(1000);
  EXPECT_EQ(t.value(), 100);
  t.set_range(10, 50);
  // Narrowing the range to 10..50 pulls the value 100 down to the new maximum, 50.
  EXPECT_EQ(t.value(), 50);
  t.restore_setting("not a number");
  EXPECT_EQ(t.value(), 50);
  t.restore_setting("12");
  EXPECT_EQ(t.value(), 12);

  TabControl tabs(r, "tabControl1");
  tabs.add_page("tab_file_select", "Input/Output");
  tabs.add_page("tab_save", "Save");
  EXPECT_EQ(tabs.page_index("tab_save"), 1);
  tabs.set_selected_index(5);
  EXPECT_EQ(tabs.selected_index(), 0);
  tabs.set_selected_index(1);
  EXPECT_EQ(tabs.selected_index(), 1);
}

TEST(ControlModel, SettingsRoundTripThroughText) {
  ControlRegistry r;
  TextBox t(r, "t", "abc");
  CheckBox cb(r, "cb", "", true);
  CheckedListBox list(r, "list");
  list.set_items({"a", "b", "c"});
  list.set_item_checked(2, true);
  Button b(r, "b");

  std::vector<std::string> saved;
  for (auto* c : r.all())
    if (c->has_setting()) saved.push_back(c->setting());
  ASSERT_EQ(saved.size(), 3u);
  // The button has no setting, so three texts are saved, and the checked list gives one character
  // per item, 0 or 1, so only the third item checked reads 001.
  EXPECT_EQ(saved[2], "001");

  t.set_text("");
  cb.set_checked(false);
  list.set_item_checked(2, false);
  std::size_t i = 0;
  // Each saved text is matched to its control by position alone, so restoring relies on the
  // registry keeping the same order as when saving.
  for (auto* c : r.all())
    if (c->has_setting()) c->restore_setting(saved[i++]);
  EXPECT_EQ(t.text(), "abc");
  EXPECT_TRUE(cb.checked());
  EXPECT_TRUE(list.item_checked(2));
}

}  // namespace
}  // namespace trevant::platform
