/*
 * Writes a CascadeState as comma-separated text and reads it back. Writer puts a comma after each
 * value, and Reader takes the same layout line by line, throwing a Fault with the line number at
 * the first mismatch, which parse_cascade_structure catches into its error text. The text holds a
 * header "1", the root count and first-layer flags, five size-prefixed lists per root, the node
 * addresses, and then one block per record whose lines read_node reads in the order
 * cascade_structure_text writes them. Reading bounds each value, rejects repeated addresses and
 * checks that every node hangs from a root or another node. The drawing aids are not in the text
 * and are carried over from the state passed in.
 */
#include "vis3d/builders/cascade_file.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <span>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform/text.h"


namespace trevant {
namespace {

// A root's lists: its root sphere and at most one sphere per node.
constexpr std::size_t kMostListValues = kCherryNodes + 1;
// The settings line, by index: 0-2 channels, 3 parent address low, 4 y axis, 5-6 bins, 7-8
// histogram channels, 9 limits locked, 10 selection mode, 11 islands present, 12 water level,
// 13-14 island and hull flags, 15-17 repeats of limits mode, node used and k-means enabled, 18 the
// 64-bit parent address, 19 the selection mode again.
constexpr int kNodeSettings = 20;
constexpr std::int64_t kMostAddress = (std::int64_t{1} << (kCascadeTopBit + 1)) - 1;  // bits 0 ... 30  // the line of channels, histogram settings and repeats

// ---- writing ----

class Writer {
 public:
  // Appends to a string it does not own, so the string must outlive the Writer. Integers are
  // written as 64-bit decimals and bools as 1 or 0. Floats use general format with 6 significant
  // digits, so a float read back can differ from the one written in later digits.
  explicit Writer(std::string& out) : out_(out) {}
  template <typename T>
  void value(T v) {
    char buf[32];
    char* end = buf;
    if constexpr (std::is_same_v<T, bool>)
      *end++ = v ? '1' : '0';
    else if constexpr (std::is_floating_point_v<T>)
      end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6).ptr;
    else
      end = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(v)).ptr;
    out_.append(buf, end);
  }
  template <typename T>
  void listed(T v) {  // a list value: followed by a comma
    value(v);
    out_ += ',';
  }
  // Every value, the last included, is followed by a comma, so a written line ends with one;
  // Reader accepts that.
  template <typename Range>
  void line(const Range& values) {
    for (const auto& v : values) listed(v);
    end();
  }
  // No comma is written here; used for the count lines that Reader::single reads back.
  template <typename T>
  void single(T v) {
    value(v);
    end();
  }
  void end() { out_ += '\n'; }

 private:
  std::string& out_;
};

// A root past the outer list's end gives an empty span, so a per-root list shorter than the root
// count is written as size 0 and an empty line.
template <typename T>
std::span<const T> row(const std::vector<std::vector<T>>& l, std::size_t r) {
  return r < l.size() ? std::span<const T>(l[r]) : std::span<const T>();
}

// ---- reading ----

struct Fault {
  // Already prefixed with the line number.
  std::string text;
};

class Reader {
 public:
  // Only views the text, so the text must outlive the Reader.
  explicit Reader(std::string_view text) : text_(text) {}

