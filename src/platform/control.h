// Headless model of the main window's controls.
//
// A control is a small object with the properties that the computing code reads and writes
// (text, checked, value and range, items and selection, enabled, visible, colours) and three
// kinds of notification:
//   - changed: the user-visible value changed (text, checked state, track-bar value, selection,
//     selected tab); handlers such as `<control>_TextChanged` or `<control>_CheckedChanged`
//     subscribe here;
//   - clicked: a button, check box or radio button was clicked (`<control>_Click`);
//   - updated: any property changed; views (the Qt widgets of src/ui) subscribe here to mirror it.
//
// Controls register themselves, in construction order, with a ControlRegistry. That order is
// the position order that configuration files use, and the registry finds a control by name.
// Controls are neither copyable nor movable: views and handlers keep pointers to them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace trevant::platform {

class ControlRegistry;

enum class ControlKind : std::uint8_t {
  TextBox,
  CheckBox,
  RadioButton,
  Button,
  ComboBox,
  TrackBar,
  Label,
  ListBox,
  CheckedListBox,
  ProgressBar,
  TabControl,
  Panel,
  GroupBox,
  Swatch,
  Chart,
};

const char* control_kind_name(ControlKind kind);

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// Where a control sits. Two forms:
//   - a page row (the form of every page): `parent` names the page (tab page or panel), `group`
//     the titled group box on it, `row` the row inside the group, `order` the position in the row
//     (controls of one row sit side by side), and `label` the short text shown before the control
//     when its own caption does not say what it sets (units in the label). Written by place_rows()
//     from a page's declarative table; the view lays the groups out on a scrolling page.
//   - a rectangle in the parent's pixels (x, y, width, height), for the few controls drawn over
//     others (panels that cover a page, the start-up pages); `group` is empty.
// Views use it; the computing code never reads it.
struct Placement {
  std::string parent;
  int x = 0, y = 0, width = 0, height = 0;
  std::string group{};  // group box title; empty for a rectangle placement
  std::string label{};  // text shown before the control; empty when its caption says it
  int row = 0;        // row inside the group
  int order = 0;      // position inside the row, in table order
  bool in_table() const { return !group.empty(); }
};

class Control;

// One row of a page's declarative table: the control, the label shown before it (empty when the
// control's own caption says what it sets), the group box title and the row inside the group.
// Rows of a table with the same group and row number sit side by side, in table order.
struct PageRow {
  Control* control = nullptr;
  std::string label;
  std::string group;
  int row = 0;
};

// Writes the page-row placements of a page's table. Groups are laid out in the order they first
// appear in the table; later calls for the same page add rows after the earlier ones.
void place_rows(const std::string& page, const std::vector<PageRow>& rows);

// A tiny signal: listeners are called in the order they subscribed.
class Signal {
 public:
  using Slot = std::function<void()>;
  int connect(Slot slot);
  void disconnect(int id);
  void emit() const;
  bool empty() const { return slots_.empty(); }

 private:
  std::vector<std::pair<int, Slot>> slots_;
  int next_id_ = 1;
};

class Control {
 public:
  Control(ControlRegistry& registry, std::string name, ControlKind kind, std::string text = {});
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  ControlKind kind() const { return kind_; }

  // Text: the contents of a text box; the caption of a button, label, check box, radio button,
  // group box or panel; the text shown in a combo box.
  const std::string& text() const { return text_; }
  void set_text(std::string text);

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool visible() const { return visible_; }
  void set_visible(bool visible);

  Colour back_colour() const { return back_colour_; }
  void set_back_colour(Colour c);
  bool has_back_colour() const { return has_back_colour_; }
  Colour fore_colour() const { return fore_colour_; }
  void set_fore_colour(Colour c);
  bool has_fore_colour() const { return has_fore_colour_; }

  const std::string& tool_tip() const { return tool_tip_; }
  void set_tool_tip(std::string tip) { tool_tip_ = std::move(tip); }

  Placement& placement() { return placement_; }
  const Placement& placement() const { return placement_; }

  // Simulates a user click: buttons fire `clicked`; check boxes toggle, radio buttons check,
  // then fire `clicked`. Disabled controls ignore clicks, as a real window does.
  virtual void click();

  Signal changed;
  Signal clicked;
  Signal updated;

  // Configuration files save and restore each control's setting as one text.
  // Controls with no setting (buttons, labels, panels) have has_setting() false.
  // A setting that does not read leaves the control as it was (`unread`), and so does a list
  // index outside its list; a number outside a range is held to it (`clamped`).
  enum class Restored { set, unread, clamped };
  virtual bool has_setting() const { return false; }
  virtual std::string setting() const { return {}; }
  virtual Restored restore_setting(std::string_view) { return Restored::set; }

