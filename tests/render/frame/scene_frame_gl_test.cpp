// Drawn pixels of the frame's set-up layers and the stroke font, in an EGL surfaceless context
// with Mesa's software renderer: the clear colour of each background mode, the backdrop's
// gradient, the noise mosaic from frame to frame, the bar behind the global buttons, a label
// turned by its axis order, and a proof sheet of every glyph written for a person to look at.
// Skips when no GL context can be had.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "render/frame/font_gl.h"
#include "render/frame/frame_setup.h"
#include "render/frame/frame_setup_gl.h"
#include "render/frame/gl_frame_fixture.h"
#include "app/render_state.h"
#include "vis3d/model/vis_model_state.h"

namespace trevant::scene_frame_gl_test {
namespace {

constexpr int kWidth = 1000, kHeight = 500;

struct SceneFrameGlTest : test::GlFrameFixture {
  void SetUp() override {
    show_view(kWidth, kHeight);
    if (IsSkipped() || HasFatalFailure()) return;
    app->vis3d.opengl_new_system_enable = true;
  }
  void drop_layer(const char* name) {
    for (RenderLayer& l : app->render.render_layers)
      if (l.name == name) l.draw = nullptr;
  }
  // Draws a frame (with `scene` as the instances' drawing) and returns a copy of its capture.
  cv::Mat frame(std::function<void(const render_frame_inputs&, RenderOutputs&)> scene = {}) {
    for (RenderLayer& l : app->render.render_layers)
      if (l.name == "instance_drawing") l.draw = scene;
    capture_3d_actual_function(*app);
    EXPECT_TRUE(app->render.ptr22 && !app->render.ptr22->empty());
    return app->render.ptr22 ? app->render.ptr22->clone() : cv::Mat();
  }
  static cv::Point pixel(double x, double y) {
    return {static_cast<int>(x / 3.0 * kHeight + kWidth / 2.0), static_cast<int>(kHeight / 2.0 - y / 3.0 * kHeight)};
  }
  static bool near(cv::Vec3b a, cv::Vec3b b, int tolerance) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(a[k] - b[k]) > tolerance) return false;
    return true;
  }
};

TEST_F(SceneFrameGlTest, ClearColourFollowsTheBackgroundModeAndAnUnknownModeKeepsTheLast) {
  SceneFrameState& s = app->render.scene;
  const cv::Point corner(kWidth - 4, kHeight - 4);
  const struct {
    int mode;
    cv::Vec3b bgr;
  } steps[] = {{3, {255, 255, 255}}, {4, {255, 255, 255}}, {0, {0, 0, 0}}, {4, {0, 0, 0}}, {3, {255, 255, 255}}};
  for (const auto& step : steps) {
    s.which_3d_bkgd_enabled = step.mode;
    EXPECT_EQ(frame().at<cv::Vec3b>(corner), step.bgr) << "mode " << step.mode;
  }
}

TEST_F(SceneFrameGlTest, BackdropRunsFromItsColourAtTheBottomToTheGradientAtTheTop) {
  SceneFrameState& s = app->render.scene;
  s.which_3d_bkgd_col1 = 0.8f;
  s.which_3d_bkgd_col2 = 0.4f;
  s.which_3d_bkgd_col3 = 0.2f;
  s.which_3d_bkgd_grad = 0.5f;
  const cv::Mat img = frame();
  const int x = kWidth - 4;
  EXPECT_TRUE(near(img.at<cv::Vec3b>(kHeight - 1, x), cv::Vec3b(51, 102, 204), 3)) << img.at<cv::Vec3b>(kHeight - 1, x);
  EXPECT_TRUE(near(img.at<cv::Vec3b>(0, x), cv::Vec3b(26, 51, 102), 3)) << img.at<cv::Vec3b>(0, x);
  // No colour: no backdrop, whatever the gradient.
  s.which_3d_bkgd_col1 = s.which_3d_bkgd_col2 = s.which_3d_bkgd_col3 = 0;
  s.which_3d_bkgd_grad = 3;
  EXPECT_EQ(frame().at<cv::Vec3b>(kHeight - 1, x), cv::Vec3b(0, 0, 0));
}