  // The next line's values, exactly as many as `out` holds.
  template <typename T, std::size_t Extent>
  void values(std::span<T, Extent> out) {
    // Single commas separate values, and one trailing comma is accepted: "1,2," and "1,2" both
    // give two values, while "1,,2" fails at the empty value. An empty line gives zero values,
    // which is what an empty list expects.
    next();
    const char* p = line_.data();
    const char* const end = p + line_.size();
    std::size_t n = 0;
    while (p < end) {
      if (n >= out.size()) fail("more than " + std::to_string(out.size()) + " values");
      p = parse(p, end, out[n++]);
      if (p < end) ++p;  // the comma after the value
    }
    if (n != out.size())
      fail("expected " + std::to_string(out.size()) + " values, found " + std::to_string(n));
  }
  template <typename T>
  T single() {
    T v{};
    values(std::span<T>(&v, 1));
    return v;
  }
  template <typename T>
  std::vector<T> list(std::size_t count) {
    std::vector<T> v(count);
    values(std::span<T>(v));
    return v;
  }
  void skip() { next(); }
  // Only empty lines may follow a whole file.
  void finish() {
    // After the last record only empty lines may follow; a final newline leaves nothing to read.
    while (pos_ < text_.size()) {
      next();
      if (!line_.empty()) fail("more lines than the cascade holds");
    }
  }
  [[noreturn]] void fail(const std::string& what) const { fail_at(number_, what); }
  [[noreturn]] static void fail_at(int line, const std::string& what) {
    throw Fault{"line " + std::to_string(line) + ": " + what};
  }
  int number() const { return number_; }

 private:
  // number_ is raised before the end check, so a missing line is reported under the number it
  // should have had. A carriage return before the newline is dropped, so CRLF text reads the same.
  // After the last line pos_ moves past the end, which the next call reports.
  void next() {
    ++number_;
    if (pos_ >= text_.size()) fail("the file ends here");
    const std::size_t eol = text_.find('\n', pos_);
    const std::size_t end = eol == std::string_view::npos ? text_.size() : eol;
    line_ = text_.substr(pos_, end - pos_);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    pos_ = end + 1;
  }
  // One value from p, which must end at a comma or the line's end; returns where it ended.
  template <typename T>
  const char* parse(const char* p, const char* end, T& out) const {
    // bool and uint8 are read through an int so that values outside 0 ... 1 or 0 ... 255 get their
    // own message.
    std::from_chars_result r{};
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::uint8_t>) {
      int wide = 0;
      r = std::from_chars(p, end, wide);
      const int most = std::is_same_v<T, bool> ? 1 : 255;
      if (r.ec == std::errc() && (wide < 0 || wide > most)) bad(p, end, "is out of range");
      out = static_cast<T>(wide);
    } else if constexpr (std::is_floating_point_v<T>) {
      r = std::from_chars(p, end, out, std::chars_format::general);
    } else {
      r = std::from_chars(p, end, out);
    }
    // A value fails when from_chars fails (overflow of T included), reads nothing, or stops at
    // anything but a comma, so "12x", or "1.5" where an integer is expected, is rejected.
    if (r.ec != std::errc() || r.ptr == p || (r.ptr < end && *r.ptr != ',')) bad(p, end, "is not a number");
    return r.ptr;
  }
  [[noreturn]] void bad(const char* p, const char* end, const char* what) const {
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    // Quotes the text only up to the next comma.
    fail("\"" + std::string(rest.substr(0, rest.find(','))) + "\" " + what);
  }

  std::string_view text_;
  std::string_view line_;
  std::size_t pos_ = 0;
  int number_ = 0;
};

// Messages carry the number of the last line read, so these checks run straight after reading the
// line they concern.
template <typename T>
void bounded(const Reader& in, T value, T most, const char* what) {
  if (value < 0 || value > most)
    in.fail(std::string(what) + " " + std::to_string(value) + " outside 0 ... " + std::to_string(most));
}

// Every value of a list line within lo ... hi.
template <typename T>
void each_within(const Reader& in, const std::vector<T>& values, T lo, T hi, const char* what) {
  for (const T v : values)
    if (v < lo || v > hi)
      in.fail(std::string(what) + " " + std::to_string(v) + " outside " + std::to_string(lo) + " ... " + std::to_string(hi));
}

// No address twice in a list line: a repeated node would hide the second record.
template <typename T>
void no_repeats(const Reader& in, const std::vector<T>& values) {
  // A sorted copy leaves the caller's order alone, and adjacent_find then finds any repeat.
  std::vector<T> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const auto twice = std::adjacent_find(sorted.begin(), sorted.end());
  if (twice != sorted.end()) in.fail("address " + std::to_string(*twice) + " appears more than once");
}

