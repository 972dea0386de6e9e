/*
 * Turns selected source channels into differential rows and finds turning points in them. The user
 * ticks sources in the source list and adds them, each with a range, to the selection. Processing
 * then sizes one flat array holding one row per selection, each as long as the split's event
 * count. It fills every row from its source through source_values and the differencing and
 * smoothing functions, and rebuilds every list that names the rows. Each processed base-source row
 * is offered back in the source list as a "Diff of" entry, so a later run can difference a
 * differential; that is why base rows are computed before those entries. The turning-point finder
 * reads one row by its combo index and writes marks that can be copied into the marked-events
 * channel.
 */
#include "analysis/differential_ops.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/derived_state.h"
#include "analysis/differential_state.h"
#include "analysis/differentials.h"
#include "analysis/running_mean.h"
#include "app/app.h"
#include "app/channels.h"
#include "behaviour/behaviour_state.h"
#include "bookmarks/bookmark_state.h"
#include "input/input_state.h"
#include "app/mainloop_state.h"
#include "platform/big_arrays.h"
#include "platform/control_cache.h"
#include "platform/parallel.h"
#include "platform/text.h"
#include "app/overlay_state.h"

namespace trevant {
namespace {

// This is the number of base sources at the head of the source list. Positions below it index
// differential_sources(), while positions from it upward are the "Diff of" entries that processing
// appends. refill_source_list resets the list count to this value.
constexpr int kBaseSources = 61;

// Returns the event count of the split, or 0 while the split is not ready, so every function here
// treats an unready store as having no events.
std::int64_t events(const App& app) { return app.store.split_ready() ? app.store.target_events : 0; }


const DifferentialState& diffs(const App& app) { return app.differentials; }

// The name of a source list position: a base source, or "Diff of " + view name.
std::string source_name(const App& app, int position) {
  // The list text is preferred, so a "Diff of" position reads back its own entry while the list
  // still holds it. A base position past the list falls back to the source table, and any other
  // position gets a plain numbered label.
  const auto& items = app.differentials.differential_channels_channels_enable_cbl.items();
  if (position >= 0 && position < static_cast<int>(items.size())) return items[static_cast<std::size_t>(position)];
  if (position >= 0 && position < kBaseSources) return differential_sources()[static_cast<std::size_t>(position)].name;
  return "Diff " + std::to_string(position);
}

std::vector<std::string> base_names() {
  std::vector<std::string> names;
  for (const auto& s : differential_sources()) names.emplace_back(s.name);
  return names;
}

// Puts the list back to base sources only, all unticked, which drops every "Diff of" entry. Any
// position saved earlier that pointed past the base sources no longer names an item.
void refill_source_list(App& app) {
  auto& list = app.differentials.differential_channels_channels_enable_cbl;
  list.set_items(base_names());
  for (int i = 0; i < static_cast<int>(list.items().size()); ++i) list.set_item_checked(i, false);
  app.analysis.differential_channels_how_many_val = kBaseSources;
}

// For example, source "X" with range 5 gives "X (R=5)". The same text labels the row in the view,
// colour, turning-point, expression and PPAM lists.
std::string view_name(const std::string& source, int range) {
  return source + " (R=" + std::to_string(range) + ")";
}

// Hooks may be left empty. An empty std::function is skipped here, because calling it would throw
// std::bad_function_call.
void call(const std::function<void()>& f) {
  if (f) f();
}

}  // namespace

// Fills out with source values for events from first onward, each divided by divisor, with a
// divisor of 0 taken as 1. Codes from kDifferentialRowCode up read an earlier differential row,
// and the vector codes give the length of an X, Y, Z channel triple. Any other code reads one
// channel. A source that cannot be read gives zeros.
void source_values_from(const App& app, int code, double divisor, std::int64_t first, std::span<double> out,
                        int rows_ready, bool mag_offsets) {
  // For example, with 1000 events, first at 900 and out holding 200 entries, n = clamp(100, 0,
  // 200) = 100, so entries 100 to 199 are zeroed.
  const std::int64_t n =
      std::clamp<std::int64_t>(events(app) - std::max<std::int64_t>(first, 0), 0, static_cast<std::int64_t>(out.size()));
  // Entries beyond the split, and all of them when the source cannot be read, are 0.
  std::fill(out.begin() + n, out.end(), 0.0);
  if (n <= 0) return;
  const auto none = [&] { std::fill(out.begin(), out.begin() + n, 0.0); };
  const DataStore& st = app.store;
  const double div = divisor == 0 ? 1.0 : divisor;
  // rows_ready bounds which differential rows may be read. A row index at or past it gives zeros,
  // so a caller passing 0 never reads the row array.
  if (code >= kDifferentialRowCode) {
    const int k = code - kDifferentialRowCode;
    if (k >= rows_ready) return none();  // only rows already computed
    const auto row = differential_row_of(app, k);
    // A row shorter than first + n is refused with zeros rather than read past its end.
    if (row.size() < static_cast<std::size_t>(first + n)) return none();
    for (std::int64_t i = 0; i < n; ++i) out[i] = row[first + i] / div;
    return;
  }
  if (code >= kVectorCodeFirst && code <= kVectorCodeLast) {
    // Each vector code names the X channel of a triple; Y and Z are the next two channel numbers.
    static constexpr int axis_x[] = {CH_ACC_X, CH_ACC_STATIC_X, CH_MAG_X, 108};
    const int c = axis_x[code - kVectorCodeFirst];
    double off[3] = {0, 0, 0};
    // The offsets analysis.magxoff, magyoff and magzoff are subtracted only for code 202, and only
    // when the caller passes mag_offsets.
    if (mag_offsets && code == 202) {
      off[0] = app.analysis.magxoff;
      off[1] = app.analysis.magyoff;
      off[2] = app.analysis.magzoff;
    }
    const auto x = st.channel(c), y = st.channel(c + 1), z = st.channel(c + 2);
    for (std::int64_t i = 0; i < n; ++i) {
      const std::int64_t t = first + i;
      // For example, a = 3, b = 4 and d = 0 give a length of 5, which is then divided by div.
      const double a = x[t] - off[0], b = y[t] - off[1], d = z[t] - off[2];
      out[i] = std::sqrt(a * a + b * b + d * d) / div;
    }
    return;
  }
  // A code outside the store's channels gives zeros instead of reading a channel that does not
  // exist.
  if (code < 0 || code >= st.number_of_channels) return none();
  const auto x = st.channel(code);
  for (std::int64_t i = 0; i < n; ++i) out[i] = x[first + i] / div;
}

// Gives the same result as source_values_from starting at event 0, with out spanning the whole
// split; entries past the event count are zero.
void source_values(const App& app, int code, double divisor, std::span<double> out, int rows_ready, bool mag_offsets) {
  const std::int64_t n = std::min<std::int64_t>(events(app), static_cast<std::int64_t>(out.size()));
  std::fill(out.begin() + std::max<std::int64_t>(n, 0), out.end(), 0.0);
  if (n <= 0) return;
  // Event by event: in parts on several threads.
  platform::parallel_ranges(0, n, kParallelPart, [&](std::int64_t b, std::int64_t e) {
    // Each part is a disjoint range [b, e) of out, so parts on different threads write separate
    // entries. Since e never passes the event count, the tail zeroing inside source_values_from
    // finds nothing to clear.
    source_values_from(app, code, divisor, b, out.subspan(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b)),
                       rows_ready, mag_offsets);
  });
}

