/*
 * Implements the toolkit-neutral control model. Each Control registers itself with a
 * ControlRegistry when constructed and leaves it when destroyed, and state changes fire Signals.
 * Setters return early when nothing changes. A change of value goes through notify_changed, which
 * fires changed, updated and the registry's changed_any, while a change of look only calls
 * notify_updated. Radio buttons rely on the registry to uncheck the rest of their group, and the
 * list, range and checked-list controls turn a saved setting string back into state, reporting
 * whether it was unread, set or clamped.
 */
#include "platform/control.h"

#include <algorithm>
#include <atomic>

#include "platform/text.h"

namespace trevant::platform {

const char* control_kind_name(ControlKind kind) {
  switch (kind) {
    case ControlKind::TextBox: return "TextBox";
    case ControlKind::CheckBox: return "CheckBox";
    case ControlKind::RadioButton: return "RadioButton";
    case ControlKind::Button: return "Button";
    case ControlKind::ComboBox: return "ComboBox";
    case ControlKind::TrackBar: return "TrackBar";
    case ControlKind::Label: return "Label";
    case ControlKind::ListBox: return "ListBox";
    case ControlKind::CheckedListBox: return "CheckedListBox";
    case ControlKind::ProgressBar: return "ProgressBar";
    case ControlKind::TabControl: return "TabControl";
    case ControlKind::Panel: return "Panel";
    case ControlKind::GroupBox: return "GroupBox";
    case ControlKind::Swatch: return "Swatch";
    case ControlKind::Chart: return "Chart";
  }
  // Reached only for a value outside the listed kinds, such as an integer cast to ControlKind.
  return "Control";
}

// ---- Signal ----

int Signal::connect(Slot slot) {
  // Ids only grow from next_id_, so disconnecting one id cannot remove a slot connected later.
  int id = next_id_++;
  slots_.emplace_back(id, std::move(slot));
  return id;
}

void Signal::disconnect(int id) {
  std::erase_if(slots_, [id](const auto& p) { return p.first == id; });
}

void Signal::emit() const {
  // A slot may connect or disconnect others while we run: call a snapshot.
  if (slots_.empty()) return;
  auto snapshot = slots_;
  for (const auto& [id, slot] : snapshot) {
    if (slot) slot();
  }
}

// ---- Control ----

Control::Control(ControlRegistry& registry, std::string name, ControlKind kind, std::string text)
    : registry_(registry), name_(std::move(name)), kind_(kind), text_(std::move(text)) {
  registry_.add(this);
}

Control::~Control() { registry_.remove(this); }

void Control::notify_changed() {
  changed.emit();
  updated.emit();
  registry_.changed_any();
}

void Control::set_text(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  notify_changed();
}

void Control::set_enabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  notify_updated();
}

void Control::set_visible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  notify_updated();
}

void Control::set_back_colour(Colour c) {
  // The has_ flag lets the first call set any colour, even one equal to the member's initial
  // value.
  if (has_back_colour_ && c == back_colour_) return;
  back_colour_ = c;
  has_back_colour_ = true;
  notify_updated();
}

void Control::set_fore_colour(Colour c) {
  if (has_fore_colour_ && c == fore_colour_) return;
  fore_colour_ = c;
  has_fore_colour_ = true;
  notify_updated();
}

void Control::click() {
  if (!enabled_) return;
  clicked.emit();
  registry_.changed_any();
}

// ---- CheckBox ----

void CheckBox::set_checked(bool c) {
  if (c == checked_) return;
  checked_ = c;
  notify_changed();
}

void CheckBox::click() {
  if (!enabled()) return;
  // Toggling goes through set_checked, so changed fires before clicked.
  set_checked(!checked_);
  clicked.emit();
  registry_.changed_any();
}

// ---- RadioButton ----

void RadioButton::set_checked_silently(bool c) { checked_ = c; }

void RadioButton::set_checked(bool c) {
  if (c == checked_) return;
  checked_ = c;
  // The other buttons are unchecked, each firing its own changed and updated, before this button's
  // signals fire. They get no changed_any, so a single registry-wide change covers the whole
  // group.
  if (c) registry_.uncheck_group_except(*this);
  notify_changed();
}

void RadioButton::click() {
  if (!enabled()) return;
  set_checked(true);
  clicked.emit();
  registry_.changed_any();
}

// ---- ListControl ----

void ListControl::set_items(std::vector<std::string> items) {
  items_ = std::move(items);
  // A selection past the end of the new list is dropped and reported as a value change. A
  // selection still in range keeps its index even if the item at that index differs.
  if (selected_index_ >= static_cast<int>(items_.size())) {
    selected_index_ = -1;
    notify_changed();
    return;
  }
  notify_updated();
}

void ListControl::add_item(std::string item) {
  items_.push_back(std::move(item));
  notify_updated();
}

void ListControl::clear_items() {
  items_.clear();
  if (selected_index_ != -1) {
    selected_index_ = -1;
    notify_changed();
    return;
  }
  notify_updated();
}

void ListControl::set_selected_index(int index) {
  // Any out-of-range index means no selection: 5 on a three-item list becomes -1.
  if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
  if (index == selected_index_) return;
  selected_index_ = index;
  // A combo box shows the selected item as its text.
  if (kind() == ControlKind::ComboBox && index >= 0) {
    assign_text(items_[static_cast<std::size_t>(index)]);
  }
  notify_changed();
}

std::string ListControl::selected_item() const {
  if (selected_index_ < 0 || selected_index_ >= static_cast<int>(items_.size())) return {};
  return items_[static_cast<std::size_t>(selected_index_)];
}

