// A split of channels held in a plain vector, for the builders' kernel tests.
#pragma once

#include <cstdint>
#include <vector>

#include "app/channel_table.h"
#include "vis3d/builders/dotplot.h"

namespace trevant::test {

struct Split {
  explicit Split(std::int64_t events)
      : n(events), data(static_cast<std::size_t>(kNumberOfChannels) * static_cast<std::size_t>(events), 0) {}
  std::int32_t& at(int c, std::int64_t i) { return data[static_cast<std::size_t>(c) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)]; }
  std::span<const std::int32_t> channel(int c) const {
    return {data.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(n), static_cast<std::size_t>(n)};
  }
  SplitView view() const { return {data.data(), n}; }

  std::int64_t n;
  std::vector<std::int32_t> data;
};

// Rows for one instance, as the pools hold them.
struct Rows {
  explicit Rows(std::int64_t n)
      : xyz(3 * n), rgba(4 * n), target(3 * n), origin(3 * n, 7.0), reference(n, -1) {}
  PointRows rows() { return {xyz, rgba, target, origin, reference}; }
  std::vector<double> xyz, rgba, target, origin;
  std::vector<std::int32_t> reference;
};

}  // namespace trevant::test