// Rows lie end to end in differential_channels_array, with row k starting at k * n for n events.
// For example, with 1000 events, k = 2 covers entries 2000 to 2999 and needs at least 3000
// entries. An empty span is returned for a negative k, for no events, or for an array that is too
// short, and callers test for it.
std::span<const double> differential_row_of(const App& app, int k) {
  const auto& d = diffs(app);
  const auto n = static_cast<std::size_t>(events(app));
  if (k < 0 || n == 0 || static_cast<std::size_t>(k + 1) * n > d.differential_channels_array.size()) return {};
  return {d.differential_channels_array.data() + static_cast<std::size_t>(k) * n, n};
}

// Empties the selection and its displayed list, then refills the source list with base sources
// only. Rows already computed stay in the array until the next processing.
void differentials_clear_all_selected_channels(App& app) {
  app.trace("differentials_clear_all_selected_channels");
  DifferentialState& d = app.differentials;
  d.differential_selected_list_items_count = 0;
  d.differential_selected_list_items.clear();
  d.differential_selected_list_diff_values.clear();
  d.differential_channels_channels_selected_cbl.clear_items();
  refill_source_list(app);
}

void differential_channels_channels_add_to_selected_button_actual_fn(App& app) {
  app.trace("differential_channels_channels_add_to_selected_button_actual_fn");
  DifferentialState& d = app.differentials;
  // Text that does not parse gives 5, and the cleaned value is written back so the box shows the
  // range actually applied.
  int r = platform::parse_int_or(d.differential_channels_stepping_tb.text(), 5);
  if (r < 1) r = 1;  // a range below 1 spans no events
  d.differential_channels_stepping_tb.set_text(std::to_string(r));
  auto& list = d.differential_channels_channels_enable_cbl;
  app.console.write_line("Selected differential channels");
  bool refused = false;
  // Every ticked source is added with the same range and then unticked. A source can be added
  // again, with another range, by ticking it again, which creates a second selection.
  for (int i = 0; i < static_cast<int>(list.items().size()); ++i) {
    if (!list.item_checked(i)) continue;
    // Once kDifferentialSelectionsMax selections exist the loop stops and leaves later ticks in
    // place; a single message follows after the loop.
    if (d.differential_selected_list_items_count >= kDifferentialSelectionsMax) {
      refused = true;
      break;
    }
    // Positions are stored rather than names. The position vector, the range vector and the count
    // stay in step, and processing reads them by the same index.
    d.differential_selected_list_items.push_back(i);
    d.differential_selected_list_diff_values.push_back(r);
    ++d.differential_selected_list_items_count;
    list.set_item_checked(i, false);
    auto& sel = d.differential_channels_channels_selected_cbl;
    sel.add_item(list.items()[static_cast<std::size_t>(i)] + " Range: " + std::to_string(r));
    // The entry just added is the last one, and it is ticked as it is added.
    sel.set_item_checked(static_cast<int>(sel.items().size()) - 1, true);
    app.console.write_line("Channel: " + std::to_string(i) + " Diff range: " + std::to_string(r));
  }
  if (refused) app.dialogs.message(kDifferentialLimitMessage);
}