Control::Restored ListControl::restore_setting(std::string_view s) {
  const auto v = parse_int(s);
  // -1 is "nothing selected"; an index outside the list is no setting of it.
  if (!v || *v < -1 || *v >= static_cast<int>(items_.size())) return Restored::unread;
  set_selected_index(*v);
  return Restored::set;
}

// ---- CheckedListBox ----

bool CheckedListBox::item_checked(int index) const {
  return index >= 0 && index < static_cast<int>(checks_.size()) && checks_[static_cast<std::size_t>(index)];
}

void CheckedListBox::set_item_checked(int index, bool c) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  // Checks grow lazily to match the items, with new ones unchecked, so items added since the last
  // check read as false.
  if (checks_.size() < items_.size()) checks_.resize(items_.size(), false);
  if (checks_[static_cast<std::size_t>(index)] == c) return;
  checks_[static_cast<std::size_t>(index)] = c;
  notify_changed();
}

// The setting is the check state of every item, "1" or "0" each, in item order.
std::string CheckedListBox::setting() const {
  std::string s;
  s.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) s.push_back(item_checked(static_cast<int>(i)) ? '1' : '0');
  return s;
}

Control::Restored CheckedListBox::restore_setting(std::string_view s) {
  // Any character other than 0 or 1 rejects the whole string. A shorter string sets only the first
  // items, a longer one ignores the extra characters, and an empty string counts as set while
  // changing nothing.
  if (s.find_first_not_of("01") != std::string_view::npos) return Restored::unread;
  for (std::size_t i = 0; i < s.size() && i < items_.size(); ++i) set_item_checked(static_cast<int>(i), s[i] == '1');
  return Restored::set;
}

// ---- RangeControl ----

void RangeControl::set_range(int minimum, int maximum) {
  // Bounds given backwards are swapped, so set_range(10, 0) means 0 to 10; the value is then
  // clamped into the new range.
  if (maximum < minimum) std::swap(minimum, maximum);
  minimum_ = minimum;
  maximum_ = maximum;
  int held = std::clamp(value_, minimum_, maximum_);
  if (held != value_) {
    value_ = held;
    notify_changed();
    return;
  }
  notify_updated();
}

void RangeControl::set_value(int v) {
  v = std::clamp(v, minimum_, maximum_);
  if (v == value_) return;
  value_ = v;
  notify_changed();
}

Control::Restored RangeControl::restore_setting(std::string_view s) {
  const auto v = parse_int(s);
  if (!v) return Restored::unread;
  set_value(*v);
  // Clamped tells the caller the stored value differs from the saved one: "150" on a 0 to 100 bar
  // leaves 100.
  return *v == value_ ? Restored::set : Restored::clamped;
}

// ---- TabControl ----

void TabControl::add_page(std::string page_name, std::string caption) {
  pages_.push_back({std::move(page_name), std::move(caption)});
  notify_updated();
}

int TabControl::page_index(std::string_view page_name) const {
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].name == page_name) return static_cast<int>(i);
  }
  return -1;
}

void TabControl::set_selected_index(int index) {
  // Indices outside the pages are ignored rather than clearing the selection, unlike ListControl.
  if (index < 0 || index >= static_cast<int>(pages_.size())) return;
  if (index == selected_index_) return;
  selected_index_ = index;
  notify_changed();
}

// ---- ControlRegistry ----

void ControlRegistry::add(Control* c) {
  controls_.push_back(c);
  by_name_.emplace(c->name(), c);
}

void ControlRegistry::remove(Control* c) {
  // Controls usually die in reverse order of construction: search from the back.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if (*it == c) {
      // std::next(it).base() turns the reverse iterator into the forward iterator of the same
      // element.
      controls_.erase(std::next(it).base());
      break;
    }
  }
  // Names may repeat, so only the entry that points at this control is erased.
  auto range = by_name_.equal_range(c->name());
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == c) {
      by_name_.erase(it);
      break;
    }
  }
}

Control* ControlRegistry::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

void ControlRegistry::uncheck_group_except(const RadioButton& keep) {
  for (Control* c : controls_) {
    if (c == &keep || c->kind() != ControlKind::RadioButton) continue;
    auto* r = static_cast<RadioButton*>(c);
    if (r->group() == keep.group() && r->checked()) {
      r->set_checked_silently(false);
      r->changed.emit();
      r->updated.emit();
    }
  }
}

}  // namespace trevant::platform

namespace trevant::platform {

void place_rows(const std::string& page, const std::vector<PageRow>& rows) {
  // One counter for every table, so rows added by a later call sort after earlier ones.
  static std::atomic<int> next_order{0};
  for (const PageRow& r : rows) {
    if (r.control == nullptr) continue;
    Placement& p = r.control->placement();
    // The placement is reset first, so fields a row does not set go back to their defaults.
    p = Placement{};
    p.parent = page;
    p.group = r.group.empty() ? std::string("General") : r.group;
    p.label = r.label;
    p.row = r.row;
    p.order = next_order++;
    // The designer name goes in the tooltip, so a user can tell anyone which control they mean.
    const std::string& tip = r.control->tool_tip();
    // The name is appended only when it is absent, so placing the same control twice does not
    // repeat it: tip "Start" on control "button1" becomes "Start (button1)".
    if (tip.find(r.control->name()) == std::string::npos)
      r.control->set_tool_tip(tip.empty() ? r.control->name() : tip + " (" + r.control->name() + ")");
  }
}

}  // namespace trevant::platform
