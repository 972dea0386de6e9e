// The acceleration family's sliders as widgets under a display: a move of the slider recomputes
// the family exactly once, on the next pass of the control caches, and updates its box.
#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/vedba.h"
#include "app/mainloop_state.h"
#include "qt/control_widgets.h"
#include "vedba_fixture.h"

namespace trevant {
namespace {

TEST(VedbaSliders, MovingASliderRecomputesOnceAndUpdatesItsBox) {
  struct Case {
    platform::TrackBar AnalysisState::*slider;
    platform::TextBox AnalysisState::*box;
  };
  const Case cases[] = {{&AnalysisState::vedba_smoothing_actual_slider, &AnalysisState::vedba_smoothing_actual_tb},
                        {&AnalysisState::vedba_slider, &AnalysisState::textBox1}};
  test::VedbaFixture f;
  const std::int64_t n = 5000;
  f.make_split(n);
  for (std::int64_t t = 0; t < n; ++t) {
    f.set_acc(0, t, static_cast<std::int32_t>(2000 * std::sin(t * 0.1)));
    f.set_acc(2, t, 4096 + static_cast<std::int32_t>(500 * std::cos(t * 0.37)));
  }
  f.mark_all_changed();
  recalc_vedba(*f.app);
  AnalysisState& a = f.app->analysis;

  for (const Case& c : cases) {
    SCOPED_TRACE((a.*c.slider).name());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* slider = qobject_cast<QSlider*>(qt::create_control_widget(a.*c.slider, &window));
    auto* box = qobject_cast<QLineEdit*>(qt::create_control_widget(a.*c.box, &window));
    ASSERT_TRUE(slider && box);
    layout->addWidget(slider);
    layout->addWidget(box);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const int before = slider->value();
    const std::vector<std::int32_t> vedba_before(f.app->store.channel(CH_VEDBA).begin(),
                                                 f.app->store.channel(CH_VEDBA).end());
    f.runs("recalc_vedba");
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);  // one page of the slider: 10 events
    const int after = slider->value();
    ASSERT_EQ(after, before + slider->pageStep());
    ASSERT_EQ((a.*c.slider).value(), after);
    EXPECT_EQ(f.runs("recalc_vedba"), 0);  // the handler of a move only changes the control

    f.app->mainloop.control_caches.run_pass();
    QApplication::processEvents();
    EXPECT_EQ(f.runs("recalc_vedba"), 1);
    EXPECT_EQ(box->text().toStdString(), std::to_string(after));
    f.app->mainloop.control_caches.run_pass();
    EXPECT_EQ(f.runs("recalc_vedba"), 0);
    if (c.slider == &AnalysisState::vedba_smoothing_actual_slider) {
      const auto now = f.app->store.channel(CH_VEDBA);
      EXPECT_FALSE(std::equal(now.begin(), now.end(), vedba_before.begin()));  // the new window took effect
    }
  }
}

}  // namespace
}  // namespace trevant