// Rebuilds every differential row from the current selection. On an allocation failure for the row
// array, it stops with differential_channels_used_val at 0 before touching any list.
void differential_channels_process_actual(App& app) {
  app.trace("differential_channels_process_actual");
  DifferentialState& d = app.differentials;
  BehaviourState& b = app.behaviour;
  const std::int64_t n = events(app);
  const int count = d.differential_selected_list_items_count;
  // Names before the source list is refilled.
  std::vector<std::string> names;
  // source_name reads the list text, and refill_source_list below drops the "Diff of" entries. The
  // names of selections at those positions must therefore be read before the refill.
  for (int i = 0; i < count; ++i) names.push_back(source_name(app, d.differential_selected_list_items[static_cast<std::size_t>(i)]));

  // Rows sized by the split.
  // Every row is rewritten whole below, so a store of the right size is kept as it is.
  try {
    // For example, 1000 events and 3 selections need 3000 cells. With no selections or no events,
    // the array becomes empty.
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(count);
    if (d.differential_channels_array.size() != cells) {
      // The old block is released before the new one is requested, so peak memory holds one array
      // rather than two.
      d.differential_channels_array.clear();
      d.differential_channels_array.shrink_to_fit();
      d.differential_channels_array.resize(cells, 0.0);
    }
  } catch (const std::bad_alloc&) {
    d.differential_channels_array.clear();
    app.console.write_line("Memory allocation error: differential_channels_array");
    app.dialogs.message(std::string(kConstructorAllocationMessage) + "differential_channels_array");
    d.differential_channels_used_val = 0;
    return;
  }
  // One code, one divisor and one coefficient are kept per selection, indexed like the rows.
  // differential_actual_diff_values records the ranges these rows are built with.
  d.differential_channels_array_channels.assign(static_cast<std::size_t>(count), 0);
  d.differential_channels_array_divisor.assign(static_cast<std::size_t>(count), 1.0);
  d.row_coeffs.assign(static_cast<std::size_t>(count), 1.0);
  d.differential_actual_diff_values = d.differential_selected_list_diff_values;

  // Step 1-2: the lists.
  b.expression_build_diffchan_combo.clear_items();
  d.differential_channels_channels_view_cbl.clear_items();
  d.differential_channels_colour_select_combo.clear_items();
  d.diffs_turning_points_combo.clear_items();
  // After the refill the list holds base sources only. Each base-source selection then appends one
  // "Diff of" entry in selection order, so the j-th appended entry stands for the j-th base-source
  // selection.
  refill_source_list(app);
  std::vector<std::string> views;
  for (int i = 0; i < count; ++i) {
    const int pos = d.differential_selected_list_items[static_cast<std::size_t>(i)];
    const std::string v = view_name(names[static_cast<std::size_t>(i)], d.differential_selected_list_diff_values[static_cast<std::size_t>(i)]);
    views.push_back(v);
    b.expression_build_diffchan_combo.add_item(v);
    d.differential_channels_channels_view_cbl.add_item(v);
    // Every new view entry starts ticked; refresh_differentials_keeping_ticks puts earlier ticks
    // back afterwards.
    d.differential_channels_channels_view_cbl.set_item_checked(i, true);
    d.differential_channels_colour_select_combo.add_item(v);
    d.diffs_turning_points_combo.add_item(v);
    if (pos < kBaseSources) {
      d.differential_channels_channels_enable_cbl.add_item("Diff of " + v);
      ++app.analysis.differential_channels_how_many_val;
    }
  }
  d.diffs_turning_points_neg_cb.set_checked(false);
  d.diffs_turning_points_pos_cb.set_checked(false);
  d.diffs_turning_points_mark_events_cb.set_checked(false);
  // With no rows the combos stay empty with nothing selected, and the expression button stays
  // disabled until there is a row.
  if (count > 0) {
    b.expression_build_diffchan_combo.set_selected_index(0);
    d.differential_channels_colour_select_combo.set_selected_index(0);
    d.diffs_turning_points_combo.set_selected_index(0);
  }
  b.expression_build_diffchan_button.set_enabled(count > 0);

  // Step 3: row set-up. A "Diff of" entry names the k-th differential made from a base source.
  std::vector<int> base_rows;  // row index of each "Diff of" entry, in list order
  // For example, selections at positions 3, 61 and 10 give base_rows = {0, 2}. A "Diff of"
  // selection with k = 0 then reads row 0, and one with k = 1 reads row 2.
  for (int i = 0; i < count; ++i)
    if (d.differential_selected_list_items[static_cast<std::size_t>(i)] < kBaseSources) base_rows.push_back(i);
  for (int i = 0; i < count; ++i) {
    const int pos = d.differential_selected_list_items[static_cast<std::size_t>(i)];
    auto& code = d.differential_channels_array_channels[static_cast<std::size_t>(i)];
    auto& div = d.differential_channels_array_divisor[static_cast<std::size_t>(i)];
    if (pos < kBaseSources) {
      const SourceRow& s = differential_sources()[static_cast<std::size_t>(pos)];
      code = s.code;
      div = s.divisor;
      // The coefficient comes from the per-source table by list position, not from the row's
      // display entry.
      d.row_coeffs[static_cast<std::size_t>(i)] = d.differential_channels_coeffs[static_cast<std::size_t>(pos)];
    } else {
      const int k = pos - kBaseSources;
      // A "Diff of" row is coded as kDifferentialRowCode plus the index of the row it reads, with
      // divisor 1 because that row already holds divided values. A k past base_rows keeps k
      // itself, and compute_row reads that row only if it came from a base source.
      code = kDifferentialRowCode + (k < static_cast<int>(base_rows.size()) ? base_rows[static_cast<std::size_t>(k)] : k);
      div = 1;
    }
    app.console.write_line("Ch: " + std::to_string(code) + " Div: " + platform::format_shortest(div) +
                           " Coeffs: " + platform::format_shortest(d.row_coeffs[static_cast<std::size_t>(i)]) +
                           " Range: " + std::to_string(d.differential_selected_list_diff_values[static_cast<std::size_t>(i)]));
  }
  if (count > 0) d.differential_channels_coeffs_tb.set_text(platform::format_shortest(d.row_coeffs[0]));

  // Step 4: the boxes.
  int stepping = platform::parse_int_or(d.differential_channels_stepping_tb.text(), 5);
  // Values below 2 are replaced by 5 and written back to the box; for example, "1" or text that
  // does not parse becomes "5".
  if (stepping < 2) stepping = 5;
  d.differential_channels_stepping_tb.set_text(std::to_string(stepping));
  int m = platform::parse_int_or(d.differential_channels_moveon_tb.text(), 1);
  if (m < 1) m = 1;  // a step of 0 never advanced
  d.differential_channels_moveon_tb.set_text(std::to_string(m));

  // Steps 5-6: the rows: those of base sources first, then each "Diff of" row from its base row,
  // complete by then.
  auto compute_row = [&](int i, std::vector<double>& x, std::vector<double>& work) {
    const int code = d.differential_channels_array_channels[static_cast<std::size_t>(i)];
    const double div = d.differential_channels_array_divisor[static_cast<std::size_t>(i)];
    if (code >= kDifferentialRowCode) {
      const int ref = code - kDifferentialRowCode;
      // A "Diff of" row reads only a row that is in range and came from a base source. Those rows
      // are computed first, so the row read is complete; anything else yields a row of zeros.
      const bool ready = ref >= 0 && ref < count &&
                         d.differential_selected_list_items[static_cast<std::size_t>(ref)] < kBaseSources;
      // Passing count as rows_ready lets source_values read any row. Base rows pass 0, since their
      // codes never name a row.
      if (ready) source_values(app, code, div, x, count);
      else std::fill(x.begin(), x.end(), 0.0);
    } else {
      source_values(app, code, div, x, 0);
    }
    const DifferentialDisplay& disp = d.display[static_cast<std::size_t>(i)];
    DifferentialSettings s;
    s.range = std::max(1, d.differential_selected_list_diff_values[static_cast<std::size_t>(i)]);
    s.move_on = m;
    s.wrap_degrees = code == CH_HEADING || code == CH_HEADING_SMOOTH;
    s.absolute = disp.absolute;
    // Row i is the n entries starting at i * n, the same layout differential_row_of reads.
    std::span<double> row(d.differential_channels_array.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(n),
                          static_cast<std::size_t>(n));
    differential_row(x, s, row);
    smooth_differential_row(row, disp.smoothing, work);
  };
  if (n > 0 && count > 0) {
    // The source and smoothing buffers are kept between runs: fresh memory costs a page fault
    // per page on first touch, more than the differencing itself. Every load clears the
    // selections and runs this with no rows, so they are made at the first run with rows
    // rather than filled with zeros for nothing by a process's first load.
    std::vector<double>& x = d.differential_source_temp;
    std::vector<double>& work = d.differential_channels_array_smoothing_temp;
    try {
      platform::resize_in_huge_pages(x, static_cast<std::size_t>(n));
      platform::resize_in_huge_pages(work, static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
      app.console.write_line("Memory allocation error: differential_channels_array_smoothing_temp");
      app.dialogs.message(std::string(kConstructorAllocationMessage) + "differential_channels_array_smoothing_temp");
      d.differential_channels_used_val = 0;
      return;
    }
    // Base rows are computed first, in selection order, then every "Diff of" row. The second pass
    // reads base rows the first pass has finished. x and work are reused for every row.
    for (int i : base_rows) compute_row(i, x, work);
    for (int i = 0; i < count; ++i)
      if (d.differential_selected_list_items[static_cast<std::size_t>(i)] >= kBaseSources) compute_row(i, x, work);
  }
  for (int i = 0; i < count; ++i)
    app.console.write_line(std::to_string(d.differential_channels_array_channels[static_cast<std::size_t>(i)]) + " : " +
                           platform::format_shortest(d.differential_channels_array_divisor[static_cast<std::size_t>(i)]));
  // This is the number of rows now held. It is set even when n is 0; in that case
  // differential_row_of returns empty rows.
  d.differential_channels_used_val = count;

  // Step 7: the PPAM list gains the differentials; the 3-D lists, the instances' axis labels and
  // the label counts follow (the 3-D builders keep those).
  auto& ppam = app.derived.ppam_combo;
  // The PPAM selection is kept by index while it is still in range, and otherwise falls back to
  // the first entry. For example, 3 PPAM sources and 2 rows give 5 entries, with the last two
  // named "Diff " plus the view name.
  const int keep = ppam.selected_index();
  std::vector<std::string> items;
  for (const auto& s : ppam_sources()) items.emplace_back(s.name);
  for (const auto& v : views) items.push_back("Diff " + v);
  ppam.set_items(items);
  ppam.set_selected_index(keep >= 0 && keep < static_cast<int>(items.size()) ? keep : 0);
  // rebuild_3d_item_lists may be unset, in which case call skips it.
  call(app.analysis.hooks.rebuild_3d_item_lists);
  // Step 8: the instances rebuilt without rose plots; none in the day and time-of-day mode.
  if (!app.io.quillan) call(app.analysis.hooks.rebuild_tracking_instances_no_rose);
  app.mainloop.request_redraw();
}

// Reprocesses the rows while keeping which view entries are ticked, since processing rebuilds the
// view list with every entry ticked. With no view entries nothing happens. Processing runs only
// when analysis.calc_differentials is set. The ticks are saved to
// differential_process_selected_store either way and are put back for the positions both lists
// share.
void refresh_differentials_keeping_ticks(App& app) {
  DifferentialState& d = app.differentials;
  auto& view = d.differential_channels_channels_view_cbl;
  if (view.items().empty()) return;
  std::vector<bool> ticks;
  for (int i = 0; i < static_cast<int>(view.items().size()); ++i) ticks.push_back(view.item_checked(i));
  d.differential_process_selected_store = ticks;
  if (app.analysis.calc_differentials) differential_channels_process_actual(app);
  for (int i = 0; i < static_cast<int>(ticks.size()) && i < static_cast<int>(view.items().size()); ++i)
    view.set_item_checked(i, ticks[static_cast<std::size_t>(i)]);
}

// Rebuilds the selection from position and range pairs while keeping each row's display settings,
// the coefficients and the range box's text. Each source is ticked and added on its own, so it
// takes its own range from the box. Positions beyond the list, which holds base sources only after
// the clear, are skipped.
void differentials_reload_keeping_display(App& app, const std::vector<DifferentialSource>& sources) {
  DifferentialState& d = app.differentials;
  const std::vector<DifferentialDisplay> saved = d.display;
  const std::vector<double> coeffs = d.differential_channels_coeffs;
  const std::string stepping = d.differential_channels_stepping_tb.text();
  differentials_clear_all_selected_channels(app);
  auto& list = d.differential_channels_channels_enable_cbl;
  for (const DifferentialSource& s : sources) {
    if (s.position < 0 || s.position >= static_cast<int>(list.items().size())) continue;
    d.differential_channels_stepping_tb.set_text(std::to_string(s.range));
    list.set_item_checked(s.position, true);
    differential_channels_channels_add_to_selected_button_actual_fn(app);
  }
  d.differential_channels_stepping_tb.set_text(stepping);
  // These are put back before processing, which reads the display entries and coefficients for
  // each row. They are set again after processing, so the saved values are what remain when this
  // returns.
  d.display = saved;
  d.differential_channels_coeffs = coeffs;
  differential_channels_process_actual(app);
  d.display = saved;
  d.differential_channels_coeffs = coeffs;
}

// --- Turning points.

void differentials_turning_points_find(App& app) {
  // Marks turning points of the row whose index is chosen in the turning-point combo, which lists
  // the rows in order. With no such row the earlier marks stay as they were. The search runs
  // between events a and b, each being the left extreme plus one overlay slider's value.
  app.trace("differentials_turning_points_find");
  DifferentialState& d = app.differentials;
  const std::int64_t n = events(app);
  const int r = d.diffs_turning_points_combo.selected_index();
  const auto row = differential_row_of(app, r);
  if (r < 0 || row.empty()) return;
  // Every event's mark is reset to 0, with the array sized to the split, before the search writes
  // new marks.
  d.turning_point_array.assign(static_cast<std::size_t>(n), 0);
  const std::int64_t l = app.mainloop.Left_extreme_value;
  const std::int64_t a = l + app.overlay.values_slider_value, b = l + app.overlay.values2_slider_value;
  TurningPointSettings s;
  s.deviation_percent = d.turning_points_deviation_slider.value();
  s.width = std::max(1, d.turning_points_width_slider.value());
  s.broaden = d.turning_points_broaden_slider.value();
  s.positive = d.diffs_turning_points_neg_cb.checked();  // "Identify +ve turning points"
  s.negative = d.diffs_turning_points_pos_cb.checked();  // "Identify -ve turning points"
  s.bins = d.turning_points_hist_bins_slider.value();
  s.frequency = platform::parse_double(app.io.freq_det_val.text()).value_or(1.0);
  d.diff_deviation_percent.set_text(std::to_string(d.turning_points_deviation_slider.value()));
  // find_turning_points writes marks into turning_point_array. It also returns the threshold, the
  // gap range, the histogram with its peak and maximum, and the mean and standard deviation, all
  // stored below.
  const TurningPointResult res = find_turning_points(row, a, b, s, d.turning_point_array);
  d.diff_deviation_max_value.set_text(platform::format_shortest(res.max_abs));
  d.diffs_turning_point_threshold = res.threshold;
  d.diffs_turning_points_min_gap = res.min_gap;
  d.diffs_turning_points_max_gap = res.max_gap;
  d.diffs_turning_points_max = res.hist_max;
  d.diffs_turning_points_peak_at = res.peak_at;
  d.diffs_turning_points_mean = res.mean;
  d.diffs_turning_points_stddev = res.stddev;
  d.turning_point_hist_array = res.hist;
  // The summary is logged only when min_gap and max_gap differ. "Sum obs" is the total of the
  // histogram's counts.
  if (res.min_gap != res.max_gap) {
    app.console.write_line("Mode at cell " + std::to_string(res.peak_at));
    app.console.write_line("Calculate mean. Min = " + std::to_string(res.min_gap) + " Max = " + std::to_string(res.max_gap));
    std::int64_t total = 0;
    for (auto c : res.hist) total += c;
    app.console.write_line("Sum obs " + std::to_string(total));
    app.console.write_line("Mean " + platform::format_shortest(res.mean));
  }
  app.mainloop.request_redraw();
}

// --- Handlers.

namespace {
// The row being edited is the colour-select combo's index. This returns -1 when nothing is
// selected or the index reaches kDifferentialSelectionsMax, and every caller skips or returns on
// -1.
int edited(const App& app) {
  const int k = app.differentials.differential_channels_colour_select_combo.selected_index();
  return k >= 0 && k < kDifferentialSelectionsMax ? k : -1;
}
}  // namespace

// Sets only the edited row's coeff_viewed, and text that does not parse gives 1. Rows are not
// recomputed, and the per-source coefficients that processing uses are left untouched.
void differential_channels_coeffs_button_Click(App& app) {
  app.trace("differential_channels_coeffs_button_Click");
  DifferentialState& d = app.differentials;
  const double c = platform::parse_double(d.differential_channels_coeffs_tb.text()).value_or(1.0);
  d.differential_channels_coeffs_tb.set_text(platform::format_shortest(c));
  if (const int k = edited(app); k >= 0) d.display[static_cast<std::size_t>(k)].coeff_viewed = c;
  app.mainloop.request_redraw();
}

void differential_channels_smoothing_set_button_Click(App& app) {
  app.trace("differential_channels_smoothing_set_button_Click");
  DifferentialState& d = app.differentials;
  // For example, "500" becomes 300 and "0" becomes 1. The display entry's smoothing is read by
  // compute_row when the rows are next processed.
  const int w = std::clamp(platform::parse_int_or(d.differential_channels_smoothing_tb.text(), 1), 1, 300);
  d.differential_channels_smoothing_tb.set_text(std::to_string(w));
  if (const int k = edited(app); k >= 0) d.display[static_cast<std::size_t>(k)].smoothing = w;
  d.differential_channels_smoothing_slider.set_value(w);
}

// Changes the range of the edited selection and reprocesses all rows. Only an existing selection
// can change; an index past the selection count returns after the box is cleaned.
void differentials_live_range_set_button_Click(App& app) {
  app.trace("differentials_live_range_set_button_Click");
  DifferentialState& d = app.differentials;
  int r = platform::parse_int_or(d.differentials_live_range_tb.text(), 5);
  if (r < 1) r = 1;  // a range below 1 spans no events
  d.differentials_live_range_tb.set_text(std::to_string(r));
  const int k = edited(app);
  if (k < 0 || k >= d.differential_selected_list_items_count) return;
  d.differential_selected_list_diff_values[static_cast<std::size_t>(k)] = r;
  auto& sel = d.differential_channels_channels_selected_cbl;
  // The selected list is rebuilt from the stored positions and ranges so that the new range shows,
  // with every entry ticked as when it was added.
  std::vector<std::string> entries;
  for (int i = 0; i < d.differential_selected_list_items_count; ++i)
    entries.push_back(source_name(app, d.differential_selected_list_items[static_cast<std::size_t>(i)]) + " Range: " +
                      std::to_string(d.differential_selected_list_diff_values[static_cast<std::size_t>(i)]));
  sel.set_items(entries);
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) sel.set_item_checked(i, true);
  differential_channels_process_actual(app);
  // Processing resets the colour-select combo to its first entry, so the edited row is selected
  // again here.
  d.differential_channels_colour_select_combo.set_selected_index(k);
}