template <typename T>
void same(const Reader& in, T a, T b, const char* what) {
  if (a != b) in.fail(std::string(what) + " differs from its first value");
}

// A parent a node can hang from: a root's own sphere (root r's address is bit r - 1) or another
// node of the file.
bool parent_exists(std::int64_t parent, std::size_t roots, const std::vector<std::int32_t>& nodes) {
  // Example with 2 roots: 1 and 2 are root spheres, while 4 has one bit but no root, so it must be
  // a node; 0 is never a root.
  if (parent > 0 && (parent & (parent - 1)) == 0 && highest_bit(parent) < static_cast<int>(roots)) return true;
  return std::find(nodes.begin(), nodes.end(), parent) != nodes.end();
}

// The caller sets r.address before this runs, and `nodes` holds every node address in the file, so
// a parent may be a record that is read later. Lines in order: head of 7, limits, user limits,
// kmeans_k again, one line per node, the 20 settings, 8 histogram limits, 900 bin lines and 100
// flag lines.
void read_node(Reader& in, Behavioural_Cascade_Cherry& r, std::size_t roots, const std::vector<std::int32_t>& nodes) {
  std::array<std::int32_t, 7> head{};
  in.values(std::span(head));
  r.type = head[0], r.kmeans_k = head[1], r.kmeans_method = head[2], r.limits_mode = head[3];
  r.kmeans_node_used = head[4], r.kmeans_nodes_added = head[6];
  bounded(in, head[5], 1, "kmeans_enabled");
  r.kmeans_enabled = head[5] != 0;
  // kmeans_k sets how many node lines follow and indexes the node arrays, so it is bounded to the
  // 100 slots before the loop.
  bounded(in, r.kmeans_k, kCherryKmeansNodes, "kmeans_k");
  in.values(std::span(r.limits));
  in.values(std::span(r.user_limits));
  // The repeated count must match the head, so a disagreement stops here before any node line is
  // read.
  same(in, in.single<std::int32_t>(), r.kmeans_k, "kmeans_k");
  for (int n = 0; n < r.kmeans_k; ++n) {
    std::array<float, 3> xyz{};
    in.values(std::span(xyz));
    const auto i = static_cast<std::size_t>(n);
    r.node_x[i] = xyz[0], r.node_y[i] = xyz[1], r.node_z[i] = xyz[2];
  }
  std::array<std::int64_t, kNodeSettings> s{};
  in.values(std::span(s));
  // These values go into 32-bit fields or are compared with them, so each must fit 32 bits. Index
  // 18 is bounded as an address below, and index 19 is compared with 10.
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 15, 16})
    if (s[static_cast<std::size_t>(i)] < INT32_MIN || s[static_cast<std::size_t>(i)] > INT32_MAX)
      in.fail("value " + std::to_string(i + 1) + " does not fit 32 bits");
  // Flag values must be 0 or 1.
  for (int i : {4, 9, 13, 14, 17}) bounded(in, s[static_cast<std::size_t>(i)], std::int64_t{1}, "a flag");
  auto i32 = [&](int i) { return static_cast<std::int32_t>(s[static_cast<std::size_t>(i)]); };
  r.channel_1 = i32(0), r.channel_2 = i32(1), r.channel_3 = i32(2), r.parent_address_low = i32(3);
  r.y_axis_enabled = s[4] != 0;
  r.bins_x = i32(5), r.bins_y = i32(6), r.hist_channel_1 = i32(7), r.hist_channel_2 = i32(8);
  r.limits_locked = s[9] != 0;
  r.selection_mode = i32(10), r.islands_present = i32(11), r.water_level = i32(12);
  // The file holds only two of the three flags, so the convex hull flag reads as false.
  r.flags = {s[13] != 0, s[14] != 0, false};
  same(in, i32(15), r.limits_mode, "limits_mode");
  same(in, i32(16), r.kmeans_node_used, "kmeans_node_used");
  same(in, s[17] != 0, r.kmeans_enabled, "kmeans_enabled");
  r.parent_address = s[18];
  bounded(in, r.parent_address, kMostAddress, "a parent address");
  // A sub-node's address is its parent's with one higher bit set: anything else (a node its own
  // parent, two nodes each the other's parent, a parent in another root) would let running the
  // node move events of an unrelated class.
  const std::int64_t address = r.address;
  const int top = highest_bit(address);
  // Example: node 13 (1101b) has top bit 3 and must name parent 5, and node 5 must name 1.
  if (top < 1 || r.parent_address != address - (std::int64_t{1} << top))
    in.fail("node " + std::to_string(address) + " cannot have parent " + std::to_string(r.parent_address) +
            " (a node's parent is its address without its highest bit)");
  if (!parent_exists(r.parent_address, roots, nodes))
    in.fail("node " + std::to_string(address) + " hangs from " + std::to_string(r.parent_address) +
            ", which is neither a root nor a node of the file");
  // Index 19 must repeat the selection mode at index 10.
  same(in, s[19], s[10], "selection_mode");
  std::array<float, 8> hist{};
  in.values(std::span(hist));
  // The line holds 4 limits, then 4 user limits.
  std::copy_n(hist.begin(), 4, r.hist_limits.begin());
  std::copy_n(hist.begin() + 4, 4, r.hist_user_limits.begin());
  for (int line = 0; line < kCherryBinRows; ++line) {
    const auto bins = std::span(r.selected_bins).subspan(static_cast<std::size_t>(line * kCherryBinColumns), kCherryBinColumns);
    in.values(bins);
    if (!std::all_of(bins.begin(), bins.end(), [](std::uint8_t b) { return b <= 1; }))
      in.fail("a selected bin is neither 0 nor 1");
  }
  // Bin flags are only checked to fit a byte.
  for (int line = 0; line < kCherryFlagRows; ++line)
    in.values(std::span(r.bin_flags).subspan(static_cast<std::size_t>(line * kCherryFlagColumns), kCherryFlagColumns));
}

}  // namespace

