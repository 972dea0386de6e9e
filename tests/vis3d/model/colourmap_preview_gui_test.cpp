// Under a display: moving a designer slider repaints the colour-map preview from the new line ends.
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "qt/colourmap_preview.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "vis3d/model/vis_model_ops.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant {
namespace {

bool red_near(const QImage& img, int x, int y) {
  for (int dy = -2; dy <= 2; ++dy) {
    const QColor c = img.pixelColor(x, y + dy);
    if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
  }
  return false;
}

TEST(ColourmapPreviewGui, MovingAStopSliderMovesItsLine) {
  test::TempDir dir;
  platform::ScriptedDialogs dialogs;
  auto app = test::make_test_app(dialogs, dir.path() / "config");
  install_vis_model(*app);
  app->mainloop.control_caches.prime();
  redraw_colourmap_bands_assign_to_colourmap(*app);
  ColourmapPreviewWidget w(app->vis3d);
  w.resize(w.sizeHint());
  w.show();
  QApplication::processEvents();
  // All stops at 128: every line lies at y = 152 - 128/255 * 63 = 120, none at the top (y = 89).
  QImage before = w.grab().toImage();
  EXPECT_FALSE(red_near(before, 20, 89));
  app->vis3d.opengl_colourmap_red_slider[0]->set_value(255);
  app->vis3d.opengl_colourmap_red_slider[1]->set_value(255);
  app->mainloop.control_caches.run_pass();
  QApplication::processEvents();
  QImage after = w.grab().toImage();
  EXPECT_TRUE(red_near(after, 20, 89));
}

}  // namespace
}  // namespace trevant