void turning_points_width_tb_set_button_Click(App& app) {
  app.trace("turning_points_width_tb_set_button_Click");
  DifferentialState& d = app.differentials;
  // For example, "0" becomes 1 and "5000" becomes 999. The cached value is written before the
  // slider moves, and then the finder runs with the new width.
  const int w = std::clamp(platform::parse_int_or(d.turning_points_width_tb.text(), 1), 1, 999);
  d.turning_points_width_tb.set_text(std::to_string(w));
  d.turning_points_width_slider_val = w;
  d.turning_points_width_slider.set_value(w);
  differentials_turning_points_find(app);
}

void turning_points_broaden_tb_set_button_Click(App& app) {
  app.trace("turning_points_broaden_tb_set_button_Click");
  DifferentialState& d = app.differentials;
  int b = platform::parse_int_or(d.turning_points_broaden_tb.text(), 1);
  // Kept odd: 4 becomes 5, 100 becomes 101 and then 99 through the clamp, and 0 becomes 1. An odd
  // value within range stays as it is.
  if (b % 2 == 0) b += 1;
  b = std::clamp(b, 1, 99);
  d.turning_points_broaden_tb.set_text(std::to_string(b));
  d.turning_points_broaden_slider_val = b;
  d.turning_points_broaden_slider.set_value(b);
  differentials_turning_points_find(app);
}