TEST_F(SceneFrameGlTest, NoiseMosaicIsTheSameInEveryFrame) {
  app->render.scene.which_3d_bkgd_enabled = 2;
  const cv::Mat first = frame();
  const cv::Mat second = frame();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(cv::countNonZero(first.reshape(1) != second.reshape(1)), 0);
  // A mosaic, not a plain fill.
  EXPECT_NE(first.at<cv::Vec3b>(kHeight / 2, kWidth / 2), first.at<cv::Vec3b>(kHeight / 2 + 40, kWidth / 2 + 40));
}

// The honeycomb draws each shared edge once; it still covers the whole window, not only where
// both sets of hexagons lie.
TEST_F(SceneFrameGlTest, HexagonGridCoversTheWindow) {
  // Only the pattern, drawn with the backdrop.
  drop_layer("global_buttons");
  drop_layer("instance_drawing");
  app->render.scene.which_3d_bkgd_enabled = 1;
  const cv::Mat img = frame();
  cv::imwrite((test::test_output_folder() / "hexagon_background.png").string(), img);
  // Each quarter of the window is partly line, partly the clear colour between the lines.
  const Rgba clear = *frame_clear_colour(1, frame_text_colour(0), 1.0f);
  const cv::Vec3b between(static_cast<uchar>(clear.b * 255 + 0.5f), static_cast<uchar>(clear.g * 255 + 0.5f),
                          static_cast<uchar>(clear.r * 255 + 0.5f));
  for (int q = 0; q < 4; ++q) {
    const cv::Mat part = img(cv::Rect((q % 2) * kWidth / 2, (q / 2) * kHeight / 2, kWidth / 2, kHeight / 2));
    int gaps = 0;
    for (int r = 0; r < part.rows; ++r)
      for (int c = 0; c < part.cols; ++c) gaps += near(part.at<cv::Vec3b>(r, c), between, 2);
    const double share = static_cast<double>(gaps) / (part.rows * part.cols);
    EXPECT_GT(share, 0.1) << "quarter " << q;
    EXPECT_LT(share, 0.9) << "quarter " << q;
  }
}

TEST_F(SceneFrameGlTest, ButtonBarIsShortIdleAndFullWidthWhileAButtonIsHovered) {
  SceneFrameState& s = app->render.scene;
  const ScenePt o = global_button_origin(kWidth, kHeight);
  const double y = o.y + 0.035;  // above the buttons, inside the bar
  const Rgb fill = global_button_bar_fill(frame_text_colour(0), 0);
  const cv::Vec3b bar(static_cast<uchar>(fill.b * 255 + 0.5f), static_cast<uchar>(fill.g * 255 + 0.5f),
                      static_cast<uchar>(fill.r * 255 + 0.5f));
  cv::Mat img = frame();
  EXPECT_TRUE(near(img.at<cv::Vec3b>(pixel(o.x + 0.72, y)), bar, 4)) << img.at<cv::Vec3b>(pixel(o.x + 0.72, y));
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(o.x + 0.80, y)), cv::Vec3b(0, 0, 0));
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(2.5, y)), cv::Vec3b(0, 0, 0));
  s.which_3d_bkgd_mag_corr_ready = true;
  img = frame();
  EXPECT_TRUE(near(img.at<cv::Vec3b>(pixel(2.5, y)), bar, 4)) << img.at<cv::Vec3b>(pixel(2.5, y));
  // The hovered button is green.
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(o.x + 0.08 * 6, o.y)), cv::Vec3b(0, 255, 0));
}

