/*
 * Produces the text of a four-channel trace and writes it as a file, and writes a folder tree of
 * model files whose values come from a caller's function. Files are opened in binary mode, so the
 * line ends chosen here reach the disk unchanged.
 */
#include "support/cyto_files.h"

#include <fstream>

namespace trevant::test {

std::string cyto_trace_text(const std::vector<CytoRow>& rows, bool crlf) {
  const std::string eol = crlf ? "\r\n" : "\n";
  std::string s = "Time\tCh0\tCh1\tCh2\tCh3" + eol;
  for (const CytoRow& r : rows)
    s += std::to_string(r[0]) + "\t" + std::to_string(r[1]) + "\t" + std::to_string(r[2]) + "\t" + std::to_string(r[3]) +
         eol;
  return s;
}

std::uint64_t write_cyto_trace(const std::filesystem::path& path, const std::vector<CytoRow>& rows, bool crlf) {
  const std::string s = cyto_trace_text(rows, crlf);
  std::ofstream(path, std::ios::binary) << s;
  // "Ch3" starts at index 17 of the 20-character title, so the result is 22 whether lines end in
  // CR LF or LF.
  return s.find("Ch3") + 5;
}

void write_cyto_models(const std::filesystem::path& folder, const std::function<double(int, int)>& value) {
  // Seven folders of 31 files, each file 31 lines, so models 0 to 216 are written. Each sample
  // line ends in CR LF whatever the trace option.
  for (int z = 0; z < 7; ++z) {
    const auto dir = folder / ("z_" + std::to_string(z));
    std::filesystem::create_directories(dir);
    for (int p = 0; p < 31; ++p) {
      std::ofstream out(dir / (std::to_string(p) + ".dat"), std::ios::binary);
      for (int k = 0; k < 31; ++k) out << value(z * 31 + p, k) << "\r\n";
    }
  }
}

}  // namespace trevant::test
