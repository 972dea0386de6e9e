// The idle program: the demo card (3 hours at 40 Hz) loaded as one split at the default image
// sizes, then 20 s with no input. Reports the processor time the process used meanwhile (the
// 3,000 ms redraws included) as a share of one core, the passes and the wake-ups (voluntary
// context switches) per second, and what one redraw costs. Needs a display: run it under
// xvfb-run (scripts/bench does not start one).
//   bench_idle [seconds]   (20 when not given)
#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/app.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/scripted_dialogs.h"
#include "support/card_image.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/shell.h"

namespace {

void run_events_for(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool wait_until(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms && !done(); waited += 20) run_events_for(20);
  return done();
}

double cpu_seconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    std::printf("bench_idle: no display; run it under xvfb-run\n");
    return 0;
  }
  // Arguments meant for the Google Benchmark programs (scripts/bench passes them to all) are not
  // a number of seconds.
  const int seconds = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 20;
  QApplication application(argc, argv);
  trevant::test::TempDir dir;
  trevant::platform::ScriptedDialogs dialogs;
  trevant::ui::ShellOptions o;
  o.dialogs = &dialogs;
  o.settings_folder = dir.path() / "VELM";
  o.console_echo = false;
  trevant::ui::Shell shell(o);
  shell.show();
  trevant::App& app = shell.app();

  const auto card = dir.file("demo.txt");
  trevant::test::demo_card(3.0).write(card);
  dialogs.file_answers.push_back(card.string());
  app.main_window.startup_load_data_button.click();
  app.io.select_file_by_type_button_txt.click();
  auto* load = shell.main_window().findChild<QPushButton*>("convertnow");
  if (!load) {
    std::fprintf(stderr, "no Load data button\n");
    return 1;
  }
  dialogs.yes_no_answers.push_back(false);  // no interpolation
  load->click();
  if (!wait_until([&app] { return app.mainloop.split_loaded_tb_value == 1 && app.mainloop.redraw_screen == 0; },
                  120000)) {
    std::fprintf(stderr, "the demo card did not load\n");
    return 1;
  }
  run_events_for(1000);  // let the windows settle

  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const std::int64_t passes = app.mainloop.passes;
  const auto t0 = std::chrono::steady_clock::now();
  run_events_for(seconds * 1000);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  getrusage(RUSAGE_SELF, &after);
  const double cpu = cpu_seconds(after) - cpu_seconds(before);
  const double wakeups = static_cast<double>(after.ru_nvcsw - before.ru_nvcsw) / wall;
  const double pass_rate = static_cast<double>(app.mainloop.passes - passes) / wall;

  // One redraw of the loaded split, as the 3,000 ms timer asks for it.
  constexpr int kRedraws = 20;
  const auto r0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRedraws; ++i) {
    app.mainloop.request_redraw();
    shell.main_loop().redraw();
  }
  const double redraw_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0).count() / kRedraws;

  std::printf("idle over %.1f s with %lld events loaded: %.3f %% of one core (goal at most 0.5 %%), %.1f passes/s, "
              "%.1f wake-ups/s; one redraw %.2f ms (%.3f %% of a core at one per 3 s)\n",
              wall, static_cast<long long>(app.store.target_events), 100.0 * cpu / wall, pass_rate, wakeups, redraw_ms,
              redraw_ms / 30.0);
  app.exit_app = true;
  shell.main_loop().leave();
  return 0;
}
