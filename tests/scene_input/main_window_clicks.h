// The main window's page tabs and controls clicked as the mouse would, for the tests that run the
// whole program under a display.
#pragma once

#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/gui_session.h"

namespace trevant::test {

// The page tab named `caption` of tabControl1 is clicked.
inline void click_page_tab(QWidget& window, const QString& caption) {
  auto* tabs = window.findChild<QTabWidget*>("tabControl1");
  ASSERT_NE(tabs, nullptr);
  int index = -1;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == caption) index = i;
  ASSERT_GE(index, 0) << caption.toStdString();
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
  ASSERT_EQ(tabs->currentIndex(), index);
}

// The main window's control named `name`, shown and clicked.
template <class W>
W* click_control(GuiSession& s, const char* name) {
  auto* w = qobject_cast<W*>(s.shell->main_window().widget_for(name));
  EXPECT_NE(w, nullptr) << name;
  if (w == nullptr) return nullptr;
  EXPECT_TRUE(wait_for([w] { return w->isVisible(); }, 2000)) << name;
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  return w;
}

}  // namespace trevant::test
