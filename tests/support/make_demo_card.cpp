// Writes the demo card: a tag card image of an animal walking, resting and diving, sampled at
// 40 Hz, to try the program with.
//   make_demo_card <output file> [hours]     (3 hours when not given)
// Beside the card it writes <card name>_gps.csv, the animal's GPS fixes as a GPS CSV file.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/card_image.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <output file> [hours]\n", argv[0]);
    return 2;
  }
  double hours = 3.0;
  if (argc == 3) {
    try {
      std::size_t used = 0;
      hours = std::stod(argv[2], &used);
      if (used != std::string(argv[2]).size() || !(hours > 0.0) || hours > 240.0) throw std::exception();
    } catch (const std::exception&) {
      std::fprintf(stderr, "hours must be a number above 0 and at most 240\n");
      return 2;
    }
  }
  try {
    const auto card = trevant::test::demo_card(hours);
    card.write(argv[1]);
    std::printf("%s: %lld events at 40 Hz (%.2f hours), structure code SWL with a 30 bar depth sensor\n", argv[1],
                static_cast<long long>(card.events()), hours);
    // The GPS fixes of the same animal, beside the card: <card name>_gps.csv.
    std::filesystem::path gps = argv[1];
    gps.replace_filename(gps.stem().string() + "_gps.csv");
    std::ofstream out(gps, std::ios::binary);
    out << trevant::test::demo_gps_csv(hours);
    out.close();
    if (!out) throw std::runtime_error("cannot write " + gps.string());
    std::printf("%s: GPS fixes every 10 s (GPS CSV)\n", gps.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
