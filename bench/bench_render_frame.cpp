// The 3-D frame: an empty frame with its read-back at 1111 x 500 in an EGL surfaceless context
// (Mesa's software renderer; set LP_NUM_THREADS=2 to match the goal's machine); the captured
// image's flip and swap and its inversion against a memcpy of the same bytes; and reading a mesh
// against reading its bytes.
#include <benchmark/benchmark.h>

#include "bench_files.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <vector>

#include "render/frame/frame_gl.h"
#include "render/frame/frame_rules.h"
#include "render/frame/obj_mesh.h"
#include "support/egl_context.h"

namespace trevant {
namespace {

constexpr int kWidth = 1111, kHeight = 500;
constexpr std::size_t kBytes = static_cast<std::size_t>(kWidth) * kHeight * 3;

void BM_EmptyFrameWithReadBack(benchmark::State& state) {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  test::EglContext gl(kWidth, kHeight);
  if (!gl.ok()) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  std::vector<std::uint8_t> pixels(kBytes);
  for (auto _ : state) {
    InitGL();
    ReSizeGLScene(kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmptyFrameWithReadBack)->UseRealTime();

std::vector<std::uint8_t> picture() {
  std::vector<std::uint8_t> p(kBytes);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
  return p;
}

void BM_MemcpyOfTheImage(benchmark::State& state) {
  const auto src = picture();
  std::vector<std::uint8_t> dst(kBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_MemcpyOfTheImage);

void BM_FlipAndSwap(benchmark::State& state) {
  const auto src = picture();
  std::vector<std::uint8_t> dst(kBytes);
  for (auto _ : state) {
    flip_rgb_to_bgr_top_down(src, kWidth, kHeight, dst);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_FlipAndSwap);

void BM_Invert(benchmark::State& state) {
  auto img = picture();
  for (auto _ : state) {
    invert_except_primaries(img);
    benchmark::DoNotOptimize(img.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_Invert);

// A mesh of about 100,000 vertices and as many quads.
std::string mesh_text() {
  std::ostringstream out;
  const int n = 316;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out << "v " << i * 0.01 << ' ' << j * 0.01 << ' ' << (i * j % 17) * 0.001 << '\n';
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j + 1 < n; ++j) {
      const int a = i * n + j + 1;
      out << "f " << a << "/1/1 " << a + 1 << "/2/1 " << a + n + 1 << "/3/1 " << a + n << "/4/1\n";
    }
  return out.str();
}

// The mesh as a file in the temporary folder.
const std::filesystem::path& mesh_file() {
  static const std::filesystem::path path = [] {
    const auto p = trevant::bench::bench_folder() / "bench_render_frame_mesh.obj";
    std::ofstream(p, std::ios::binary) << mesh_text();
    return p;
  }();
  return path;
}

// Argument: the most pieces the text is cut into (0: as many as the reader takes by itself; 1: one
// piece, read on the calling thread).
void BM_ReadObjMesh(benchmark::State& state) {
  const auto& path = mesh_file();
  ObjReadSettings settings;
  settings.pieces = static_cast<unsigned>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(read_obj_file(path, settings));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
// The fastest repetition too: on a machine shared with other work, the median measures the
// waits for threads the scheduler set aside as much as the reading.
double fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_ReadObjMesh)->Arg(0)->Arg(1)->UseRealTime()->ComputeStatistics("min", fastest);

// The reference: reading the same file's bytes into memory.
void BM_ReadTheBytes(benchmark::State& state) {
  const auto& path = mesh_file();
  const auto size = std::filesystem::file_size(path);
  for (auto _ : state) {
    std::string bytes(size, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadTheBytes)->ComputeStatistics("min", fastest);

// Both again, each read into memory the process has handed back to the system (as at the first
// read after the program starts), where every page is mapped anew.
void BM_ReadObjMeshIntoFreshMemory(benchmark::State& state) {
  const auto& path = mesh_file();
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(read_obj_file(path));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadObjMeshIntoFreshMemory)->UseRealTime();

void BM_ReadTheBytesIntoFreshMemory(benchmark::State& state) {
  const auto& path = mesh_file();
  const auto size = std::filesystem::file_size(path);
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
    std::string bytes(size, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadTheBytesIntoFreshMemory)->UseRealTime();

}  // namespace
}  // namespace trevant
