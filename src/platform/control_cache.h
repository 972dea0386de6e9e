// The `<control>_val` caches and the reactions to their changes.
//
// Every control that holds a setting has a cached value, `<control>_val`, that the computing and
// drawing code reads instead of the control. Each subsystem declares its caches next to the code
// they drive, as rows of this table: the control, its cache field and the reaction to a change.
// The main loop walks the table once per pass: a row whose control no longer matches its cache
// takes the new value into the cache and then runs its reaction, so a change of a control runs
// its reaction exactly once, on the first pass after the change.
//
// A reaction that changes a control of a later row is seen in the same pass; one that changes an
// earlier row is seen in the next pass. A reaction that sets its own control back to the cached
// value does not run again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/control.h"

namespace trevant {

class ControlCacheTable {
 public:
  using Reaction = std::function<void()>;

  struct Row {
    std::string name;             // the control's name, for tracing and tests
    std::function<bool()> refresh;  // true when the control differed (the cache now holds its value)
    std::function<void()> prime;    // takes the control's value without reacting
    Reaction react;                 // may be empty: a plain cache
  };

  // A row over any value: read() gives the control's value now; T must compare with ==.
  template <class T, class Read>
  void add(std::string name, Read read, T& cache, Reaction react = {}) {
    T* field = &cache;
    Row row;
    row.name = std::move(name);
    row.refresh = [read, field]() {
      T now = read();
      if (now == *field) return false;
      *field = std::move(now);
      return true;
    };
    row.prime = [read, field]() { *field = read(); };
    row.react = std::move(react);
    rows_.push_back(std::move(row));
  }

  // Check boxes and radio buttons: the checked state.
  void add_checked(const platform::CheckBox& c, bool& cache, Reaction react = {}) {
    add(c.name(), [&c] { return c.checked(); }, cache, std::move(react));
  }
  void add_checked(const platform::RadioButton& c, bool& cache, Reaction react = {}) {
    add(c.name(), [&c] { return c.checked(); }, cache, std::move(react));
  }
  // Track bars: the value.
  void add_value(const platform::RangeControl& c, int& cache, Reaction react = {}) {
    add(c.name(), [&c] { return c.value(); }, cache, std::move(react));
  }
  // Combo and list boxes: the selected index.
  void add_selected(const platform::ListControl& c, int& cache, Reaction react = {}) {
    add(c.name(), [&c] { return c.selected_index(); }, cache, std::move(react));
  }
  // Text boxes: the text.
  void add_text(const platform::Control& c, std::string& cache, Reaction react = {}) {
    add(c.name(), [&c] { return c.text(); }, cache, std::move(react));
  }

  // Every cache takes its control's value; no reaction runs (the start of an analysis).
  void prime() {
    for (auto& r : rows_) r.prime();
    ++updates_;
  }
  // The same for the rows from `first` on (rows a subsystem just added for its controls).
  void prime_from(std::size_t first) {
    for (std::size_t i = first; i < rows_.size(); ++i) rows_[i].prime();
    ++updates_;
  }

  // One pass over the table; returns the number of rows whose control had changed.
  int run_pass() {
    int changed = 0;
    // Index loop: a reaction may add rows (the new ones are walked in this pass too).
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (!rows_[i].refresh()) continue;
      ++changed;
      ++updates_;
      if (rows_[i].react) {
        Reaction react = rows_[i].react;  // a copy: the reaction may add rows
        react();
      }
    }
    return changed;
  }

  // Counts the caches taken anew (a changed row of a pass, a priming): whatever was made from the
  // caches stays as it is only while this count is unchanged.
  std::uint64_t updates() const { return updates_; }

  std::size_t size() const { return rows_.size(); }
  const std::vector<Row>& rows() const { return rows_; }
  bool contains(std::string_view name) const {
    for (const auto& r : rows_)
      if (r.name == name) return true;
    return false;
  }

 private:
  std::vector<Row> rows_;
  std::uint64_t updates_ = 0;
};

}  // namespace trevant
