#include "analysis/running_mean.h"

#include <algorithm>

namespace trevant {

void window_sums_exact(std::span<const std::int32_t> in, int h, WindowSums how, std::span<std::int64_t> out) {
  const std::int64_t n = static_cast<std::int64_t>(in.size());
  if (h < 1 || !window_fits(n, h) || out.size() < in.size()) return;
  const std::int32_t* x = in.data();
  std::int64_t* s = out.data();
  const std::int64_t w2 = 2 * static_cast<std::int64_t>(h);
  if (how == WindowSums::Sliding) {
    std::int64_t sum = 0;
    for (std::int64_t k = 0; k < w2; ++k) sum += x[k];
    s[h] = sum;
    for (std::int64_t t = h + 1; t < n - h; ++t) {
      sum += static_cast<std::int64_t>(x[t + h - 1]) - x[t - h - 1];
      s[t] = sum;
    }
    return;
  }
  for (std::int64_t t = h; t < n - h; ++t) {
    std::int64_t sum = 0;
    for (std::int64_t k = t - h; k < t + h; ++k) sum += x[k];
    s[t] = sum;
  }
}

void window_sums_single(std::span<const std::int32_t> in, int h, WindowSums how, std::span<float> out) {
  const std::int64_t n = static_cast<std::int64_t>(in.size());
  if (h < 1 || !window_fits(n, h) || out.size() < in.size()) return;
  const std::int32_t* x = in.data();
  float* s = out.data();
  switch (how) {
    case WindowSums::Sliding: {
      std::int64_t sum = 0;
      for (std::int64_t k = 0; k < 2 * static_cast<std::int64_t>(h); ++k) sum += x[k];
      s[h] = static_cast<float>(sum);
      for (std::int64_t t = h + 1; t < n - h; ++t) {
        sum += static_cast<std::int64_t>(x[t + h - 1]) - x[t - h - 1];
        s[t] = static_cast<float>(sum);
      }
      return;
    }
    case WindowSums::Resummed:
      for (std::int64_t t = h; t < n - h; ++t) {
        std::int64_t sum = 0;
        for (std::int64_t k = t - h; k < t + h; ++k) sum += x[k];
        s[t] = static_cast<float>(sum);
      }
      return;
    case WindowSums::ResummedSingle:
      for (std::int64_t t = h; t < n - h; ++t) {
        float sum = 0.0f;
        for (std::int64_t k = t - h; k < t + h; ++k) sum += static_cast<float>(x[k]);
        s[t] = sum;
      }
      return;
  }
}

void running_mean_integer(std::span<const std::int32_t> in, int w, WindowSums how, std::span<std::int32_t> out) {
  const std::int64_t n = static_cast<std::int64_t>(std::min(in.size(), out.size()));
  const int h = half_window(w);
  std::fill(out.begin(), out.begin() + n, 0);
  if (!window_fits(n, h)) return;
  const std::int32_t* x = in.data();
  std::int32_t* y = out.data();
  const std::int64_t w2 = 2 * static_cast<std::int64_t>(h);
  if (how == WindowSums::Sliding) {
    std::int64_t sum = 0;
    for (std::int64_t k = 0; k < w2; ++k) sum += x[k];
    y[h] = static_cast<std::int32_t>(sum / w2);
    for (std::int64_t t = h + 1; t < n - h; ++t) {
      sum += static_cast<std::int64_t>(x[t + h - 1]) - x[t - h - 1];
      y[t] = static_cast<std::int32_t>(sum / w2);
    }
    return;
  }
  for (std::int64_t t = h; t < n - h; ++t) {
    std::int64_t sum = 0;
    for (std::int64_t k = t - h; k < t + h; ++k) sum += x[k];
    y[t] = static_cast<std::int32_t>(sum / w2);
  }
}

}  // namespace trevant
