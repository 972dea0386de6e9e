#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace trevant::platform {

std::string_view trim(std::string_view s) {
  const char* ws = " \t\r\n\f\v";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

std::string_view without_utf8_bom(std::string_view s) {
  if (s.substr(0, kUtf8Bom.size()) == kUtf8Bom) s.remove_prefix(kUtf8Bom.size());
  return s;
}

void skip_utf8_bom(std::istream& in) {
  const std::istream::pos_type start = in.tellg();
  char head[3] = {0, 0, 0};
  in.read(head, 3);
  if (in.gcount() == 3 && std::string_view(head, 3) == kUtf8Bom) return;
  in.clear();
  in.seekg(start);
}

std::string named_line(std::int64_t line_no, std::string_view line) {
  constexpr std::size_t kShown = 60;
  // NUL bytes (a UTF-16 file's every other byte) are left out, so the line reads as its
  // characters and a message is not cut at the first; a line end left with them goes too, and
  // other control characters (a tab among them) show as '?'.
  std::string text;
  for (const char c : line)
    if (c != '\0') text += c;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  std::string s = "line " + std::to_string(line_no) + ": ";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const char c = text[i];
    s += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
  if (text.size() > kShown) s += "...";
  return s;
}

namespace {
template <class T>
std::optional<T> parse_whole(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  T v{};
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
  return v;
}
}  // namespace

std::optional<int> parse_int(std::string_view s) { return parse_whole<int>(s); }
std::optional<long long> parse_int64(std::string_view s) { return parse_whole<long long>(s); }
std::optional<double> parse_double(std::string_view s) {
  auto v = parse_whole<double>(s);
  if (v && !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::string format_fixed(double v, int decimals) {
  // Room for any double in fixed notation (up to 309 digits before the point).
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(decimals, 0, 60));
  return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("0");
}

std::string format_shortest(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("0");
}

std::string format_general(double v, int digits) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, std::clamp(digits, 1, 17));
  return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("0");
}

}  // namespace trevant::platform
