/*
 * Lays out a VelmWriter as little-endian bytes: the header, the codes, the timing values, the
 * fields added at versions 3, 5 and 6, then every record's doubles.
 */
#include "support/velm_writer.h"

namespace trevant::test {

ByteWriter VelmWriter::bytes() const {
  ByteWriter w;
  w.i32_le(version);
  // A set override is written in place of the true count, which lets a test build files whose
  // header disagrees with their contents.
  w.i32_le(events_written.value_or(static_cast<std::int32_t>(records.size())));
  w.i32_le(origin);
  w.i32_le(channels_written.value_or(static_cast<std::int32_t>(codes.size())));
  if (version >= 6) w.i32_le(combined_analogue);
  for (const auto c : codes) w.i32_le(c);
  for (const double t : timing) w.f64_le(t);
  if (version >= 3)
    for (const auto m : marked) w.i32_le(m);
  const auto label = [&](const std::string& s) { w.i32_le(static_cast<std::int32_t>(s.size())).text(s); };
  if (version >= 5) {
    w.i32_le(label_count_written.value_or(static_cast<std::int32_t>(labels.size())));
    for (const auto& l : labels) label(l);
  }
  if (version >= 6)
    for (const auto& l : combined_labels) label(l);
  for (const auto& r : records)
    for (const double v : r) w.f64_le(v);
  return w;
}

std::size_t VelmWriter::data_start() const {
  ByteWriter w = bytes();
  // With 8 bytes per double, 3 codes and 10 records give 240 bytes, taken off the end of the
  // total.
  std::size_t per_record = codes.size() * 8;
  return w.size() - records.size() * per_record;
}

}  // namespace trevant::test
