// The main loop: the CPU time of 1,000 idle polling passes (nothing changed, nothing to redraw),
// and the end-to-end load of a 1,000,000-event split of a generated SWL card through "Load data",
// with the time of each step of the load sequence and the post-load pipeline as counters (ms), and
// that load as the first of a fresh process against the same load again (also with the machine's
// memory nearly full and the rest of it in pieces, as after a long day of other work); and the passes of the
// main loop with the demo card's eight instances in the shown 3-D scene, and a click on a menu row
// of one of them, and a new one grown among them and "Line up"; with nine, the hover, the clicks,
// the engaging and "Line up" the mouse makes.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "app/app.h"
#include "input/input_state.h"
#include "mainloop/main_loop.h"
#include "app/mainloop_state.h"
#include "platform/big_arrays.h"
#include "platform/image_windows.h"
#include "platform/scripted_dialogs.h"
#include "render/frame/fake_gl_host.h"
#include "render/frame/frame_driver.h"
#include "app/render_state.h"
#include "render/frame/frame_rules.h"
#include "render/frame/frame_setup.h"
#include "render/frame/scene_panels.h"
#include "render/menus/instance_menus_gl.h"
#include "scene_input/scene_input.h"
#include "support/card_image.h"
#include "support/egl_context.h"
#include "vis3d/builders/builders_state.h"
#include "vis3d/model/instance_ops.h"
#include "vis3d/model/vis_model_state.h"
#include "vis3d/model/visualisation.h"