// A hovered button's help lines below the first run out of the bar over the scene: drawn over an
// instance's red name tag, the tag's red showed through between the letters. A panel of the bar's
// colour lies behind them, and no red is left inside it.
TEST_F(SceneFrameGlTest, HelpLinesBelowTheBarLieOnAPanelOverWhatTheSceneDrawsThere) {
  SceneFrameState& s = app->render.scene;
  const ScenePt o = global_button_origin(kWidth, kHeight);
  // Button 4: three lines of help.
  GlobalButtonInputs hovered = global_button_inputs(s, app->render.strip, false, false);
  hovered.hovered[4] = true;
  const HelpLines help = global_help_lines(global_button_rows(hovered, o), o, false);
  ASSERT_EQ(help.count, 3);
  const std::optional<Rect> panel = help_lines_panel(help, s.which_3d_font_size);
  ASSERT_TRUE(panel.has_value());
  EXPECT_LT(panel->y0, help.lines[2].at.y);
  EXPECT_GT(panel->x1, help.lines[1].at.x + 2.0);
  // The stand-in for a name tag: a red box across the lower help lines.
  const auto tag = [&](const render_frame_inputs&, RenderOutputs&) {
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex3d(panel->x0, panel->y0, 0);
    glVertex3d(panel->x1, panel->y0, 0);
    glVertex3d(panel->x1, panel->y1, 0);
    glVertex3d(panel->x0, panel->y1, 0);
    glEnd();
  };
  const auto red_inside = [&](const cv::Mat& img) {
    const cv::Point a = pixel(panel->x0, panel->y1), b = pixel(panel->x1, panel->y0);
    const cv::Rect r = cv::Rect(a + cv::Point(2, 2), b - cv::Point(1, 1)) & cv::Rect(0, 0, img.cols, img.rows);
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) n += img.at<cv::Vec3b>(y, x) == cv::Vec3b(0, 0, 255);
    return n;
  };
  EXPECT_GT(red_inside(frame(tag)), 1000) << "the stand-in tag is drawn";
  s.which_3d_bkgd_ready = true;
  const cv::Mat lit = frame(tag);
  EXPECT_EQ(red_inside(lit), 0);
  cv::imwrite((test::test_output_folder() / "help_lines_panel.png").string(), lit);
}

TEST_F(SceneFrameGlTest, AxisOrderAndSignsTurnAndMirrorALabel) {
  drop_layer("global_buttons");
  auto draw_minus = [](int a, int b, int c, double d, double e, double f) {
    return [a, b, c, d, e, f](const render_frame_inputs& in, RenderOutputs& out) {
      TextBuffers buffers = frame_text_buffers(out);
      const WidgetContext w = frame_widget_context(in, buffers);
      // The minus at size 4: (0, 0.3) to (0.32, 0.3).
      write_characters_to_screen(w.font, buffers, 3.0f, a, b, c, d, e, f, 1, 1, 1, 1, "-", 0, 0, 0, 4.0);
      store_text_counters(buffers, out);
    };
  };
  const cv::Vec3b white(255, 255, 255);
  const cv::Mat plain = frame(draw_minus(0, 1, 2, 1, 1, 1));
  EXPECT_EQ(plain.at<cv::Vec3b>(pixel(0.16, 0.3)), white);
  EXPECT_EQ(plain.at<cv::Vec3b>(pixel(0.3, -0.16)), cv::Vec3b(0, 0, 0));
  // (x, y) becomes (y, -x): the stroke stands upright below the origin.
  const cv::Mat turned = frame(draw_minus(1, 0, 2, 1, -1, 1));
  EXPECT_EQ(turned.at<cv::Vec3b>(pixel(0.3, -0.16)), white);
  EXPECT_EQ(turned.at<cv::Vec3b>(pixel(0.16, 0.3)), cv::Vec3b(0, 0, 0));
}

TEST_F(SceneFrameGlTest, WidgetsDrawTheirShapes) {
  drop_layer("global_buttons");
  const Rgb text = frame_text_colour(0);
  const cv::Mat img = frame([&](const render_frame_inputs& in, RenderOutputs& out) {
    TextBuffers buffers = frame_text_buffers(out);
    const WidgetContext w = frame_widget_context(in, buffers);
    // A hovered delete button (green), a hollow one (a frame round black), a rounded bar.
    button(w, 1, false, text, true, -2.0, 0.5, 0.2, 0.2, true, false, false, false, false);
    hollow_button(w, 1, false, text, false, -1.0, 0.5, 0.2, 0.2, false, false, false, false, false);
    glColor3f(0, 0, 1);
    fill_rounded(rounded_bar(1.0, 0.5, 0.4), 1);
    store_text_counters(buffers, out);
  });
  const cv::Vec3b green(0, 255, 0), black(0, 0, 0), blue(255, 0, 0);
  const cv::Vec3b fill(static_cast<uchar>(text.b * 255 + 0.5f), static_cast<uchar>(text.g * 255 + 0.5f),
                       static_cast<uchar>(text.r * 255 + 0.5f));
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(-2.0, 0.5)), green);
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(-2.0 + 0.21, 0.5)), green);  // grown by a tenth
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(-1.0, 0.5)), black);
  EXPECT_TRUE(near(img.at<cv::Vec3b>(pixel(-1.0 + 0.18, 0.5)), fill, 2)) << img.at<cv::Vec3b>(pixel(-0.82, 0.5));
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(1.0, 0.5)), blue);
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(1.0 + 0.41, 0.5)), blue);  // the round end
  EXPECT_EQ(img.at<cv::Vec3b>(pixel(1.0, 0.55)), black);
}