void turning_points_hist_bins_set_button_Click(App& app) {
  app.trace("turning_points_hist_bins_set_button_Click");
  DifferentialState& d = app.differentials;
  // Text that does not parse gives 100. Values are held between 5 and 100; for example, 3 becomes
  // 5.
  const int bins = std::clamp(platform::parse_int_or(d.turning_points_hist_bins_tb.text(), 100), 5, 100);
  d.turning_points_hist_bins_tb.set_text(std::to_string(bins));
  d.turning_points_hist_bins_slider_val = bins;
  d.turning_points_hist_bins_slider.set_value(bins);
  differentials_turning_points_find(app);
}

// Copies the turning points into the marked-events channel. A negative mark writes the category
// and a positive mark writes category + 1, while a zero mark leaves the event as it was. For
// example, category 3 writes 3 and 4.
void turning_points_convert_to_marked_events_button_Click(App& app) {
  app.trace("turning_points_convert_to_marked_events_button_Click");
  auto& box = app.bookmarks.expression_build_marked_events_category_value_tb;
  const int v = std::clamp(platform::parse_int_or(box.text(), 1), 0, 8);
  box.set_text(std::to_string(v));
  const auto& marks = app.differentials.turning_point_array;
  // Only events present both in the split and in the mark array are written; the array may come
  // from an earlier, shorter split.
  const std::int64_t n = std::min<std::int64_t>(events(app), static_cast<std::int64_t>(marks.size()));
  if (n > 0) {
    auto me = app.store.channel(CH_MARKED_EVENTS);
    for (std::int64_t t = 0; t < n; ++t) {
      if (marks[static_cast<std::size_t>(t)] < 0) me[t] = v;
      else if (marks[static_cast<std::size_t>(t)] > 0) me[t] = v + 1;
    }
  }
  app.mainloop.request_redraw();
  // The 3-D copy of the marked-events channel is refreshed only when that hook is set.
  if (app.analysis.hooks.refresh_3d_copy) app.analysis.hooks.refresh_3d_copy("marked_events");
}

