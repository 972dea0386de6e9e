// A slot whose allocation fails: the program used to end with std::bad_alloc out of a Qt slot.
// This binary replaces the global allocator with one that can be told to fail the next chunk of
// a whole-file sparse array (65,536 values); everything else is plain malloc.
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "app/allocation.h"
#include "app/app.h"
#include "app/data_store.h"
#include "platform/control.h"
#include "platform/scripted_dialogs.h"
#include "qt/control_widgets.h"
#include "support/temp_dir.h"
#include "ui/shell.h"

namespace {

constexpr std::size_t kChunkBytes = trevant::SparseEventArray<std::int32_t>::kChunk * sizeof(std::int32_t);
std::atomic<bool> g_fail_next_chunk{false};

void* allocate(std::size_t n) {
  if (n == kChunkBytes && g_fail_next_chunk.exchange(false)) throw std::bad_alloc();
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace trevant {
namespace {

TEST(SlotAllocation, AChunkThatCannotBeAllocatedShowsTheMessageAndKeepsWhatIsLoaded) {
  platform::ScriptedDialogs dialogs;
  test::TempDir settings;
  ui::ShellOptions options;
  options.dialogs = &dialogs;
  options.settings_folder = settings.path() / "VELM";
  options.console_echo = false;
  ui::Shell shell(options);
  App& app = shell.app();
  constexpr std::size_t kEvents = 200000;  // four chunks
  app.store.marked_events_global = SparseEventArray<std::int32_t>(kEvents);
  app.store.marked_events_global.set(10, 7);

  // A button whose slot writes into a chunk not made yet.
  platform::Button mark(app.controls, "mark_far_event", "Mark");
  mark.clicked.connect([&app] { app.store.marked_events_global.set(150000, 3); });
  QWidget frame;
  auto* button = qobject_cast<QPushButton*>(qt::create_control_widget(mark, &frame));
  ASSERT_NE(button, nullptr);

  g_fail_next_chunk = true;
  button->click();  // the allocation fails inside the slot; the program goes on
  EXPECT_TRUE(dialogs.was_shown(std::string(kLoadAllocationMessage) + "mark_far_event"));
  EXPECT_EQ(app.store.marked_events_global.get(10), 7);
  EXPECT_EQ(app.store.marked_events_global.get(150000), 0);
  EXPECT_EQ(app.store.marked_events_global.chunk(150000 / SparseEventArray<std::int32_t>::kChunk), nullptr);

  // With memory again the same click does its work.
  button->click();
  EXPECT_EQ(app.store.marked_events_global.get(150000), 3);
  EXPECT_EQ(app.store.marked_events_global.get(10), 7);
}

}  // namespace
}  // namespace trevant
