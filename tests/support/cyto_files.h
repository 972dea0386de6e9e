// Writers of cytometry inputs: `.cyt` traces (a title line ending in "Ch3", then four
// TAB-separated columns a line, CR LF or LF line ends) and model folders (`z_<z>/<p>.dat`, 31
// numbers a line each), with the damages the readers must refuse.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trevant::test {

using CytoRow = std::array<std::int32_t, 4>;

// The trace text: "Time\tCh0\tCh1\tCh2\tCh3" then the rows, each line ended by CR LF or LF.
std::string cyto_trace_text(const std::vector<CytoRow>& rows, bool crlf);
// Writes the text and returns the offset the header analysis leaves (just past "Ch3" + 5).
std::uint64_t write_cyto_trace(const std::filesystem::path& path, const std::vector<CytoRow>& rows, bool crlf);

// A model folder: sample k of model m (m = z x 31 + p) is value(m, k).
void write_cyto_models(const std::filesystem::path& folder, const std::function<double(int, int)>& value);

}  // namespace trevant::test