// The reserve is a size estimate: the 90,000 selected bins alone take two characters each ("0,"),
// 180,000 per record.
std::string cascade_structure_text(const CascadeState& c) {
  std::string text;
  text.reserve(64 + c.cherry_struct.size() * 185000);
  Writer w(text);
  w.single(1);
  const std::size_t roots = c.behavioural_cascade_roots.size();
  w.single(roots);
  // A root past the end of the first-layer list is written as 0.
  for (std::size_t r = 0; r < roots; ++r) w.listed(r < c.behav_cascade_first_layer.size() && c.behav_cascade_first_layer[r] != 0);
  w.end();
  for (std::size_t r = 0; r < roots; ++r) {
    const std::span<const std::int32_t> lists[] = {row(c.bc_rung_layer, r), row(c.bc_rung_stack, r),
                                                   row(c.bc_rung_spheres, r), row(c.bc_spheres_per_rung, r)};
    const std::span<const std::int64_t> addresses = row(c.behaviour_cascade_addresses, r);
    for (const auto& l : lists) w.listed(l.size());
    w.listed(addresses.size());
    w.end();
    // The lists are written in the same order as the sizes line, which is the order the reader
    // reads them in.
    for (const auto& l : lists) w.line(l);
    w.line(addresses);
  }
  w.single(c.cherry_struct.size());
  for (const auto& r : c.cherry_struct) w.listed(r.address);
  w.end();
  for (const auto& r : c.cherry_struct) {
    // The head line, in the order read_node reads it: type, kmeans_k, method, limits mode, node
    // used, enabled, nodes added.
    for (const std::int32_t v : {r.type, r.kmeans_k, r.kmeans_method, r.limits_mode, r.kmeans_node_used,
                                 static_cast<std::int32_t>(r.kmeans_enabled), r.kmeans_nodes_added})
      w.listed(v);
    w.end();
    w.line(r.limits);
    w.line(r.user_limits);
    w.single(r.kmeans_k);
    // Node lines are written for the first kmeans_k nodes, clamped to 0 ... 100.
    for (int n = 0; n < std::clamp(r.kmeans_k, 0, kCherryKmeansNodes); ++n) {
      const auto i = static_cast<std::size_t>(n);
      w.line(std::array<float, 3>{r.node_x[i], r.node_y[i], r.node_z[i]});
    }
    for (const std::int64_t v :
         {std::int64_t{r.channel_1}, std::int64_t{r.channel_2}, std::int64_t{r.channel_3},
          std::int64_t{r.parent_address_low}, std::int64_t{r.y_axis_enabled}, std::int64_t{r.bins_x},
          std::int64_t{r.bins_y}, std::int64_t{r.hist_channel_1}, std::int64_t{r.hist_channel_2},
          std::int64_t{r.limits_locked}, std::int64_t{r.selection_mode}, std::int64_t{r.islands_present},
          std::int64_t{r.water_level}, std::int64_t{r.flags[0]}, std::int64_t{r.flags[1]}, std::int64_t{r.limits_mode},
          std::int64_t{r.kmeans_node_used}, std::int64_t{r.kmeans_enabled}, r.parent_address,
          std::int64_t{r.selection_mode}})
      w.listed(v);
    w.end();
    // Written as one line of eight values: limits, then user limits.
    for (const float v : r.hist_limits) w.listed(v);
    for (const float v : r.hist_user_limits) w.listed(v);
    w.end();
    for (int line = 0; line < kCherryBinRows; ++line)
      w.line(std::span(r.selected_bins).subspan(static_cast<std::size_t>(line * kCherryBinColumns), kCherryBinColumns));
    for (int line = 0; line < kCherryFlagRows; ++line)
      w.line(std::span(r.bin_flags).subspan(static_cast<std::size_t>(line * kCherryFlagColumns), kCherryFlagColumns));
  }
  return text;
}

