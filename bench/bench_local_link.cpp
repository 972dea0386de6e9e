// The event stream between program copies: 1,000,000 records (40 MB) with the framing of the
// exchange against the same bytes sent unframed over the same kind of socket. The reader runs on
// a thread of its own, as another copy would.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "links/pipe_link.h"

namespace {

using namespace trevant;

constexpr std::int64_t kRecords = 1000000;

// A listening socket in a folder of its own, named after the process id, with both ends of one
// connection to it. If any step fails, the constructor returns early and leaves the connections as
// they were.
struct Pair {
  std::filesystem::path folder;
  LocalServer server;
  LocalConnection writer, reader;
  Pair() {
    folder = std::filesystem::temp_directory_path() / ("bench-links-" + std::to_string(::getpid()));
    std::string error;
    if (!make_private_folder(folder, &error) || !server.listen(folder / "stream-bench", &error)) return;
    // The reader connects first, so that accept_pending finds that connection waiting and hands
    // its other end to the writer.
    if (auto c = local_connect(server.path(), &error)) reader = std::move(*c);
    auto accepted = server.accept_pending();
    if (!accepted.empty()) writer = std::move(accepted.front());
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Pair() {
    server.close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void BM_StreamFramed(benchmark::State& state) {
  Pair p;
  const std::vector<float> records(static_cast<std::size_t>(kRecords) * kStreamValuesPerRecord, 1.5f);
  for (auto _ : state) {
    std::optional<std::vector<float>> got;
    // The receiver starts before the send, so the 40 MB are drained while they are written.
    std::thread t([&] { got = receive_stream(p.reader, kRecords); });
    benchmark::DoNotOptimize(send_stream(p.writer, records));
    t.join();
    if (!got) state.SkipWithError("the exchange failed");
  }
  // The bytes per iteration are the float count times four, the same count the unframed run
  // reports.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(records.size() * sizeof(float)));
}
BENCHMARK(BM_StreamFramed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamUnframed(benchmark::State& state) {
  Pair p;
  const std::vector<float> records(static_cast<std::size_t>(kRecords) * kStreamValuesPerRecord, 1.5f);
  for (auto _ : state) {
    // The receive buffer is allocated afresh inside the timed loop, at the exact size read_exact
    // waits for.
    std::vector<float> got(records.size());
    std::thread t([&] { p.reader.read_exact(std::as_writable_bytes(std::span<float>(got))); });
    benchmark::DoNotOptimize(p.writer.write_all(std::as_bytes(std::span<const float>(records))));
    t.join();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(records.size() * sizeof(float)));
}
BENCHMARK(BM_StreamUnframed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