 protected:
  void notify_changed();
  // Sets the text without notifying (the caller notifies once for the whole change).
  void assign_text(std::string text) { text_ = std::move(text); }
  void notify_updated() { updated.emit(); }

  ControlRegistry& registry_;

 private:
  std::string name_;
  ControlKind kind_;
  std::string text_;
  bool enabled_ = true;
  bool visible_ = true;
  bool has_back_colour_ = false;
  bool has_fore_colour_ = false;
  Colour back_colour_{};
  Colour fore_colour_{};
  std::string tool_tip_;
  Placement placement_;
};

class TextBox : public Control {
 public:
  TextBox(ControlRegistry& r, std::string name, std::string text = {})
      : Control(r, std::move(name), ControlKind::TextBox, std::move(text)) {}
  bool read_only() const { return read_only_; }
  void set_read_only(bool ro) {
    read_only_ = ro;
    notify_updated();
  }
  bool multiline() const { return multiline_; }
  void set_multiline(bool m) { multiline_ = m; }
  bool has_setting() const override { return true; }
  std::string setting() const override { return text(); }
  Restored restore_setting(std::string_view s) override {
    set_text(std::string(s));
    return Restored::set;
  }

 private:
  bool read_only_ = false;
  bool multiline_ = false;
};

class Label : public Control {
 public:
  Label(ControlRegistry& r, std::string name, std::string text = {})
      : Control(r, std::move(name), ControlKind::Label, std::move(text)) {}
};

class Button : public Control {
 public:
  Button(ControlRegistry& r, std::string name, std::string text = {})
      : Control(r, std::move(name), ControlKind::Button, std::move(text)) {}
};

// A check state's setting: "True" or "1" ticks, "False" or "0" unticks, anything else is unread.
template <class Set>
Control::Restored restore_check(std::string_view s, Set&& set) {
  if (s == "True" || s == "1") set(true);
  else if (s == "False" || s == "0") set(false);
  else return Control::Restored::unread;
  return Control::Restored::set;
}

class CheckBox : public Control {
 public:
  CheckBox(ControlRegistry& r, std::string name, std::string text = {}, bool checked = false)
      : Control(r, std::move(name), ControlKind::CheckBox, std::move(text)), checked_(checked) {}
  bool checked() const { return checked_; }
  void set_checked(bool c);
  void click() override;
  bool has_setting() const override { return true; }
  std::string setting() const override { return checked_ ? "True" : "False"; }
  Restored restore_setting(std::string_view s) override { return restore_check(s, [this](bool c) { set_checked(c); }); }

 private:
  bool checked_;
};

// Radio buttons with the same group (their parent container) exclude each other.
class RadioButton : public Control {
 public:
  RadioButton(ControlRegistry& r, std::string name, std::string group, std::string text = {},
              bool checked = false)
      : Control(r, std::move(name), ControlKind::RadioButton, std::move(text)),
        group_(std::move(group)),
        checked_(checked) {}
  const std::string& group() const { return group_; }
  bool checked() const { return checked_; }
  void set_checked(bool c);
  void click() override;
  bool has_setting() const override { return true; }
  std::string setting() const override { return checked_ ? "True" : "False"; }
  Restored restore_setting(std::string_view s) override { return restore_check(s, [this](bool c) { set_checked(c); }); }

 private:
  friend class ControlRegistry;
  void set_checked_silently(bool c);
  std::string group_;
  bool checked_;
};

// A control with a list of items and one selected index (-1 for none).
class ListControl : public Control {
 public:
  ListControl(ControlRegistry& r, std::string name, ControlKind kind)
      : Control(r, std::move(name), kind) {}
  const std::vector<std::string>& items() const { return items_; }
  void set_items(std::vector<std::string> items);
  void add_item(std::string item);
  void clear_items();
  int selected_index() const { return selected_index_; }
  // Selecting outside the list selects nothing (-1). A change of selection fires `changed`.
  void set_selected_index(int index);
  std::string selected_item() const;
  bool has_setting() const override { return true; }
  std::string setting() const override { return std::to_string(selected_index_); }
  Restored restore_setting(std::string_view s) override;

 protected:
  std::vector<std::string> items_;
  int selected_index_ = -1;
};

class ComboBox : public ListControl {
 public:
  ComboBox(ControlRegistry& r, std::string name) : ListControl(r, std::move(name), ControlKind::ComboBox) {}
};

class ListBox : public ListControl {
 public:
  ListBox(ControlRegistry& r, std::string name) : ListControl(r, std::move(name), ControlKind::ListBox) {}
};

class CheckedListBox : public ListControl {
 public:
  CheckedListBox(ControlRegistry& r, std::string name)
      : ListControl(r, std::move(name), ControlKind::CheckedListBox) {}
  bool item_checked(int index) const;
  void set_item_checked(int index, bool c);
  std::string setting() const override;
  Restored restore_setting(std::string_view s) override;

