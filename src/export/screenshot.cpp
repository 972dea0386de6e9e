/*
 * Encodes trace image 1 into TIFF bytes in memory first, then passes them to write_output, whose
 * writer callback only copies those bytes. A failed or throwing encode leaves the buffer empty.
 */
#include "export/screenshot.h"

#include <opencv2/imgcodecs.hpp>

#include <vector>

#include "app/app.h"
#include "input/output_file.h"
#include "app/mainloop_state.h"
#include "app/trace_images.h"

namespace trevant {

bool save_screenshot(App& app) {
  app.trace("save_screenshot");
  const auto& images = app.mainloop.images;
  if (!images || images->ptr.empty()) {
    app.console.write_line("No trace image to save");
    return false;
  }
  std::vector<unsigned char> bytes;
  try {
    if (!cv::imencode(kScreenshotExtension, images->ptr, bytes)) bytes.clear();
  } catch (const cv::Exception& e) {
    app.console.write_line(std::string("Screenshot not encoded: ") + e.what());
    bytes.clear();
  }
  const OutputOutcome outcome =
      write_output(app, OutputRequest{kScreenshotTag, kScreenshotExtension}, [&bytes](OutputFile& out) {
        // An empty buffer means the encode failed, so the callback reports failure without writing
        // any bytes.
        if (bytes.empty()) return false;
        out.write(bytes.data(), bytes.size());
        return out.ok();
      });
  return outcome == OutputOutcome::Created;
}

}  // namespace trevant