namespace {

namespace fs = std::filesystem;
using namespace trevant;

struct Rig {
  explicit Rig(int sectors) : Rig([sectors] {
    test::CardImageBuilder card(test::CardLayoutKind::SWx);
    card.structure_code("SWL").uniform_clock(6, 0, 0, 40).data(sectors).stale_sectors(1);
    return card;
  }()) {}
  explicit Rig(const test::CardImageBuilder& card) {
    folder = fs::temp_directory_path() / ("bench_mainloop_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    AppEnvironment e;
    e.dialogs = &dialogs;
    e.console_echo = false;
    e.settings_folder = folder / "config";
    app = std::make_unique<App>(e);
    loop = std::make_unique<MainLoop>(*app, windows);
    const fs::path path = folder / "card.txt";
    card.write(path);
    dialogs.file_answers.push_back(path.string());
    app->io.select_file_by_type_button_txt.click();
    app->io.eventsperfile.set_text("1000000");
  }
  ~Rig() {
    loop.reset();
    app.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void load() {
    dialogs.yes_no_answers.push_back(false);
    app->io.convertnow.click();
    while (loop->run_pass() && app->mainloop.phase == LoopPhase::Loading) {
    }
  }

  fs::path folder;
  platform::ScriptedDialogs dialogs;
  FakeImageWindows windows;
  std::unique_ptr<App> app;
  std::unique_ptr<MainLoop> loop;
};

// Minor page faults of this process so far.
double minor_faults() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_minflt);
}

// Runs fill(out) in a forked child process and gives back through a pipe the numbers it wrote to
// its copy of `out`; false when the pipe, the fork or the child failed.
template <class Fill>
bool run_in_child(std::span<double> out, Fill fill) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const auto bytes = static_cast<ssize_t>(out.size_bytes());
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    fill(out);
    ::_exit(::write(fds[1], out.data(), out.size_bytes()) == bytes ? 0 : 1);
  }
  ::close(fds[1]);
  const bool got = child > 0 && ::read(fds[0], out.data(), out.size_bytes()) == bytes;
  ::close(fds[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  return got;
}

// The steps whose times the fresh-process benchmark reports for both loads.
constexpr const char* kTimedSteps[] = {"decode_split", "recalc_vedba", "calculate_magnetic_heading",
                                       "smooth_acc_for_compass_heading", "differential_channels"};
constexpr std::size_t kTimed = std::size(kTimedSteps);

// The first load of the split in a fresh process against the same load again in that process
// (its channel store and large buffers already made). Each iteration forks a child before this
// program has started any thread, so the child's first load meets fresh memory; it times both
// loads and sends them back. Counters: first_ms, warm_ms and their ratio (goal at most 1.5); the
// minor page faults of each load (first_faults, warm_faults) and the time of a few steps in each
// (first_<step>_ms, warm_<step>_ms), which show where a fresh process spends the difference.
void BM_FirstLoadInAFreshProcess(benchmark::State& state) {
  double first_ms = 0, warm_ms = 0;
  double faults[2] = {0, 0}, steps[2][kTimed] = {};
  for (auto _ : state) {
    // Per load, one after the other: its time, its minor faults, then the times of the steps.
    constexpr std::size_t kRow = 2 + kTimed;
    std::array<double, 2 * kRow> flat{};
    const auto row = [&flat](std::size_t load) { return std::span<double, kRow>(flat.data() + load * kRow, kRow); };
    const bool got = run_in_child(flat, [&](std::span<double>) {
      Rig rig(18519);
      for (std::size_t load = 0; load < 2; ++load) {
        const std::span<double, kRow> m = row(load);
        const double f0 = minor_faults();
        const auto t0 = std::chrono::steady_clock::now();
        rig.load();
        m[0] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        m[1] = minor_faults() - f0;
        for (std::size_t k = 0; k < kTimed; ++k)
          if (const auto it = rig.loop->step_ms.find(kTimedSteps[k]); it != rig.loop->step_ms.end()) m[2 + k] = it->second;
      }
    });
    if (!got) {
      state.SkipWithError("no pipe or fork, or the child process failed");
      return;
    }
    state.SetIterationTime(row(0)[0] / 1000.0);
    first_ms += row(0)[0];
    warm_ms += row(1)[0];
    for (std::size_t l = 0; l < 2; ++l) {
      faults[l] += row(l)[1];
      for (std::size_t k = 0; k < kTimed; ++k) steps[l][k] += row(l)[2 + k];
    }
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["first_ms"] = first_ms / n;
  state.counters["warm_ms"] = warm_ms / n;
  state.counters["first_over_warm"] = warm_ms > 0 ? first_ms / warm_ms : 0;
  state.counters["first_faults"] = faults[0] / n;
  state.counters["warm_faults"] = faults[1] / n;
  for (std::size_t k = 0; k < kTimed; ++k) {
    state.counters[std::string("first_") + kTimedSteps[k] + "_ms"] = steps[0][k] / n;
    state.counters[std::string("warm_") + kTimedSteps[k] + "_ms"] = steps[1][k] / n;
  }
}
// First, so that no thread of this program exists when it forks.
BENCHMARK(BM_FirstLoadInAFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseManualTime();

// A field of /proc/meminfo in bytes or of /proc/vmstat as it stands; 0 when absent.
std::uint64_t proc_field(const char* file, const std::string& field) {
  std::ifstream in(file);
  std::string name;
  std::uint64_t value = 0;
  while (in >> name >> value) {
    if (name == field || name == field + ":") return std::string(file) == "/proc/meminfo" ? value * 1024 : value;
    in.ignore(1 << 10, '\n');
  }
  return 0;
}
std::uint64_t free_in_huge_blocks() {
  std::ifstream in("/proc/buddyinfo");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return platform::free_huge_page_bytes(text, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), std::size_t{2} << 20);
}

// Takes the machine's free memory but `headroom`, and leaves that headroom in pieces smaller than
// a huge page: 2 x headroom of plain pages written and every other page handed back, then the
// free blocks of a huge page or more taken with huge pages until few are left (or free memory is
// down to the headroom). Held until the process ends. False, holding nothing more, when the
// machine has not that much to spare (MemAvailable below 2 x headroom + headroom + 2 GiB).
bool fill_memory_in_pieces(std::uint64_t headroom) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30, kHuge = std::uint64_t{2} << 20;
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  if (proc_field("/proc/meminfo", "MemAvailable") < 3 * headroom + 2 * kGiB) return false;
  const std::uint64_t pieces = 2 * headroom;
  auto* a = static_cast<char*>(::mmap(nullptr, pieces, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  if (a == MAP_FAILED) return false;
  (void)::madvise(a, pieces, MADV_NOHUGEPAGE);
  for (std::uint64_t o = 0; o < pieces; o += page) a[o] = 1;
  for (std::uint64_t o = page; o < pieces; o += 2 * page) (void)::madvise(a + o, page, MADV_DONTNEED);
  // The free huge blocks, taken 128 MiB at a time while some are left.
  const std::uint64_t most = proc_field("/proc/meminfo", "MemFree");
  auto* h = static_cast<char*>(::mmap(nullptr, most, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  if (h == MAP_FAILED) return true;
  (void)::madvise(h, most, MADV_HUGEPAGE);
  const auto at = reinterpret_cast<std::uintptr_t>(h);
  std::uint64_t o = ((at + kHuge - 1) & ~(kHuge - 1)) - at;
  while (o + 64 * kHuge <= most && free_in_huge_blocks() > 64 * kHuge &&
         proc_field("/proc/meminfo", "MemFree") > headroom + 64 * kHuge)
    for (int k = 0; k < 64; ++k, o += kHuge) h[o] = 1;
  return true;
}

// The first load of BM_FirstLoadInAFreshProcess with the machine's memory nearly full and what is
// free in pieces smaller than a huge page (fill_memory_in_pieces, leaving 4.5 GiB: the load's
// 1.5 GiB and 3 GiB for everything else), against the same load again. Counters: first_ms,
// warm_ms, first_over_warm (goal at most 2), the kernel's compaction stalls during the first load
// (first_compact_stalls, machine-wide), the huge-page room left when it started (free_huge_MB)
// and the time taken by the fill (fill_s). Run it only when the machine's other users can spare
// the memory for the few seconds it holds it.
void BM_FirstLoadWithMemoryNearlyFull(benchmark::State& state) {
  double first_ms = 0, warm_ms = 0, stalls = 0, free_huge = 0, fill_s = 0;
  for (auto _ : state) {
    double out[5] = {};
    const bool got = run_in_child(out, [](std::span<double> o) {
      const auto t0 = std::chrono::steady_clock::now();
      if (!fill_memory_in_pieces(std::uint64_t{9} << 29)) return;
      o[4] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      o[3] = static_cast<double>(free_in_huge_blocks()) / 1e6;
      Rig rig(18519);
      for (int l = 0; l < 2; ++l) {
        const std::uint64_t s0 = proc_field("/proc/vmstat", "compact_stall");
        const auto l0 = std::chrono::steady_clock::now();
        rig.load();
        o[l] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - l0).count();
        if (l == 0) o[2] = static_cast<double>(proc_field("/proc/vmstat", "compact_stall") - s0);
      }
    });
    if (!got || out[0] <= 0) {
      state.SkipWithError("no room to fill memory safely, or the child process failed");
      return;
    }
    state.SetIterationTime(out[0] / 1000.0);
    first_ms += out[0];
    warm_ms += out[1];
    stalls += out[2];
    free_huge += out[3];
    fill_s += out[4];
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["first_ms"] = first_ms / n;
  state.counters["warm_ms"] = warm_ms / n;
  state.counters["first_over_warm"] = warm_ms > 0 ? first_ms / warm_ms : 0;
  state.counters["first_compact_stalls"] = stalls / n;
  state.counters["free_huge_MB"] = free_huge / n;
  state.counters["fill_s"] = fill_s / n;
}
BENCHMARK(BM_FirstLoadWithMemoryNearlyFull)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseManualTime();

void BM_IdlePasses1000(benchmark::State& state) {
  Rig rig(20);
  rig.load();
  rig.loop->run_pass();  // the first redraw
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) rig.loop->run_pass();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_IdlePasses1000)->Unit(benchmark::kMicrosecond);

// CPU time of this process so far, every thread, ms.
double cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A warm load: the split is loaded once before the timed loads, so that these find the channel
// store and the large buffers made (the first load of a process is BM_FirstLoadInAFreshProcess).
// Counters besides the steps: ns_per_event of the wall clock, cpu_ns_per_event of every thread
// of the process, the minor page faults of a load and its write hand-outs of the channel store
// (each logged: a step taking at() per event pays for the log at every event).
void BM_LoadMillionEventSplit(benchmark::State& state) {
  Rig rig(18519);  // 1,000,026 events; the split rounds to 999,972
  rig.load();
  double wall_ms = 0, process_cpu_ms = 0, faults = 0, hand_outs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_ms(), f0 = minor_faults();
    const std::uint64_t w0 = rig.app->store.channel_writes;
    rig.load();
    process_cpu_ms += cpu_ms() - c0;
    faults += minor_faults() - f0;
    hand_outs += static_cast<double>(rig.app->store.channel_writes - w0);
    wall_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(rig.app->store.graph_data.data());
  }
  const double events = static_cast<double>(state.iterations()) * static_cast<double>(rig.app->store.target_events);
  state.counters["ns_per_event"] = wall_ms * 1e6 / events;
  state.counters["cpu_ns_per_event"] = process_cpu_ms * 1e6 / events;
  state.counters["faults"] = faults / static_cast<double>(state.iterations());
  state.counters["write_hand_outs"] = hand_outs / static_cast<double>(state.iterations());
  state.counters["events"] = static_cast<double>(rig.app->store.target_events);
  for (const auto& [name, ms] : rig.loop->step_ms) state.counters[name + "_ms"] = ms;
  state.SetItemsProcessed(state.iterations() * rig.app->store.target_events);
}
BENCHMARK(BM_LoadMillionEventSplit)->Unit(benchmark::kMillisecond)->Iterations(3);

// Instances of the common kinds made over the loaded split, each built once as its creation's
// mouse-up builds it: an XYZ plot, a ball, a 1-D/2-D and a 3-D histogram, an orientation sphere, a
// rose, a dead-reckoning track and a GPS track of the whole file.
constexpr int kInstanceTypes[] = {2, 3, 4, 8, 6, 7, 11, 9};

void make_instances(App& app) {
  enable_new_3d_system(app);
  for (const int type : kInstanceTypes) {
    CreationRequest rq;
    rq.type = type;
    if (!create_new_visualisation(app, rq)) continue;
    app.vis3d.rebuild_instance(app, app.vis3d.myVizCreated - 1);
  }
}

// "Load data" of the same 1,000,000-event split with the instances above present against the
// load without them, in one run. Counters: load_ms (no instances), with_instances_ms, the
// instances' share rebuild_ms (their difference), rebuild_over_load (goal at most 1), and the time
// of the instance steps of the post-load pipeline in the load with them; the same ratio in CPU
// time (rebuild_over_load_cpu), and each instance's own build.
void BM_LoadSplitWithInstancesAgainstWithout(benchmark::State& state) {
  Rig bare(18519), with(18519);
  bare.load();
  with.load();
  make_instances(*with.app);
  double bare_ms = 0, with_ms = 0, bare_cpu = 0, with_cpu = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_ms();
    bare.load();
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = cpu_ms();
    with.load();
    const auto t2 = std::chrono::steady_clock::now();
    const double c2 = cpu_ms();
    bare_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    with_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
    bare_cpu += c1 - c0;
    with_cpu += c2 - c1;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["instances"] = with.app->vis3d.myVizCreated;
  state.counters["load_ms"] = bare_ms / n;
  state.counters["with_instances_ms"] = with_ms / n;
  state.counters["rebuild_ms"] = (with_ms - bare_ms) / n;
  state.counters["rebuild_over_load"] = (with_ms - bare_ms) / bare_ms;
  // The same in CPU time of the process (every thread), steadier on a busy machine.
  state.counters["load_cpu_ms"] = bare_cpu / n;
  state.counters["with_instances_cpu_ms"] = with_cpu / n;
  state.counters["rebuild_over_load_cpu"] = (with_cpu - bare_cpu) / bare_cpu;
  // Each instance's own build over the split, as its settings' change builds it.
  for (int k = 0; k < with.app->vis3d.myVizCreated; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    with.app->vis3d.rebuild_instance(*with.app, k);
    state.counters["build_type_" + std::to_string(with.app->vis3d.myViz[static_cast<std::size_t>(k)].type) + "_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  // The steps that cost more with the instances than without them.
  for (const auto& [step, ms] : with.loop->step_ms) {
    const auto it = bare.loop->step_ms.find(step);
    const double extra = ms - (it != bare.loop->step_ms.end() ? it->second : 0.0);
    if (extra > 0.05 * bare_ms / n) state.counters[step + "_extra_ms"] = extra;
  }
}
BENCHMARK(BM_LoadSplitWithInstancesAgainstWithout)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

// The scene of the demo card's eight instances (the 3-hour card loaded as one split) shown at
// 1111 x 500 on a counting host that draws into an EGL surfaceless context with Mesa's software
// renderer: each instance made where the add menu was opened and as the creation's mouse-up makes
// it, the passes run until its morph ends.
struct EightInstanceScene {
  std::unique_ptr<test::EglContext> gl;
  std::unique_ptr<Rig> rig;
  test::FakeGlHost host;
  double creation_frames = 0;  // the mean frames a creation drew

  // False (the benchmark skipped with the reason) without a GL context. The instances of `types`
  // in rows of `per_row`.
  bool make(benchmark::State& state, std::span<const int> types = kInstanceTypes, int per_row = 4) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    gl = std::make_unique<test::EglContext>(1111, 500);
    if (!gl->ok()) {
      state.SkipWithError(gl->error().c_str());
      return false;
    }
    rig = std::make_unique<Rig>(test::demo_card(3.0));
    rig->load();
    rig->loop->run_pass();
    App& app = *rig->app;
    app.render.OpenGL = &host;
    app.render.opengl_3d_width.set_text("1111");
    app.render.opengl_3d_height.set_text("500");
    go_no_go_3d(app);
    enable_new_3d_system(app);
    int frames = 0, made = 0;
    for (const int type : types) {
      // Each where a right click opened the add menu: two rows over the view's left part, clear of
      // the engaged instance's menu on the right.
      app.vis3d.scene.which_3d_main_menu_x = 110 + 600 / per_row * (made % per_row);
      app.vis3d.scene.which_3d_main_menu_y = 130 + 230 * (made / per_row);
      ++made;
      CreationRequest rq;
      rq.type = type;
      if (!create_new_visualisation(app, rq)) continue;
      app.vis3d.rebuild_instance(app, app.vis3d.myVizCreated - 1);
      const int f0 = host.frames;
      for (int i = 0; i < 200 && morph_in_progress(app); ++i) rig->loop->run_pass();
      frames += host.frames - f0;
    }
    for (int i = 0; i < 5; ++i) rig->loop->run_pass();
    creation_frames = frames / static_cast<double>(types.size());
    return true;
  }
  ~EightInstanceScene() {
    if (rig) rig->app->render.OpenGL = nullptr;
  }
};

// The scene with the demo card's eight instances (the kinds above, each over the 432,000 events
// of the 3-hour card loaded as one split) shown at 1111 x 500 and drawn in an EGL surfaceless
// context (Mesa's software renderer; LP_NUM_THREADS=2 as on the goal's machine). Counters:
//   idle_pass_cpu_ms    CPU time of a main-loop pass in which nothing changed (goal: under 1 ms);
//   idle_pass_frames    frames such passes draw (goal: 0);
//   frame_ms            a frame of the eight instances;
//   creation_frames     frames drawn from an instance's creation until its morph has ended, the
//                       mean over the eight: the blending kinds morph to their picture within
//                       about 0.6 s of frames (one frame when a frame takes that long), the others
//                       have no picture between two builds and draw none.
void BM_SceneOfEightDemoCardInstances(benchmark::State& state) {
  EightInstanceScene scene;
  if (!scene.make(state)) return;
  Rig& rig = *scene.rig;
  App& app = *rig.app;
  const test::FakeGlHost& host = scene.host;
  double frame_ms = 0;
  {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
      app.mainloop.opengl_state_change = true;
      call_opengl_create(app);
      glFinish();
    }
    frame_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 3;
  }

  constexpr int kPasses = 200;
  double idle_cpu = 0;
  long passes = 0, idle_frames = 0;
  for (auto _ : state) {
    const int f0 = host.frames;
    const double c0 = cpu_ms();
    for (int i = 0; i < kPasses; ++i) rig.loop->run_pass();
    idle_cpu += cpu_ms() - c0;
    idle_frames += host.frames - f0;
    passes += kPasses;
  }
  state.counters["instances"] = app.vis3d.myVizCreated;
  state.counters["idle_pass_cpu_ms"] = idle_cpu / static_cast<double>(passes);
  state.counters["idle_pass_frames"] = static_cast<double>(idle_frames);
  state.counters["frame_ms"] = frame_ms;
  state.counters["creation_frames"] = scene.creation_frames;
}
BENCHMARK(BM_SceneOfEightDemoCardInstances)->Unit(benchmark::kMillisecond)->Iterations(3);

// The pixel of scene point p in the 1111 x 500 view.
SceneMouse mouse_at(ScenePt p, unsigned buttons = 0) {
  SceneMouse m;
  m.x = static_cast<int>(std::lround(p.x * 500 / 3.0 + 1111 / 2.0));
  m.y = static_cast<int>(std::lround(500 / 2.0 - p.y * 500 / 3.0));
  m.buttons = buttons;
  return m;
}

// A click on a menu row of one of the eight instances above (the 3-hour card, 432,000 events):
// the XYZ plot engaged by a click on it, then clicks on its row "Colour map", which rebuilds it on
// the release. Each iteration is one click. Counters (means over the clicks):
//   effect_frames   frames drawn from the release until the first one drawn after the rebuild
//                   (goal: 1, the next frame shows the click's effect);
//   effect_passes   main-loop passes run before that frame (0: the release's own frame);
//   press_frames    frames the press drew (the row's light and the "Building ..." sign);
//   press_ms        the press with its frame; release_ms the release: the rebuild (build_ms) and
//                   the frame after it;
//   morph_frames    frames after that one until the plot's morph to its new colours has ended.
void BM_ClickOnAMenuRowOfOneOfEightDemoCardInstances(benchmark::State& state) {
  EightInstanceScene scene;
  if (!scene.make(state)) return;
  Rig& rig = *scene.rig;
  App& app = *rig.app;
  const test::FakeGlHost& host = scene.host;
  const Visualisation& plot = app.vis3d.myViz[0];
  SceneMouse on_plot;
  on_plot.x = plot.screen_x;
  on_plot.y = plot.screen_y;
  on_plot.buttons = kMouseLeft;
  panel1_MouseDown(app, on_plot);
  panel1_MouseUp(app, on_plot);
  if (app.vis3d.which_3d_engaged != 1 || plot.type != 2) {
    state.SkipWithError("the XYZ plot was not engaged by a click on it");
    return;
  }
  for (int i = 0; i < 200 && morph_in_progress(app); ++i) rig.loop->run_pass();
  // Each build records the frames drawn when it ended and its time.
  int built_at_frames = -1;
  double build_ms = 0;
  for (auto& [name, fn] : app.builders.builder_table)
    fn = [&, inner = fn](App& a, int k) {
      const auto t0 = std::chrono::steady_clock::now();
      if (inner) inner(a, k);
      build_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      built_at_frames = host.frames;
    };
  const double half_width = scene_half_width(1111, 500);
  double press_ms = 0, release_ms = 0;
  long press_frames = 0, effect_frames = 0, effect_passes = 0, morph_frames = 0, clicks = 0;
  for (auto _ : state) {
    const MenuRow* row = nullptr;
    const std::vector<MenuRow> rows = engaged_menu_rows(app, half_width);
    for (const MenuRow& r : rows)
      if (!r.header && r.text.rfind("Colour map", 0) == 0) row = &r;
    if (row == nullptr) {
      state.SkipWithError("no row \"Colour map\"");
      return;
    }
    const SceneMouse m = mouse_at({row->box.cx - 0.1, row->box.cy}, kMouseLeft);
    panel1_MouseMove(app, mouse_at({row->box.cx - 0.1, row->box.cy}));
    built_at_frames = -1;
    const int f0 = host.frames;
    const auto t0 = std::chrono::steady_clock::now();
    panel1_MouseDown(app, m);
    glFinish();
    const auto t1 = std::chrono::steady_clock::now();
    const int f1 = host.frames;
    panel1_MouseUp(app, m);
    glFinish();
    const auto t2 = std::chrono::steady_clock::now();
    int passes = 0;
    for (; passes < 100 && (built_at_frames < 0 || host.frames <= built_at_frames); ++passes) rig.loop->run_pass();
    const int effect = host.frames;
    for (int i = 0; i < 200 && morph_in_progress(app); ++i) rig.loop->run_pass();
    press_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    release_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
    press_frames += f1 - f0;
    effect_frames += effect - f1;
    effect_passes += passes;
    morph_frames += host.frames - effect;
    ++clicks;
  }
  const auto n = static_cast<double>(std::max(clicks, 1L));
  state.counters["effect_frames"] = static_cast<double>(effect_frames) / n;
  state.counters["effect_passes"] = static_cast<double>(effect_passes) / n;
  state.counters["press_frames"] = static_cast<double>(press_frames) / n;
  state.counters["press_ms"] = press_ms / n;
  state.counters["release_ms"] = release_ms / n;
  state.counters["build_ms"] = build_ms / n;
  state.counters["morph_frames"] = static_cast<double>(morph_frames) / n;
}
BENCHMARK(BM_ClickOnAMenuRowOfOneOfEightDemoCardInstances)->Unit(benchmark::kMillisecond)->Iterations(3);

// Nine instances of the demo card (the eight kinds above and a second XYZ plot, each over the
// 432,000 events of the 3-hour card loaded as one split) at 1111 x 500 under Mesa's software
// renderer, and what a researcher does with them through the mouse. Each iteration, in one run:
//   scene_frame_ms       a whole frame of the nine (asked for as a load or a page control asks,
//                        drawn keeping nothing, so that every instance is drawn);
//   menu_alone_ms        a frame of the XYZ plot's menu alone (the set-up and the menu's layer;
//                        the mean of four);
//   over_scene_ms        a frame of every layer drawn over the scene (buttons, name tags, menu)
//                        without the scene (the mean of four);
//   hover_ms             the pointer moved from one row of that menu onto another: its frame (the
//                        mean of six; hover_over_menu = hover_ms / menu_alone_ms, goal at most 1.5;
//                        hover_over_panels the share of those frames drawn over the kept panels);
//   row_click_ms         press and release on "Rename" (the mean of four), which rebuilds nothing
//                        and opens the scene's keyboard, with their frames (row_click_frames; the press's frame
//                        shows the keyboard); row_click_over_menu = the press's frame over
//                        menu_alone_ms (goal at most 1.5); row_click_over_panels the share of
//                        the press's and release's frames drawn over the kept panels;
//   rebuild_click_ms     press and release on "Colour map", which rebuilds the plot on the
//                        release: over its rebuild (rebuild_ms) plus scene_frame_ms as
//                        rebuild_click_over_goal (goal at most 1);
//   engage_ms            a click on the ball, which engages it: its menu in the press's frame
//                        (engage_menu_frame 1 when that frame shows it); engage_over_menu the
//                        press's frame over menu_alone_ms;
//   line_up_ms           press and release on "Line up": every instance to its place, over
//                        scene_frame_ms as line_up_over_scene (goal at most 2).
void BM_NineDemoCardInstancesAnswerTheMouse(benchmark::State& state) {
  constexpr int kNineTypes[] = {2, 3, 4, 8, 6, 7, 11, 9, 2};
  EightInstanceScene scene;
  if (!scene.make(state, kNineTypes, 5)) return;
  Rig& rig = *scene.rig;
  App& app = *rig.app;
  const test::FakeGlHost& host = scene.host;
  if (app.vis3d.myVizCreated != 9) {
    state.SkipWithError("not nine instances");
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto ms_since = [](Clock::time_point t0) {
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  const auto settle = [&] {
    for (int i = 0; i < 200 && morph_in_progress(app); ++i) rig.loop->run_pass();
  };
  const auto click_at = [&](SceneMouse m, double& press_ms, double& release_ms) {
    m.buttons = kMouseLeft;
    auto t0 = Clock::now();
    panel1_MouseDown(app, m);
    press_ms = ms_since(t0);
    t0 = Clock::now();
    panel1_MouseUp(app, m);
    release_ms = ms_since(t0);
  };
  const double half_width = scene_half_width(1111, 500);
  const auto row_point = [&](const char* caption) -> std::optional<SceneMouse> {
    for (const MenuRow& r : engaged_menu_rows(app, half_width))
      if (!r.header && r.text.rfind(caption, 0) == 0) return mouse_at({r.box.cx - 0.1, r.box.cy});
    return std::nullopt;
  };
  const auto engage = [&](int k) {
    SceneMouse m;
    m.x = app.vis3d.myViz[static_cast<std::size_t>(k)].screen_x;
    m.y = app.vis3d.myViz[static_cast<std::size_t>(k)].screen_y;
    double p = 0, r = 0;
    click_at(m, p, r);
    settle();
    return p;
  };
  // Each build's time.
  double build_ms = 0;
  for (auto& [name, fn] : app.builders.builder_table)
    fn = [&build_ms, inner = fn](App& a, int k) {
      const auto t0 = Clock::now();
      if (inner) inner(a, k);
      build_ms += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
  double scene_ms = 0, menu_ms = 0, over_ms = 0, hover_ms = 0, row_press_ms = 0, row_click_ms = 0, row_click_frames = 0;
  double rebuild_click_ms = 0, rebuild_ms = 0, engage_ms = 0, engage_menu = 0, line_up_ms = 0;
  double hover_over_panels = 0, row_click_over_panels = 0;
  long rounds = 0;
  for (auto _ : state) {
    engage(0);
    if (app.vis3d.which_3d_engaged != 1) {
      state.SkipWithError("the XYZ plot was not engaged by a click on it");
      return;
    }
    // A whole frame: every instance drawn (keeping nothing, so that no kept pixels stand for any).
    app.render.keep_pixels = false;
    auto t0 = Clock::now();
    app.mainloop.opengl_state_change = true;
    call_opengl_create(app);
    scene_ms += ms_since(t0);
    app.render.keep_pixels = true;
    // The menu's frame alone, and the frame of everything drawn over the scene without it: each
    // the mean of a few frames, as the hovers and clicks they are set against are.
    const auto frame_of = [&](std::initializer_list<std::string_view> names) {
      Render3dState& r = app.render;
      std::vector<RenderLayer> layers = std::move(r.render_layers);
      for (const RenderLayer& l : layers)
        if (std::find(names.begin(), names.end(), l.name) != names.end()) r.render_layers.push_back(l);
      for (RenderLayer& l : r.render_layers) l.over_scene = false;  // nothing kept
      constexpr int kFrames = 4;
      double ms = 0;
      for (int i = 0; i < kFrames; ++i) {
        const auto t = Clock::now();
        app.mainloop.opengl_state_change = true;
        call_opengl_create(app);
        ms += ms_since(t);
      }
      r.render_layers = std::move(layers);
      return ms / kFrames;
    };
    menu_ms += frame_of({"frame_set_up", "instance_menus"});
    over_ms += frame_of({"frame_set_up", "statistics_table", "strip_controls", "global_buttons",
                         "help_designer_keyboard_panels", "instance_menus", "scene_keyboard", "axis_gizmo",
                         "main_menu_keypads_limits"});
    app.mainloop.opengl_state_change = true;
    call_opengl_create(app);
    // Hovers between two rows.
    const auto del = row_point("Delete"), copy = row_point("Copy instance");
    if (!del || !copy) {
      state.SkipWithError("no rows \"Delete\" and \"Copy instance\"");
      return;
    }
    constexpr int kHovers = 6;
    double hover = 0;
    const int hover_frames0 = host.frames, hover_panels0 = app.render.panels_frames_drawn;
    for (int i = 0; i < kHovers; ++i) {
      t0 = Clock::now();
      panel1_MouseMove(app, i % 2 ? *del : *copy);
      hover += ms_since(t0);
    }
    hover_ms += hover / kHovers;
    hover_over_panels += static_cast<double>(app.render.panels_frames_drawn - hover_panels0) /
                         std::max(host.frames - hover_frames0, 1);
    // A row that rebuilds nothing: "Rename" opens the scene's keyboard.
    {
      const auto rename = row_point("Rename");
      if (!rename) {
        state.SkipWithError("no row \"Rename\"");
        return;
      }
      panel1_MouseMove(app, *rename);
      constexpr int kClicks = 4;
      const int f0 = host.frames, panels0 = app.render.panels_frames_drawn;
      for (int i = 0; i < kClicks; ++i) {
        double p = 0, r = 0;
        click_at(*rename, p, r);
        row_press_ms += p / kClicks;
        row_click_ms += (p + r) / kClicks;
        app.render.scene.which_3d_name_instance_keyboard_selected = false;  // closed again, as Escape does
      }
      row_click_over_panels += static_cast<double>(app.render.panels_frames_drawn - panels0) / std::max(host.frames - f0, 1);
      row_click_frames += static_cast<double>(host.frames - f0) / kClicks;
    }
    // A row that rebuilds the plot.
    {
      const auto colour = row_point("Colour map");
      if (!colour) {
        state.SkipWithError("no row \"Colour map\"");
        return;
      }
      panel1_MouseMove(app, *colour);
      build_ms = 0;
      double p = 0, r = 0;
      click_at(*colour, p, r);
      rebuild_click_ms += p + r;
      rebuild_ms += build_ms;
      settle();
    }
    // The ball engaged by a click on it.
    {
      const int f0 = host.frames;
      SceneMouse m;
      m.x = app.vis3d.myViz[1].screen_x;
      m.y = app.vis3d.myViz[1].screen_y;
      m.buttons = kMouseLeft;
      t0 = Clock::now();
      panel1_MouseDown(app, m);
      engage_ms += ms_since(t0);
      engage_menu += host.frames == f0 + 1 && app.vis3d.which_3d_engaged == 2 ? 1 : 0;
      panel1_MouseUp(app, m);
      settle();
    }
    // "Line up".
    {
      const auto line_up = row_point("Line up");
      if (!line_up) {
        state.SkipWithError("no row \"Line up\"");
        return;
      }
      panel1_MouseMove(app, *line_up);
      double p = 0, r = 0;
      click_at(*line_up, p, r);
      line_up_ms += p + r;
      settle();
    }
    ++rounds;
  }
  const double n = static_cast<double>(std::max(rounds, 1L));
  state.counters["scene_frame_ms"] = scene_ms / n;
  state.counters["menu_alone_ms"] = menu_ms / n;
  state.counters["over_scene_ms"] = over_ms / n;
  state.counters["hover_ms"] = hover_ms / n;
  state.counters["hover_over_menu"] = hover_ms / menu_ms;
  state.counters["hover_over_panels"] = hover_over_panels / n;
  state.counters["row_click_ms"] = row_click_ms / n;
  state.counters["row_click_frames"] = row_click_frames / n;
  state.counters["row_click_over_menu"] = row_press_ms / menu_ms;
  state.counters["row_click_over_panels"] = row_click_over_panels / n;
  state.counters["rebuild_click_ms"] = rebuild_click_ms / n;
  state.counters["rebuild_ms"] = rebuild_ms / n;
  state.counters["rebuild_click_over_goal"] = rebuild_click_ms / (rebuild_ms + scene_ms);
  state.counters["engage_ms"] = engage_ms / n;
  state.counters["engage_menu_frame"] = engage_menu / n;
  state.counters["engage_over_menu"] = engage_ms / menu_ms;
  state.counters["line_up_ms"] = line_up_ms / n;
  state.counters["line_up_over_scene"] = line_up_ms / scene_ms;
}
BENCHMARK(BM_NineDemoCardInstancesAnswerTheMouse)->Unit(benchmark::kMillisecond)->Iterations(2);

// Nine demo-card instances as above, the XYZ plot turned by the hand: a press on it, moves with
// the button held, a release. Each iteration drags twice in turns, keeping pixels and keeping
// nothing (which goes first changes every iteration), so that both meet the same load:
//   drag_frame_ms          a move's frame while the hand turns the plot, the rest of the scene put
//                          back (the first move of a drag keeps it; the mean over the moves);
//   drag_frame_unkept_ms   the same frames keeping nothing: every instance drawn;
//   drag_over_unkept       the ratio (goal: well under 1: the other eight are not drawn again);
//   over_kept_rest         the share of the moves' frames drawn over the kept rest;
//   release_over_unkept    the release's frame, which ends the movement and reads the scene back
//                          for the hovers after it (the whole scene drawn), over the same frame
//                          keeping nothing (goal: at most 1.05);
//   whole_over_unkept      a whole frame that draws every instance and reads the scene back (two
//                          instances nudged before it, as a click that changes the scene asks for
//                          one) over the same frame keeping nothing (goal: at most 1.05).
void BM_NineDemoCardInstancesOneTurnedByHand(benchmark::State& state) {
  constexpr int kNineTypes[] = {2, 3, 4, 8, 6, 7, 11, 9, 2};
  constexpr int kMoves = 8, kWholeFrames = 4;
  EightInstanceScene scene;
  if (!scene.make(state, kNineTypes, 5)) return;
  Rig& rig = *scene.rig;
  App& app = *rig.app;
  if (app.vis3d.myVizCreated != 9) {
    state.SkipWithError("not nine instances");
    return;
  }
  using Clock = std::chrono::steady_clock;
  const Visualisation& plot = app.vis3d.myViz[0];
  double ms[2] = {0, 0}, release_ms[2] = {0, 0}, whole_ms[2] = {0, 0};  // [0] keeping nothing, [1] keeping
  long moves[2] = {0, 0};
  int over = 0;
  bool kept_first = true;
  for (auto _ : state) {
    for (const bool keep : {kept_first, !kept_first}) {
      app.render.keep_pixels = keep;
      SceneMouse m;
      m.x = plot.screen_x;
      m.y = plot.screen_y;
      m.buttons = kMouseLeft;
      panel1_MouseDown(app, m);
      const int over0 = app.render.others_frames_drawn;
      for (int i = 1; i <= kMoves; ++i) {
        SceneMouse to = m;
        to.x += 6 * i * (kept_first ? 1 : -1);
        to.y += 2 * i;
        const auto t0 = Clock::now();
        panel1_MouseMove(app, to);
        glFinish();
        ms[keep] += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        ++moves[keep];
      }
      over += app.render.others_frames_drawn - over0;
      const auto t0 = Clock::now();
      panel1_MouseUp(app, m);
      glFinish();
      release_ms[keep] += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      for (int i = 0; i < 3; ++i) rig.loop->run_pass();
      for (int i = 0; i < kWholeFrames; ++i) {
        // Each frame's scene new to the kept pixels (a scene drawn before could be put back).
        for (const std::size_t k : {std::size_t{1}, std::size_t{2}}) app.vis3d.myViz[k].pos_y += 0.002;
        const int read_backs = app.render.scene_read_backs;
        const auto t1 = Clock::now();
        app.mainloop.opengl_state_change = true;
        call_opengl_create(app);
        glFinish();
        whole_ms[keep] += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
        if (app.render.scene_read_backs - read_backs != (keep ? 1 : 0)) {
          state.SkipWithError("the whole frame read the scene back another number of times");
          return;
        }
      }
      for (const std::size_t k : {std::size_t{1}, std::size_t{2}}) app.vis3d.myViz[k].pos_y -= 0.002 * kWholeFrames;
    }
    kept_first = !kept_first;
  }
  app.render.keep_pixels = true;
  const double kept = ms[1] / static_cast<double>(std::max(moves[1], 1L));
  const double unkept = ms[0] / static_cast<double>(std::max(moves[0], 1L));
  state.counters["drag_frame_ms"] = kept;
  state.counters["drag_frame_unkept_ms"] = unkept;
  state.counters["drag_over_unkept"] = unkept > 0 ? kept / unkept : 0;
  state.counters["over_kept_rest"] = static_cast<double>(over) / static_cast<double>(std::max(moves[1], 1L));
  state.counters["release_over_unkept"] = release_ms[0] > 0 ? release_ms[1] / release_ms[0] : 0;
  state.counters["whole_over_unkept"] = whole_ms[0] > 0 ? whole_ms[1] / whole_ms[0] : 0;
}
BENCHMARK(BM_NineDemoCardInstancesOneTurnedByHand)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

// The demo card's eight instances at 1111 x 500 under Mesa's software renderer, a new one made as
// a researcher makes it (a right click on the scene's free part opens the add menu, a click on
// "XYZ plot") and then "Line up" clicked in its menu. Each iteration, in one run:
//   scene_frame_ms     a whole frame of the scene before the click (every instance drawn);
//   grow_ms            the press on the add menu's row: the new instance grown to its full size
//                      (grow_frames frames, grow_whole_frames of them drawing the whole scene, the
//                      others the "Building ..." sign over the kept pixels); grow_over_scene =
//                      grow_ms / scene_frame_ms (goal at most 2); grow_besides_frames_ms what the
//                      press spends besides its whole frames (the last one's cost taken for each):
//                      the new slot's pools, the placing, the frames over the kept pixels;
//   build_ms           the release, which builds the new instance and draws it;
//   line_up_ms         press and release on "Line up": every instance at its place (line_up_frames
//                      frames); line_up_over_scene = line_up_ms / scene_frame_ms (goal at most 2).
void BM_EightDemoCardInstancesGrowANewOneAndLineUp(benchmark::State& state) {
  EightInstanceScene scene;
  if (!scene.make(state)) return;
  Rig& rig = *scene.rig;
  App& app = *rig.app;
  const test::FakeGlHost& host = scene.host;
  using Clock = std::chrono::steady_clock;
  const auto ms_since = [](Clock::time_point t0) {
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  const auto settle = [&] {
    for (int i = 0; i < 200 && morph_in_progress(app); ++i) rig.loop->run_pass();
  };
  const double half_width = scene_half_width(1111, 500);
  double scene_ms = 0, grow_ms = 0, grow_frames = 0, grow_whole_frames = 0, grow_besides_frames_ms = 0, build_ms = 0,
         line_up_ms = 0, line_up_frames = 0;
  long rounds = 0;
  for (auto _ : state) {
    // A whole frame: every instance drawn (keeping nothing, so that no kept pixels stand for any).
    app.render.keep_pixels = false;
    auto t0 = Clock::now();
    app.mainloop.opengl_state_change = true;
    call_opengl_create(app);
    scene_ms += ms_since(t0);
    app.render.keep_pixels = true;
    // The add menu, opened by a right click on the black at the view's lower right corner, below
    // the engaged instance's menu.
    SceneMouse m;
    m.x = 1105;
    m.y = 497;
    m.buttons = kMouseRight;
    panel1_MouseDown(app, m);
    panel1_MouseUp(app, m);
    if (!app.vis3d.scene.which_3d_main_menu) {
      state.SkipWithError("the right click opened no add menu");
      return;
    }
    const ScenePt c = frame_pixel_to_scene(app.vis3d.scene.which_3d_main_menu_x, app.vis3d.scene.which_3d_main_menu_y,
                                           1111, 500);
    const RoundedBox line = main_menu_line_box(c, 2);
    m = mouse_at({line.cx, line.cy}, kMouseLeft);
    panel1_MouseMove(app, mouse_at({line.cx, line.cy}));
    const int made = app.vis3d.myVizCreated, f0 = host.frames, over0 = app.render.overlay_frames_drawn;
    t0 = Clock::now();
    panel1_MouseDown(app, m);
    const double press = ms_since(t0);
    const int whole = host.frames - f0 - (app.render.overlay_frames_drawn - over0);
    grow_ms += press;
    grow_frames += host.frames - f0;
    grow_whole_frames += whole;
    // What the press spends besides its whole frames (the pools of the new slot, the placing).
    grow_besides_frames_ms += press - whole * app.vis3d.animation_frame_s * 1000;
    if (app.vis3d.myVizCreated != made + 1) {
      state.SkipWithError("the add menu's row made no instance");
      return;
    }
    t0 = Clock::now();
    panel1_MouseUp(app, m);
    build_ms += ms_since(t0);
    settle();
    // "Line up" in the new instance's menu.
    std::optional<SceneMouse> line_up;
    for (const MenuRow& r : engaged_menu_rows(app, half_width))
      if (!r.header && r.text.rfind("Line up", 0) == 0) line_up = mouse_at({r.box.cx - 0.1, r.box.cy});
    if (!line_up) {
      state.SkipWithError("no row \"Line up\"");
      return;
    }
    panel1_MouseMove(app, *line_up);
    line_up->buttons = kMouseLeft;
    const int f1 = host.frames;
    t0 = Clock::now();
    panel1_MouseDown(app, *line_up);
    panel1_MouseUp(app, *line_up);
    line_up_ms += ms_since(t0);
    line_up_frames += host.frames - f1;
    settle();
    ++rounds;
  }
  const double n = static_cast<double>(std::max(rounds, 1L));
  state.counters["scene_frame_ms"] = scene_ms / n;
  state.counters["grow_ms"] = grow_ms / n;
  state.counters["grow_frames"] = grow_frames / n;
  state.counters["grow_whole_frames"] = grow_whole_frames / n;
  state.counters["grow_over_scene"] = grow_ms / scene_ms;
  state.counters["grow_besides_frames_ms"] = grow_besides_frames_ms / n;
  state.counters["build_ms"] = build_ms / n;
  state.counters["line_up_ms"] = line_up_ms / n;
  state.counters["line_up_frames"] = line_up_frames / n;
  state.counters["line_up_over_scene"] = line_up_ms / scene_ms;
}
BENCHMARK(BM_EightDemoCardInstancesGrowANewOneAndLineUp)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
