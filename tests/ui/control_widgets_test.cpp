// The two-way binding of headless controls and their Qt widgets.
#include "qt/control_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

#include "platform/control.h"

namespace trevant {
namespace {

using namespace platform;

// Counts the notifications of one control.
struct Counts {
  // The lambdas below bump these on each emission; the tests compare them with the exact number of
  // notifications one user action should cause, so an echoed or doubled emission shows as a count
  // above what is expected.
  int changed = 0, clicked = 0;
  explicit Counts(Control& c) {
    c.changed.connect([this] { ++changed; });
    c.clicked.connect([this] { ++clicked; });
  }
};

// Each test declares its frame after its controls: widgets go before the controls they show.
class ControlWidgets : public testing::Test {
 protected:
  // Builds the widget through the factory as a child of frame and checks that its object name is
  // the control's name. It casts to W; on the wrong kind the cast gives nullptr, and the failure
  // message names the control's kind.
  template <class W>
  W* widget_of(Control& c, QWidget& frame) {
    QWidget* w = qt::create_control_widget(c, &frame);
    EXPECT_EQ(w->objectName().toStdString(), c.name());
    auto* typed = qobject_cast<W*>(w);
    EXPECT_NE(typed, nullptr) << control_kind_name(c.kind());
    return typed;
  }
  // Every control a test makes is constructed against this one registry.
  ControlRegistry registry_;
};

// A narrow box showed the end of a number the program wrote ("147695" of 0.147695): the box shows
// it from its first digit.
TEST_F(ControlWidgets, ANumberWrittenByTheProgramShowsFromItsFirstDigit) {
  TextBox box(registry_, "fft_freq_tb", "0");
  QWidget frame;
  auto* edit = widget_of<QLineEdit>(box, frame);
  // At 56 pixels none of the texts below fits whole, so the cursor position decides which part of
  // the text is in view.
  edit->setFixedWidth(56);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  for (const char* text : {"0.147695", "32.9833333334", "-1234567.891011"}) {
    // QLineEdit::setText leaves the cursor at the end, so the binding must move it back to 0 for
    // the check below to hold.
    box.set_text(text);
    EXPECT_EQ(edit->text().toStdString(), text);
    EXPECT_EQ(edit->cursorPosition(), 0) << text;  // the box scrolls to the cursor
  }
}

// A page scrolled with the wheel changed every list and slider the pointer passed over: they take
// the wheel only once they have the focus, and pass it on to the page before.
// The depth sensor's "Set" hides its panel: the clicked button held the focus, which passed to the
// next box, and the scrolling page jumped there. A click leaves the focus where it was.
TEST_F(ControlWidgets, AClickedButtonThatDisablesItselfLeavesTheFocusWhereItWas) {
  TextBox box(registry_, "box_before", "1");
  Button set(registry_, "set_button", "Set");
  TextBox after(registry_, "box_after", "2");
  // The handler disables the button inside its own click. This is the case where Qt moves the
  // focus off a focused widget that becomes disabled.
  set.clicked.connect([&set] { set.set_enabled(false); });
  QWidget frame;
  auto* edit = widget_of<QLineEdit>(box, frame);
  auto* button = widget_of<QPushButton>(set, frame);
  auto* next = widget_of<QLineEdit>(after, frame);
  button->move(0, 40);
  next->move(0, 80);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  frame.activateWindow();
  // The focus starts in the first box. Because the button's policy is TabFocus, a mouse click does
  // not take the focus, so disabling the button has no focus to hand on to next.
  edit->setFocus();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(next->hasFocus());
  EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);  // Tab still reaches it
}

TEST_F(ControlWidgets, ListsAndSlidersTakeTheWheelOnlyWithFocus) {
  ComboBox combo(registry_, "opengl_3d_y_channel");
  combo.set_items({"a", "b", "c"});
  combo.set_selected_index(0);
  TrackBar slider(registry_, "vedba_slider", 0, 10, 3);
  QWidget frame;
  auto* combo_widget = widget_of<QComboBox>(combo, frame);
  auto* slider_widget = widget_of<QSlider>(slider, frame);
  slider_widget->move(0, 40);
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  auto wheel = [](QWidget* w) {
    // An angle delta of (0, -120) is one wheel notch downward. When accepted, it moves the combo
    // box from index 0 to 1, as checked at the end.
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
  };
  for (QWidget* w : std::initializer_list<QWidget*>{combo_widget, slider_widget}) {
    // The test is bitwise, so StrongFocus (11) passes: 11 & 15 is 11, not WheelFocus's 15. Only a
    // policy carrying every WheelFocus bit fails.
    EXPECT_NE(w->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus) << w->objectName().toStdString();
    wheel(w);
  }
  // Without the focus both wheel events were passed on, so neither model value moved.
  EXPECT_EQ(combo.selected_index(), 0);
  EXPECT_EQ(slider.value(), 3);
  // With the focus the wheel works as ever.
  QApplication::setActiveWindow(&frame);
  combo_widget->setFocus();
  // The focus is only given once the window is active, so the test waits for it instead of
  // checking at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo_widget->hasFocus(); }));
  wheel(combo_widget);
  EXPECT_EQ(combo.selected_index(), 1);
}

TEST_F(ControlWidgets, ModelChangesReachTheWidget) {
  TextBox box(registry_, "textBox4", "0");
  CheckBox check(registry_, "CB1", "Graph acceleration (raw / smoothed)");
  ComboBox combo(registry_, "opengl_colourmap_combo");
  TrackBar slider(registry_, "vedba_slider", 0, 10, 3);
  TabControl tabs(registry_, "tabControl9");
  Button button(registry_, "go_3d", "Show 3D");

  QWidget frame;
  auto* edit = widget_of<QLineEdit>(box, frame);
  auto* check_widget = widget_of<QCheckBox>(check, frame);
  auto* combo_widget = widget_of<QComboBox>(combo, frame);
  auto* slider_widget = widget_of<QSlider>(slider, frame);
  auto* tab_widget = widget_of<QTabWidget>(tabs, frame);
  auto* push = widget_of<QPushButton>(button, frame);
  EXPECT_EQ(edit->text(), "0");
  EXPECT_EQ(slider_widget->value(), 3);

  // The checks below follow with no event processing in between, so each model change must reach
  // its widget synchronously.
  box.set_text("250000");
  check.set_checked(true);
  // The items are replaced first, so index 2 then means "Rev-Gray".
  combo.set_items({"Jet", "Gray", "Rev-Gray"});
  combo.set_selected_index(2);
  slider.set_range(0, 100);
  slider.set_value(77);
  // The first argument becomes the page widget's object name and the second its tab label, as
  // checked below.
  tabs.add_page("tab_xcorr", "XCorr");
  tabs.add_page("tab_peak_det", "Peak Det");
  tabs.set_selected_index(1);
  button.set_back_colour({0, 255, 0});
  button.set_enabled(false);
  button.set_text("Hide 3D");
  check.set_visible(false);

  EXPECT_EQ(edit->text(), "250000");
  EXPECT_TRUE(check_widget->isChecked());
  EXPECT_TRUE(check_widget->isHidden());
  ASSERT_EQ(combo_widget->count(), 3);
  EXPECT_EQ(combo_widget->currentText(), "Rev-Gray");
  EXPECT_EQ(slider_widget->maximum(), 100);
  EXPECT_EQ(slider_widget->value(), 77);
  ASSERT_EQ(tab_widget->count(), 2);
  EXPECT_EQ(tab_widget->tabText(1), "Peak Det");
  EXPECT_EQ(tab_widget->widget(1)->objectName(), "tab_peak_det");
  EXPECT_EQ(tab_widget->currentIndex(), 1);
  EXPECT_EQ(push->text(), "Hide 3D");
  EXPECT_FALSE(push->isEnabled());
  EXPECT_EQ(push->palette().color(QPalette::Button), QColor(0, 255, 0));
}

TEST_F(ControlWidgets, UserEditsReachTheModelOnceWithoutEcho) {
  TextBox box(registry_, "eventsperfile", "1000000");
  CheckBox check(registry_, "CB2", "Graph magnetometry");
  ComboBox combo(registry_, "combo_data_set");
  combo.set_items({"a", "b", "c"});
  TrackBar slider(registry_, "Left_extreme", 0, 1000, 0);
  TabControl tabs(registry_, "tabControl2");
  tabs.add_page("tab_file_select", "Input/Output");
  tabs.add_page("tab_save", "Save data");
  CheckedListBox list(registry_, "channel_list");
  list.set_items({"x", "y"});
  Button button(registry_, "convertnow", "Load data");

  // The counters are connected before the widgets exist, so any emission made while a widget is
  // built and first filled would also raise the totals.
  Counts box_n(box), check_n(check), combo_n(combo), slider_n(slider), tabs_n(tabs), list_n(list), button_n(button);
  QWidget frame;
  auto* edit = widget_of<QLineEdit>(box, frame);
  auto* check_widget = widget_of<QCheckBox>(check, frame);
  auto* combo_widget = widget_of<QComboBox>(combo, frame);
  auto* slider_widget = widget_of<QSlider>(slider, frame);
  auto* tab_widget = widget_of<QTabWidget>(tabs, frame);
  auto* list_widget = widget_of<QListWidget>(list, frame);
  auto* push = widget_of<QPushButton>(button, frame);

  edit->selectAll();
  // selectAll makes the first key replace "1000000" with "5"; then "50" and "500" follow, giving
  // three text changes.
  QTest::keyClicks(edit, "500");
  // A real click toggles the box and clicks it, giving one changed and one clicked.
  check_widget->click();
  // A change made through the widget by code travels the same way as a user's, through the
  // widget's own change signal.
  combo_widget->setCurrentIndex(2);
  slider_widget->setValue(640);
  tab_widget->setCurrentIndex(1);
  list_widget->item(1)->setCheckState(Qt::Checked);
  push->click();

  EXPECT_EQ(box.text(), "500");
  EXPECT_EQ(box_n.changed, 3);  // one per key
  EXPECT_TRUE(check.checked());
  EXPECT_EQ(check_n.changed, 1);
  EXPECT_EQ(check_n.clicked, 1);
  EXPECT_EQ(combo.selected_index(), 2);
  EXPECT_EQ(combo_n.changed, 1);
  EXPECT_EQ(slider.value(), 640);
  EXPECT_EQ(slider_n.changed, 1);
  EXPECT_EQ(tabs.selected_index(), 1);
  EXPECT_EQ(tabs_n.changed, 1);
  EXPECT_TRUE(list.item_checked(1));
  EXPECT_EQ(list_n.changed, 1);
  EXPECT_EQ(button_n.clicked, 1);
}

TEST_F(ControlWidgets, AHandlerThatRewritesTheValueSettlesAndTheWidgetShowsTheModel) {
  TextBox box(registry_, "opengl_3d_width", "1111");
  TrackBar slider(registry_, "values_slider", 0, 100, 0);
  // Handlers that correct what the user entered, as the page handlers do.
  box.changed.connect([&] {
    // The guard ends the recursion. "9" and "99" have at most two characters and stay. "999" is
    // rewritten to "1111", and the handler's second run sees "1111" and stops.
    if (box.text() != "1111" && box.text().size() > 2) box.set_text("1111");
  });
  // Integer division gives 47 / 10 * 10 = 40. Run again on 40 it gives 40, so the rewrite settles.
  slider.changed.connect([&] { slider.set_value(slider.value() / 10 * 10); });

  QWidget frame;
  auto* edit = widget_of<QLineEdit>(box, frame);
  auto* slider_widget = widget_of<QSlider>(slider, frame);
  edit->selectAll();
  QTest::keyClicks(edit, "999");
  // The widget's 47 reaches the model and the handler turns it into 40. The widget must then show
  // the model's 40 although its own change to 47 is still being delivered.
  slider_widget->setValue(47);

  EXPECT_EQ(box.text(), "1111");
  EXPECT_EQ(edit->text(), "1111");
  EXPECT_EQ(slider.value(), 40);
  EXPECT_EQ(slider_widget->value(), 40);
}

TEST_F(ControlWidgets, RadioGroupAndDisabledControlsFollowTheModel) {
  // Both buttons name the same group, and bar10 starts checked. Clicking bar30's widget must
  // uncheck bar10 in both the model and its widget.
  RadioButton bar10(registry_, "keller_10", "keller_depth_choice_panel", "10 bar sensor", true);
  RadioButton bar30(registry_, "keller_30", "keller_depth_choice_panel", "30 bar sensor");
  CheckBox locked(registry_, "opengl_2dhist_lock_range_cb", "Lock");
  // The control is disabled before its widget exists, so the widget must start disabled.
  locked.set_enabled(false);
  Counts locked_n(locked);

  QWidget frame;
  auto* w10 = widget_of<QRadioButton>(bar10, frame);
  auto* w30 = widget_of<QRadioButton>(bar30, frame);
  auto* wlocked = widget_of<QCheckBox>(locked, frame);
  w30->click();
  EXPECT_TRUE(bar30.checked());
  EXPECT_FALSE(bar10.checked());
  EXPECT_FALSE(w10->isChecked());
  EXPECT_TRUE(w30->isChecked());

  wlocked->click();  // a disabled widget ignores the click, and so does the model
  EXPECT_FALSE(locked.checked());
  EXPECT_FALSE(wlocked->isChecked());
  EXPECT_EQ(locked_n.clicked, 0);
}

TEST_F(ControlWidgets, DeletingTheWidgetDetachesItFromTheControl) {
  TextBox box(registry_, "textBox2", "Filename");
  QWidget frame;
  // Called directly rather than through widget_of, since only a QWidget is needed here.
  QWidget* w = qt::create_control_widget(box, &frame);
  // A non-empty updated signal shows the widget is listening for model changes.
  EXPECT_FALSE(box.updated.empty());
  delete w;
  // Deleting the widget must also remove its connection, or the next set_text would reach a
  // destroyed widget.
  EXPECT_TRUE(box.updated.empty());
  // This emits updated with no widget attached; the test expects it simply to do nothing.
  box.set_text("still fine");
}

}  // namespace
}  // namespace trevant