// The state is built in a local and moved into the result only after the last line passes, so a
// failed parse sets only the error. The drawing aids come from `keep`, as the text does not hold
// them.
CascadeParse parse_cascade_structure(std::string_view text, const CascadeState& keep) {
  CascadeParse result;
  Reader in(platform::without_utf8_bom(text));
  try {
    CascadeState c;
    c.cascade_rings = keep.cascade_rings;
    c.behaviour_cascade_structure = keep.behaviour_cascade_structure;
    c.bh_ring_structure_colour = keep.bh_ring_structure_colour;
    // The content of the first line is not checked.
    in.skip();  // the file's first line, "1"
    const auto roots = in.single<std::int64_t>();
    // At most 31 roots, so no root needs bit 31.
    bounded(in, roots, std::int64_t{kCascadeMostRoots}, "the number of roots");
    const auto r_count = static_cast<std::size_t>(roots);
    // Root numbers are not stored in the text and are rebuilt as 1 ... roots.
    for (std::size_t r = 0; r < r_count; ++r) c.behavioural_cascade_roots.push_back(static_cast<std::int32_t>(r + 1));
    c.behav_cascade_first_layer = in.list<std::uint8_t>(r_count);
    for (const std::uint8_t f : c.behav_cascade_first_layer) bounded(in, f, std::uint8_t{1}, "a first-layer flag");
    for (auto* l : {&c.bc_rung_layer, &c.bc_rung_stack, &c.bc_rung_spheres, &c.bc_spheres_per_rung}) l->resize(r_count);
    c.behaviour_cascade_addresses.resize(r_count);
    for (std::size_t r = 0; r < r_count; ++r) {
      const std::vector<std::int64_t> sizes = in.list<std::int64_t>(5);
      // Each list may hold up to 1001 values: a root's sphere and one per node.
      for (const std::int64_t s : sizes) bounded(in, s, static_cast<std::int64_t>(kMostListValues), "a list size");
      auto size = [&](int i) { return static_cast<std::size_t>(sizes[static_cast<std::size_t>(i)]); };
      // Every layer, place and sphere count indexes the root's address list, so none may pass it;
      // the sphere counts together fill the list, and an address keeps below bit 31.
      constexpr auto most = static_cast<std::int32_t>(kMostListValues);
      // The rung lists are taken as written, not rebuilt with restack_rungs, and their values are
      // only bounded to 0 ... 1001.
      c.bc_rung_layer[r] = in.list<std::int32_t>(size(0));
      each_within(in, c.bc_rung_layer[r], 0, most, "a sphere's layer");
      c.bc_rung_stack[r] = in.list<std::int32_t>(size(1));
      each_within(in, c.bc_rung_stack[r], 0, most, "a sphere's place in its layer");
      c.bc_rung_spheres[r] = in.list<std::int32_t>(size(2));
      each_within(in, c.bc_rung_spheres[r], 0, most, "a layer's first sphere");
      c.bc_spheres_per_rung[r] = in.list<std::int32_t>(size(3));
      each_within(in, c.bc_spheres_per_rung[r], 0, most, "a layer's sphere count");
      // Kept so that a mismatch found after the address line is reported on the counts line.
      const int counts_line = in.number();
      std::int64_t spheres = 0;
      for (const std::int32_t n : c.bc_spheres_per_rung[r]) spheres += n;
      c.behaviour_cascade_addresses[r] = in.list<std::int64_t>(size(4));
      each_within(in, c.behaviour_cascade_addresses[r], std::int64_t{1}, kMostAddress, "an address");
      no_repeats(in, c.behaviour_cascade_addresses[r]);
      // The counts may add up to fewer spheres than there are addresses, but not more. Example:
      // counts {1, 2}, which make 3 spheres, with 2 addresses fail.
      if (spheres > static_cast<std::int64_t>(size(4)))
        Reader::fail_at(counts_line, "the layers hold " + std::to_string(spheres) + " spheres, the root " +
                                         std::to_string(size(4)) + " addresses");
    }
    const auto nodes = in.single<std::int64_t>();
    bounded(in, nodes, std::int64_t{kCherryNodes}, "the number of nodes");
    // Node addresses are read as 32 bits, the width records keep.
    const std::vector<std::int32_t> addresses = in.list<std::int32_t>(static_cast<std::size_t>(nodes));
    each_within(in, addresses, std::int32_t{1}, static_cast<std::int32_t>(kMostAddress), "a node address");
    no_repeats(in, addresses);
    // The nodes form a tree under the roots: none sits at a root's own address (one bit, so no
    // parent), and each is in its own root's address list (its root's bit is its lowest), where
    // "create sub node" looks for the addresses taken (a node missing there, or listed under
    // another root, would be made a second time).
    for (const std::int32_t a : addresses) {
      // An address with one bit set, such as 4, is root 3's own sphere.
      if ((a & (a - 1)) == 0)
        in.fail("node " + std::to_string(a) + " sits at the address of root " + std::to_string(highest_bit(a) + 1) +
                "'s own sphere (a node's address has a root's bit and a higher one)");
      // Example: node 6 (110b) has lowest bit 1, so root index 1 (root 2) must list it.
      const auto root = static_cast<std::size_t>(std::countr_zero(static_cast<std::uint32_t>(a)));
      const std::vector<std::int64_t>* own = root < r_count ? &c.behaviour_cascade_addresses[root] : nullptr;
      if (!own || std::find(own->begin(), own->end(), a) == own->end())
        in.fail("node " + std::to_string(a) + " is not in the address list of its root " + std::to_string(root + 1) +
                " (a node's root is its lowest bit)");
    }
    // Records are read in the order of the address line, each taking its address from that line.
    c.cherry_struct.resize(static_cast<std::size_t>(nodes));
    for (std::size_t n = 0; n < c.cherry_struct.size(); ++n) {
      c.cherry_struct[n].address = addresses[n];
      read_node(in, c.cherry_struct[n], r_count, addresses);
    }
    // Any non-empty line after the last record fails the whole parse.
    in.finish();
    result.cascade = std::move(c);
  } catch (const Fault& f) {
    // The text of the first failure, with its line number.
    result.error = f.text;
  }
  return result;
}

}  // namespace trevant