// Every glyph in a grid with its index, and sample lines, written as a PNG for a person to check.
TEST_F(SceneFrameGlTest, ProofSheetOfEveryGlyph) {
  drop_layer("global_buttons");
  constexpr int kColumns = 17;
  constexpr double kCell = 0.3, kLeft = -2.55, kTop = 1.2, kGlyphSize = 1.2;
  auto cell_origin = [](int g) { return ScenePt{kLeft + kCell * (g % kColumns), kTop - 0.45 * (g / kColumns)}; };
  const cv::Mat img = frame([&](const render_frame_inputs& in, RenderOutputs& out) {
    TextBuffers buffers = frame_text_buffers(out);
    const WidgetContext w = frame_widget_context(in, buffers);
    buffers.reset();
    for (int g = 0; g < kGlyphCount; ++g) {
      const ScenePt p = cell_origin(g);
      add_glyph(w.font, buffers, g, 0, p.x, p.y - 0.18, 0, kGlyphSize);
    }
    glColor3f(1, 1, 1);
    glLineWidth(2.0f);
    draw_text_buffers(buffers, 0, 1, 2, 1, 1, 1);
    buffers.reset();
    for (int g = 0; g < kGlyphCount; ++g) {
      const ScenePt p = cell_origin(g);
      append_text(w.font, buffers, std::to_string(g), p.x, p.y - 0.25, 0, 0.3);
      // Each number is its own string: the next one starts at char_step 0 again.
    }
    glColor3f(0.3f, 0.6f, 0.9f);
    glLineWidth(1.0f);
    draw_text_buffers(buffers, 0, 1, 2, 1, 1, 1);
    const std::string_view lines[] = {"The quick brown fox jumps over the lazy dog. Pack my box with jugs?",
                                      "SPHINX OF BLACK QUARTZ, JUDGE MY VOW! 0123456789 % : + - ~ / ( ) = # \" & '"};
    buffers.reset();
    append_lines(w.font, buffers, lines, -2.55, -1.1, 0, 0.3);
    glColor3f(0.9f, 0.9f, 0.1f);
    draw_text_buffers(buffers, 0, 1, 2, 1, 1, 1);
    store_text_counters(buffers, out);
  });
  const std::filesystem::path png = test::test_output_folder() / "stroke_font_proof_sheet.png";
  std::filesystem::create_directories(png.parent_path());
  ASSERT_TRUE(cv::imwrite(png.string(), img));
  EXPECT_TRUE(std::filesystem::file_size(png) > 0);
  // Every glyph but the space puts white strokes in its cell.
  for (int g = 0; g < kGlyphCount; ++g) {
    const ScenePt p = cell_origin(g);
    const cv::Point a = pixel(p.x, p.y), b = pixel(p.x + 0.1, p.y - 0.19);
    const cv::Mat cell = img(cv::Rect(a, b));
    int white = 0;
    for (int r = 0; r < cell.rows; ++r)
      for (int c = 0; c < cell.cols; ++c) white += cell.at<cv::Vec3b>(r, c) == cv::Vec3b(255, 255, 255);
    EXPECT_EQ(white > 0, g != kGlyphSpace) << "glyph " << g;
  }
}

}  // namespace
}  // namespace trevant::scene_frame_gl_test