 private:
  std::vector<bool> checks_;
};

// A value within [minimum, maximum]: track bars and progress bars. Values outside the range are
// held to it, as the toolkit's own controls do.
class RangeControl : public Control {
 public:
  RangeControl(ControlRegistry& r, std::string name, ControlKind kind, int minimum, int maximum, int value)
      : Control(r, std::move(name), kind), minimum_(minimum), maximum_(maximum), value_(value) {}
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  int value() const { return value_; }
  void set_range(int minimum, int maximum);
  void set_value(int v);
  bool has_setting() const override { return kind() == ControlKind::TrackBar; }
  std::string setting() const override { return std::to_string(value_); }
  Restored restore_setting(std::string_view s) override;

 private:
  int minimum_, maximum_, value_;
};

class TrackBar : public RangeControl {
 public:
  TrackBar(ControlRegistry& r, std::string name, int minimum = 0, int maximum = 10, int value = 0)
      : RangeControl(r, std::move(name), ControlKind::TrackBar, minimum, maximum, value) {}
};

class ProgressBar : public RangeControl {
 public:
  ProgressBar(ControlRegistry& r, std::string name, int minimum = 0, int maximum = 100)
      : RangeControl(r, std::move(name), ControlKind::ProgressBar, minimum, maximum, minimum) {}
};

// A tab control: named pages with captions; one selected page.
class TabControl : public Control {
 public:
  struct Page {
    std::string name;
    std::string caption;
  };
  TabControl(ControlRegistry& r, std::string name) : Control(r, std::move(name), ControlKind::TabControl) {}
  void add_page(std::string page_name, std::string caption);
  const std::vector<Page>& pages() const { return pages_; }
  int page_index(std::string_view page_name) const;
  int selected_index() const { return selected_index_; }
  void set_selected_index(int index);

 private:
  std::vector<Page> pages_;
  int selected_index_ = 0;
};

class Panel : public Control {
 public:
  Panel(ControlRegistry& r, std::string name, std::string text = {})
      : Control(r, std::move(name), ControlKind::Panel, std::move(text)) {}
};

class GroupBox : public Control {
 public:
  GroupBox(ControlRegistry& r, std::string name, std::string text = {})
      : Control(r, std::move(name), ControlKind::GroupBox, std::move(text)) {}
};

// A coloured shape used as a colour swatch (its colour is the back colour).
class Swatch : public Control {
 public:
  Swatch(ControlRegistry& r, std::string name) : Control(r, std::move(name), ControlKind::Swatch) {}
};

// A bar chart of one series: bars at whole x positions, shown from x_min to x_max, under a
// title (the text). Setting the points or the axis redraws it.
class Chart : public Control {
 public:
  Chart(ControlRegistry& r, std::string name, std::string series = "Series1")
      : Control(r, std::move(name), ControlKind::Chart), series_(std::move(series)) {}
  const std::string& series() const { return series_; }
  const std::vector<std::pair<double, double>>& points() const { return points_; }
  double x_min() const { return x_min_; }
  double x_max() const { return x_max_; }
  void set_points(std::vector<std::pair<double, double>> points) {
    points_ = std::move(points);
    notify_updated();
  }
  void set_x_axis(double minimum, double maximum) {
    x_min_ = minimum;
    x_max_ = maximum;
    notify_updated();
  }

 private:
  std::string series_;
  std::vector<std::pair<double, double>> points_;
  double x_min_ = 0, x_max_ = 1;
};

// Every control of the main window, in the order they were made.
class ControlRegistry {
 public:
  ControlRegistry() = default;
  ControlRegistry(const ControlRegistry&) = delete;
  ControlRegistry& operator=(const ControlRegistry&) = delete;

  const std::vector<Control*>& all() const { return controls_; }
  Control* find(std::string_view name) const;
  template <class T>
  T* find_as(std::string_view name) const {
    return dynamic_cast<T*>(find(name));
  }
  std::size_t size() const { return controls_.size(); }

  // Fires after any control's value changed or any control was clicked (after the control's own
  // signals): the main loop's pass timer wakes on it.
  Signal any_change;
  // Counts those changes and clicks: whatever was made from the controls' values stays as it is
  // only while this count is unchanged.
  std::uint64_t changes() const { return changes_; }

 private:
  friend class Control;
  friend class RadioButton;
  friend class CheckBox;
  void add(Control* c);
  void remove(Control* c);
  void uncheck_group_except(const RadioButton& keep);
  void changed_any() {
    ++changes_;
    any_change.emit();
  }

  std::uint64_t changes_ = 0;
  std::vector<Control*> controls_;
  std::unordered_multimap<std::string, Control*> by_name_;
};

}  // namespace trevant::platform
