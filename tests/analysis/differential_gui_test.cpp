// The differential page as widgets under a display: ticking a source, typing its range and
// pressing "Add" and "Process channels" makes a row that the view list shows ticked.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <random>

#include "analysis/differential_ops.h"
#include "analysis/differential_state.h"
#include "qt/control_widgets.h"
#include "vedba_fixture.h"

namespace trevant {
namespace {

// The page is driven through real widgets, each made from the control held in d, with the window
// as its parent.
TEST(DifferentialPage, AddingAPressureRowFromThePageShowsItInTheViewList) {
  test::VedbaFixture f;
  const std::int64_t n = 3000;
  f.make_split(n);
  std::mt19937 rng(3);
  // Readings of 90000000 to 110000000 become 900 to 1100 once divided by the Pressure divisor of
  // 100000.
  std::uniform_int_distribution<std::int32_t> u(90000000, 110000000);
  for (auto& v : f.app->store.channel(CH_PRESSURE)) v = u(rng);
  DifferentialState& d = f.app->differentials;

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* sources = qobject_cast<QListWidget*>(qt::create_control_widget(d.differential_channels_channels_enable_cbl, &window));
  auto* range = qobject_cast<QLineEdit*>(qt::create_control_widget(d.differential_channels_stepping_tb, &window));
  auto* add = qobject_cast<QPushButton*>(qt::create_control_widget(d.differential_channels_channels_add_to_selected_button, &window));
  auto* process = qobject_cast<QPushButton*>(qt::create_control_widget(d.differential_channels_process_button, &window));
  auto* view = qobject_cast<QListWidget*>(qt::create_control_widget(d.differential_channels_channels_view_cbl, &window));
  ASSERT_TRUE(sources && range && add && process && view);
  for (QWidget* w : std::initializer_list<QWidget*>{sources, range, add, process, view}) layout->addWidget(w);
  window.show();
  // The clicks below are only sent once the window is on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  // The list has one row for each of the 61 entries in the differential source table; row 23 is
  // Pressure.
  ASSERT_EQ(sources->count(), 61);
  sources->item(23)->setCheckState(Qt::Checked);  // "Pressure"
  // Selecting first makes the typed 7 replace the range already in the box instead of adding to
  // it.
  range->selectAll();
  QTest::keyClicks(range, "7");
  QTest::mouseClick(add, Qt::LeftButton);
  QTest::mouseClick(process, Qt::LeftButton);
  QApplication::processEvents();

  ASSERT_EQ(view->count(), 1);
  EXPECT_EQ(view->item(0)->text().toStdString(), "Pressure (R=7)");
  EXPECT_EQ(view->item(0)->checkState(), Qt::Checked);
  // Processing also appends the new row, named after its source and range, to the end of the
  // source list.
  EXPECT_EQ(sources->item(sources->count() - 1)->text().toStdString(), "Diff of Pressure (R=7)");
  const auto row = differential_row_of(*f.app, 0);
  ASSERT_EQ(row.size(), static_cast<std::size_t>(n));
  const auto p = std::as_const(f.app->store).channel(CH_PRESSURE);
  // Range 7 is odd, so the row reaches three events back and three ahead: event 1000 is p[1003]
  // minus p[997], each divided by 100000 before the subtraction.
  EXPECT_NEAR(row[1000], p[1003] / 100000.0 - p[997] / 100000.0, 1e-9);
}

}  // namespace
}  // namespace trevant
