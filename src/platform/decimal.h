// The common decimal forms ("-12.5", "3e2", "0.125") read without the general conversion, for
// parsers of large text files. Whatever it accepts has the value a full C-locale conversion
// (std::from_chars) gives; what it refuses (other forms, too many digits, large exponents, '+',
// blanks) goes to the full conversion.
#pragma once

#include <cstdint>

namespace trevant::platform {

// True with the value of [begin, end) when it is an optional '-', digits with an optional
// point (at least one digit), an optional exponent, at most 19 significant digits, a mantissa
// up to 2^53 and a power of ten within 1e22.
inline bool plain_decimal(const char* begin, const char* const end, double& out) {
  const char* p = begin;
  bool neg = false;
  if (p < end && *p == '-') {
    neg = true;
    ++p;
  }
  std::uint64_t m = 0;
  int significant = 0, exp10 = 0;
  bool any = false;
  const auto digit = [&](int d) {
    if (m == 0 && d == 0) return true;  // leading zeros
    if (significant == 19) return false;
    m = m * 10 + static_cast<std::uint64_t>(d);
    ++significant;
    return true;
  };
  for (; p < end && *p >= '0' && *p <= '9'; ++p, any = true)
    if (!digit(*p - '0')) return false;
  if (p < end && *p == '.') {
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p, any = true) {
      if (!digit(*p - '0')) return false;
      --exp10;
    }
  }
  if (!any) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool eneg = false;
    if (p < end && (*p == '-' || *p == '+')) eneg = *p++ == '-';
    if (p == end) return false;
    int e = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      if (e > 1000) return false;
      e = e * 10 + (*p - '0');
    }
    exp10 += eneg ? -e : e;
  }
  if (p != end || m > (std::uint64_t{1} << 53)) return false;
  // Both m and the power of ten are exact doubles: one multiplication or division rounds the
  // result correctly, as a full conversion does.
  static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double v = static_cast<double>(m);
  if (m == 0) v = 0;
  else if (exp10 > 22 || exp10 < -22) return false;
  else if (exp10 > 0) v *= kPow10[exp10];
  else if (exp10 < 0) v /= kPow10[-exp10];
  out = neg ? -v : v;
  return true;
}

}  // namespace trevant::platform