// --- Wiring.

void connect_differential_handlers(App& app) {
  DifferentialState& d = app.differentials;
  App* p = &app;
  refill_source_list(app);
  // The source list starts with base sources, and the expression button stays disabled until
  // processing gives rows.
  app.behaviour.expression_build_diffchan_button.set_enabled(false);
  d.differential_channels_channels_add_to_selected_button.clicked.connect(
      [p] { differential_channels_channels_add_to_selected_button_actual_fn(*p); });
  d.differentials_clear_selected_button.clicked.connect([p] { differentials_clear_all_selected_channels(*p); });
  d.differential_channels_process_button.clicked.connect([p] { differential_channels_process_actual(*p); });
  // Opens the colour dialog at the edited row's colour, and a cancelled dialog changes nothing.
  // The chosen colour is stored in the display entry and shown behind the colour rect and the
  // offset, amplitude and smoothing sliders.
  d.differential_channels_colour_select_button.clicked.connect([p] {
    p->trace("differential_channels_colour_select_button_Click");
    const int k = edited(*p);
    if (k < 0) return;
    auto& c = p->differentials.display[static_cast<std::size_t>(k)].colour;
    const auto chosen = p->dialogs.choose_colour(platform::Colour{static_cast<std::uint8_t>(c[0]),
                                                                  static_cast<std::uint8_t>(c[1]),
                                                                  static_cast<std::uint8_t>(c[2])});
    if (!chosen) return;
    c = {chosen->r, chosen->g, chosen->b};
    for (platform::Control* ctl : std::initializer_list<platform::Control*>{
             &p->differentials.differential_channels_colour_select_rect, &p->differentials.differential_channels_offset_slider,
             &p->differentials.differential_channels_amplitude_slider, &p->differentials.differential_channels_smoothing_slider})
      ctl->set_back_colour(*chosen);
    p->mainloop.request_redraw();
  });
  d.differential_channels_coeffs_button.clicked.connect([p] { differential_channels_coeffs_button_Click(*p); });
  d.differential_channels_smoothing_set_button.clicked.connect([p] { differential_channels_smoothing_set_button_Click(*p); });
  d.differentials_live_range_set_button.clicked.connect([p] { differentials_live_range_set_button_Click(*p); });
  d.turning_points_button.clicked.connect([p] { p->differentials.diffs_turning_points_panel.set_visible(true); });
  d.diffs_turning_points_close_button.clicked.connect([p] { p->differentials.diffs_turning_points_panel.set_visible(false); });
  d.turning_points_width_tb_set_button.clicked.connect([p] { turning_points_width_tb_set_button_Click(*p); });
  d.turning_points_broaden_tb_set_button.clicked.connect([p] { turning_points_broaden_tb_set_button_Click(*p); });
  d.turning_points_hist_bins_set_button.clicked.connect([p] { turning_points_hist_bins_set_button_Click(*p); });
  d.turning_points_convert_to_marked_events_button.clicked.connect(
      [p] { turning_points_convert_to_marked_events_button_Click(*p); });

  // Other code reaches the reprocessing, with its saved ticks, through this hook.
  app.analysis.hooks.refresh_differentials = [p] { refresh_differentials_keeping_ticks(*p); };

  ControlCacheTable& table = app.mainloop.control_caches;
  // The differential being edited: its settings come onto the controls (cached first, so the
  // rows below do not take them for edits).
  table.add_selected(d.differential_channels_colour_select_combo, d.differential_channels_colour_select_combo_val, [p] {
    DifferentialState& s = p->differentials;
    const int k = edited(*p);
    if (k < 0) return;
    const DifferentialDisplay& v = s.display[static_cast<std::size_t>(k)];
    const platform::Colour c{static_cast<std::uint8_t>(v.colour[0]), static_cast<std::uint8_t>(v.colour[1]),
                             static_cast<std::uint8_t>(v.colour[2])};
    for (platform::Control* ctl : std::initializer_list<platform::Control*>{
             &s.differential_channels_colour_select_rect, &s.differential_channels_offset_slider,
             &s.differential_channels_amplitude_slider, &s.differential_channels_smoothing_slider})
      ctl->set_back_colour(c);
    s.differential_channels_offset_slider_val = v.offset;
    s.differential_channels_offset_slider.set_value(v.offset);
    s.differential_channels_absolute_cb_val = v.absolute;
    s.differential_channels_absolute_cb.set_checked(v.absolute);
    s.differential_channels_amplitude_slider_val = v.amplitude;
    s.differential_channels_amplitude_slider.set_value(v.amplitude);
    s.differential_channels_smoothing_slider_val = v.smoothing;
    s.differential_channels_smoothing_slider.set_value(v.smoothing);
    s.differential_channels_smoothing_tb.set_text(std::to_string(v.smoothing));
    s.differential_channels_coeffs_tb.set_text(platform::format_shortest(v.coeff_viewed));
    // The range box is filled only for an index below the selection count, since display entries
    // are read for any index that edited() allows.
    if (k < s.differential_selected_list_items_count)
      s.differentials_live_range_tb.set_text(std::to_string(s.differential_selected_list_diff_values[static_cast<std::size_t>(k)]));
  });
  // Offset and amplitude change only how a row is drawn, because compute_row does not read them,
  // so a redraw is enough.
  table.add_value(d.differential_channels_offset_slider, d.differential_channels_offset_slider_val, [p] {
    if (const int k = edited(*p); k >= 0)
      p->differentials.display[static_cast<std::size_t>(k)].offset = p->differentials.differential_channels_offset_slider_val;
    p->mainloop.request_redraw();
  });
  table.add_value(d.differential_channels_amplitude_slider, d.differential_channels_amplitude_slider_val, [p] {
    if (const int k = edited(*p); k >= 0)
      p->differentials.display[static_cast<std::size_t>(k)].amplitude = p->differentials.differential_channels_amplitude_slider_val;
    p->mainloop.request_redraw();
  });
  // The absolute flag and the smoothing shape the rows themselves, so a change reprocesses them
  // all. The coeff_viewed values are saved around the refresh and put back afterwards. The edited
  // row is then selected again, and its cached value is set to match so the selection row above
  // sees no change.
  const auto reprocess = [p] {
    DifferentialState& s = p->differentials;
    const int k = edited(*p);
    if (k < 0) return;
    DifferentialDisplay& v = s.display[static_cast<std::size_t>(k)];
    v.absolute = s.differential_channels_absolute_cb_val;
    v.smoothing = s.differential_channels_smoothing_slider_val;
    s.differential_channels_smoothing_tb.set_text(std::to_string(v.smoothing));
    std::vector<double> coeffs;
    for (const auto& x : s.display) coeffs.push_back(x.coeff_viewed);
    refresh_differentials_keeping_ticks(*p);
    for (std::size_t i = 0; i < coeffs.size(); ++i) s.display[i].coeff_viewed = coeffs[i];
    s.differential_channels_colour_select_combo.set_selected_index(k);
    s.differential_channels_colour_select_combo_val = k;
  };
  table.add_checked(d.differential_channels_absolute_cb, d.differential_channels_absolute_cb_val, reprocess);
  table.add_value(d.differential_channels_smoothing_slider, d.differential_channels_smoothing_slider_val, reprocess);
  // The turning-point controls: every change caches them all, and the finder runs when
  // "Dynamic clear/Mark Events" is ticked.
  const auto turning = [p] {
    DifferentialState& s = p->differentials;
    // The bins box mirrors the slider's value.
    s.turning_points_hist_bins_tb.set_text(std::to_string(s.turning_points_hist_bins_slider.value()));
    int b = s.turning_points_broaden_slider.value();
    // Broadening is kept odd: 98 becomes 99, and 100 becomes 99 through the cap.
    if (b % 2 == 0) b = std::min(99, b + 1);
    s.turning_points_broaden_slider_val = b;
    s.turning_points_broaden_slider.set_value(b);
    int w = s.turning_points_width_slider.value();
    if (w < 1) w = 1;
    s.turning_points_width_slider_val = w;
    s.turning_points_width_slider.set_value(w);
    s.turning_points_broaden_tb.set_text(std::to_string(b));
    s.turning_points_width_tb.set_text(std::to_string(w));
    if (s.diffs_turning_points_mark_events_cb.checked()) differentials_turning_points_find(*p);
  };
  table.add_checked(d.diffs_turning_points_neg_cb, d.diffs_turning_points_neg_cb_val, turning);
  table.add_checked(d.diffs_turning_points_pos_cb, d.diffs_turning_points_pos_cb_val, turning);
  table.add_checked(d.diffs_turning_points_mark_events_cb, d.diffs_turning_points_mark_events_cb_val, turning);
  table.add_checked(d.turning_points_hist_bins_cb, d.turning_points_hist_bins_cb_val, turning);
  table.add_value(d.turning_points_deviation_slider, d.turning_points_deviation_slider_val, turning);
  table.add_value(d.turning_points_width_slider, d.turning_points_width_slider_val, turning);
  table.add_value(d.turning_points_broaden_slider, d.turning_points_broaden_slider_val, turning);
  table.add_value(d.turning_points_hist_bins_slider, d.turning_points_hist_bins_slider_val, turning);
  table.add_selected(d.diffs_turning_points_combo, d.diffs_turning_points_combo_val, turning);

  // After each load: the selections are cleared, and the finder runs from the trace set-up.
  MainLoopState& ml = app.mainloop;
  // Each step is filled only when it exists and has no run yet, so a step filled elsewhere is
  // kept. Clearing first makes processing run with no rows, which leaves an empty array and empty
  // lists after each load.
  if (LoopStep* s = find_step(ml.post_load_pipeline, "differential_channels"); s && !s->run)
    s->run = [](App& x) {
      differentials_clear_all_selected_channels(x);
      differential_channels_process_actual(x);
    };
  if (LoopStep* s = find_step(ml.post_load_pipeline, "turning_points"); s && !s->run)
    s->run = [](App& x) { differentials_turning_points_find(x); };
}

}  // namespace trevant
