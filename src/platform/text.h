// Text helpers shared by every parser: C-locale number parsing with std::from_chars and
// trimming. A value parses only when the whole (trimmed) text is a number.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace trevant::platform {

std::string_view trim(std::string_view s);
// Text files saved by some editors begin with a UTF-8 byte-order mark (EF BB BF), which is no
// part of the first line: every text reader drops it before reading lines.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// s without a leading byte-order mark.
std::string_view without_utf8_bom(std::string_view s);
// The same for a stream at its start: reads past a byte-order mark, else leaves it where it was.
void skip_utf8_bom(std::istream& in);
// "line N: <text>", the text cut short, for a report naming a file's line: NUL bytes left out, other
// control characters shown as '?'.
std::string named_line(std::int64_t line_no, std::string_view line);
std::optional<int> parse_int(std::string_view s);
// The whole number in s, or `bad` when s does not hold one.
inline int parse_int_or(std::string_view s, int bad) { return parse_int(s).value_or(bad); }
std::optional<long long> parse_int64(std::string_view s);
// A finite decimal number (no infinities or NaN).
std::optional<double> parse_double(std::string_view s);
// The finite number in s, or `bad` when s does not hold one.
inline double parse_double_or(std::string_view s, double bad) { return parse_double(s).value_or(bad); }
// Numbers as text with a decimal point whatever the program's locale (the C locale's forms):
// with the given number of decimals;
std::string format_fixed(double v, int decimals);
// the shortest text that reads back as the same double ("0.05", "-0.25", "0");
std::string format_shortest(double v);
// at most `digits` significant digits, without trailing zeros.
std::string format_general(double v, int digits);

}  // namespace trevant::platform
