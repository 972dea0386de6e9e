// The link between program copies over real local sockets: two endpoints in one process, the
// peer that must answer while the other side waits running on a thread of the test.
#include "links/pipe_link.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "app/channel_table.h"
#include "app/channels.h"
#include "support/temp_dir.h"

namespace trevant {
namespace {

using namespace std::chrono_literals;
constexpr auto kShort = 200ms;  // the limit where a test waits for a peer that does not answer

struct PipeLinkTest : ::testing::Test {
  test::TempDir dir;
  std::filesystem::path folder = dir.path() / "links";
  LocalServer server;
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(make_private_folder(folder, &error)) << error;
    ASSERT_TRUE(server.listen(folder / limits_link_name(1), &error)) << error;
  }
  // A connected pair: the primary's end (accepted) and the client's end.
  std::pair<LimitsPeer, LocalConnection> pair() {
    std::string error;
    auto client = local_connect(server.path(), &error);
    EXPECT_TRUE(client) << error;
    auto accepted = server.accept_pending();
    EXPECT_EQ(accepted.size(), 1u);
    LimitsPeer peer;
    if (!accepted.empty()) peer.conn = std::move(accepted.front());
    return {std::move(peer), client ? std::move(*client) : LocalConnection{}};
  }
};

// Runs the client's side until it received something or the time is up.
ClientExchange client_until_done(LocalConnection& c, ReceivedLimits& out) {
  const auto end = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < end) {
    const auto r = receive_limits(c, out, kLocalLinkLimit);  // a loaded test machine may be slow
    if (r != ClientExchange::Nothing) return r;
    std::this_thread::sleep_for(1ms);
  }
  return ClientExchange::Nothing;
}

TEST_F(PipeLinkTest, LimitsGoFromThePrimaryToTheClient) {
  auto [peer, client] = pair();
  ReceivedLimits got;
  ClientExchange result = ClientExchange::Nothing;
  std::thread t([&, &c = client] { result = client_until_done(c, got); });
  EXPECT_EQ(send_limits(peer, {120, 4500}), Exchange::Done);
  t.join();
  EXPECT_EQ(result, ClientExchange::Received);
  EXPECT_EQ(got.left, 120);
  EXPECT_EQ(got.right, 4500);
  EXPECT_EQ(peer.Ack, 0);
}

TEST_F(PipeLinkTest, AReplyOtherThan67BringsTheAnnouncementAgain) {
  auto [peer, client] = pair();
  std::vector<std::int32_t> seen;
  std::thread t([&, &c = client] {
    std::int32_t v = 0;
    c.read_int(v), seen.push_back(v), c.write_int(66);
    c.read_int(v), seen.push_back(v), c.write_int(kPipeReady);
    c.read_int(v), seen.push_back(v), c.write_int(v);  // the count, echoed
    for (int k = 0; k < 3; ++k) c.read_int(v), seen.push_back(v);
  });
  EXPECT_EQ(send_limits(peer, {5, 9}), Exchange::Done);
  t.join();
  EXPECT_EQ(seen, (std::vector<std::int32_t>{65, 65, 2, 2, 5, 9}));
}

TEST_F(PipeLinkTest, AnAckLeftAt67SkipsTheAnnouncementAndTheClientTakesTheBareCount) {
  auto [peer, client] = pair();
  peer.Ack = kPipeReady;  // left by an exchange whose echo did not come back
  std::int32_t first = 0;
  ReceivedLimits got;
  ClientExchange result = ClientExchange::Nothing;
  std::thread t([&, &c = client] {
    // The count is the first thing the client sees; it is taken as the start of an exchange.
    while (c.is_open()) {
      if (::recv(c.fd(), &first, 4, MSG_PEEK | MSG_DONTWAIT) == 4) break;
      std::this_thread::sleep_for(1ms);
    }
    result = client_until_done(c, got);
  });
  EXPECT_EQ(send_limits(peer, {1, 2}), Exchange::Done);
  t.join();
  EXPECT_EQ(first, kPipeLimitCount);
  EXPECT_EQ(result, ClientExchange::Received);
  EXPECT_EQ(got.right, 2);
}

TEST_F(PipeLinkTest, AWrongEchoEndsTheExchangeAndTheNextOneAnnouncesAgain) {
  auto [peer, client] = pair();
  std::thread t([&, &c = client] {
    std::int32_t v = 0;
    c.read_int(v), c.write_int(kPipeReady);
    c.read_int(v), c.write_int(v + 1);  // a wrong echo
  });
  EXPECT_EQ(send_limits(peer, {1, 2}), Exchange::WrongEcho);
  t.join();
  EXPECT_EQ(peer.Ack, 3);
  std::int32_t v = 0;
  std::thread t2([&, &c = client] { c.read_int(v); });
  EXPECT_EQ(send_limits(peer, {1, 2}, kShort), Exchange::NotReady);
  t2.join();
  EXPECT_EQ(v, kPipeAnnounce);
}

// The count sized an allocation: a huge count is refused and answered so that the primary stops.
TEST_F(PipeLinkTest, ClientRefusesACountOtherThanTwo) {
  auto [peer, client] = pair();
  std::int32_t reply = 0;
  std::thread t([&, &c = peer.conn] {
    std::int32_t v = 0;
    c.write_int(kPipeAnnounce), c.read_int(v);
    c.write_int(std::numeric_limits<std::int32_t>::max()), c.read_int(reply);
  });
  ReceivedLimits got;
  EXPECT_EQ(client_until_done(client, got), ClientExchange::Refused);
  t.join();
  EXPECT_NE(reply, std::numeric_limits<std::int32_t>::max());
}

TEST_F(PipeLinkTest, PeersThatAreAbsentSilentOrGoneCostAtMostTheLimit) {
  // The outcomes are asserted; the bounds of seconds only catch a hang (latency is measured in
  // the benchmarks, not here).
  std::string error;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(local_connect(folder / limits_link_name(4), &error)) << "nobody serves limits-4";
  EXPECT_NE(error.find(limits_link_name(4)), std::string::npos) << "the refusal names the link: " << error;
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);

  auto [silent, c1] = pair();
  const auto t1 = std::chrono::steady_clock::now();
  EXPECT_EQ(send_limits(silent, {1, 2}, kShort), Exchange::NotReady);
  EXPECT_LT(std::chrono::steady_clock::now() - t1, kShort + 2s);

  auto [gone, c2] = pair();
  c2.close();
  EXPECT_EQ(send_limits(gone, {1, 2}, kShort), Exchange::Closed) << "no SIGPIPE, no wait";
  ReceivedLimits got;
  silent.conn.close();
  EXPECT_EQ(receive_limits(c1, got), ClientExchange::Closed);
}

TEST(HoldReceivedLimits, KeepTheViewInsideTheSplit) {
  struct Case {
    std::int32_t left, right;
    std::int64_t events;
    std::optional<std::pair<std::int32_t, std::int32_t>> view;
  } cases[] = {
      {10, 50, 100, {{10, 50}}},
      {10, 99, 100, {{10, 99}}},
      {10, 5000, 100, {{10, 99}}},   // a right limit past the end gives the last event
      {99, 5000, 100, {{98, 99}}},   // the left one stays before it
      {-20, 30, 100, {{0, 30}}},
      {30, 30, 100, std::nullopt},   // no view
      {40, 30, 100, std::nullopt},
      {-9, -1, 100, std::nullopt},
      {0, 1, 1, std::nullopt},       // a split of one event has no view to move
  };
  for (const auto& c : cases) {
    const auto v = hold_received_limits({c.left, c.right}, c.events);
    ASSERT_EQ(v.has_value(), c.view.has_value()) << c.left << " " << c.right;
    if (v) {
      EXPECT_EQ(std::make_pair(v->left, v->right), *c.view) << c.left << " " << c.right;
    }
  }
}

TEST_F(PipeLinkTest, TenThousandStreamRecordsArriveBitExact) {
  LocalServer stream;
  std::string error;
  ASSERT_TRUE(stream.listen(folder / stream_link_name(1234), &error)) << error;
  auto reader = local_connect(stream.path(), &error);
  ASSERT_TRUE(reader) << error;
  auto writers = stream.accept_pending();
  ASSERT_EQ(writers.size(), 1u);
  std::vector<float> records(10000 * kStreamValuesPerRecord);
  for (std::size_t i = 0; i < records.size(); ++i)
    records[i] = std::bit_cast<float>(static_cast<std::uint32_t>(i * 2654435761u));  // every bit pattern kind
  std::optional<std::vector<float>> got;
  std::thread t([&, &r = *reader] { got = receive_stream(r, 100000); });
  EXPECT_EQ(send_stream(writers.front(), records), Exchange::Done);
  t.join();
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), records.size());
  EXPECT_EQ(std::memcmp(got->data(), records.data(), records.size() * sizeof(float)), 0);
}

TEST(StreamRecords, ScaleTheChannelsOfTheView) {
  const std::int64_t n = 4;
  std::vector<std::int32_t> data(static_cast<std::size_t>(kNumberOfChannels * n), 0);
  ChannelBlock block{data.data(), n};
  block.channel(CH_ACC_STATIC_X)[2] = 4096;
  block.channel(CH_MAG_X + 2)[2] = 8192 + 100;
  block.channel(CH_VEDBA)[2] = 2048;
  block.channel(CH_TEMPERATURE)[2] = 25000;
  block.channel(CH_PRESSURE)[2] = 3000000;
  block.channel(CH_MARKED_EVENTS)[2] = 7;
  const auto r = stream_records(block, 1, 3, {0, 0, 100});
  ASSERT_EQ(r.size(), 30u);
  const std::vector<float> second(r.begin() + 10, r.begin() + 20);
  EXPECT_EQ(second, (std::vector<float>{1, 0, 0, 0, 0, 2, 0.5f, 2.5f, 3, 7}));
  EXPECT_TRUE(stream_records(block, 2, 4, {}).empty()) << "a view past the split";
}

TEST(LocalPeers, AnotherUserIsRefused) {
  const uid_t me = ::getuid();
  EXPECT_TRUE(local_peer_allowed({1, me, 0}, me));
  EXPECT_FALSE(local_peer_allowed({1, me + 1, 0}, me));
  int sv[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  const auto c = local_peer_credentials(sv[0]);
  ::close(sv[0]);
  ::close(sv[1]);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->uid, me);
  EXPECT_EQ(c->pid, ::getpid());
}

TEST(LocalFolders, ThePrivateFolderIsClosedToOthersAndALinkIsRefused) {
  test::TempDir dir;
  std::string error;
  const auto open = dir.path() / "open";
  std::filesystem::create_directory(open);
  std::filesystem::permissions(open, std::filesystem::perms::all);
  ASSERT_TRUE(make_private_folder(open, &error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(open.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const auto link = dir.path() / "link";
  std::filesystem::create_directory_symlink(open, link);
  EXPECT_FALSE(make_private_folder(link, &error));
  EXPECT_FALSE(make_private_folder(dir.file("f"), &error) && std::filesystem::is_regular_file(dir.file("f")));
}

TEST_F(PipeLinkTest, AStaleSocketFileIsReplacedAndALiveServerKept) {
  // A copy that ended without removing its socket file.
  const auto stale = folder / limits_link_name(2);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, stale.c_str(), sizeof a.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::close(fd);
  std::string error;
  LocalServer second;
  EXPECT_TRUE(second.listen(stale, &error)) << error;
  LocalServer third;
  EXPECT_FALSE(third.listen(server.path(), &error)) << "limits-1 is served";
  EXPECT_NE(error.find("another copy"), std::string::npos) << error;
}

// A primary that sent garbage kept the client's call looping for as long as it sent (12 s in one
// call); one that stalled inside an exchange cost 2 s on every pass and was kept. Each call now
// has one limit and a bound on messages that are no part of the exchange, and tells the caller
// the primary broke the exchange.
TEST_F(PipeLinkTest, APrimaryThatSendsGarbageOrStallsEndsTheClientsCallWithinItsBound) {
  struct Case {
    const char* what;
    std::function<void(LocalConnection&, const std::atomic<bool>& stop)> primary;
    ClientExchange expected;
  };
  const auto write_bytes = [](LocalConnection& c, std::initializer_list<unsigned char> bytes) {
    for (const unsigned char b : bytes) c.write_all(std::as_bytes(std::span(&b, 1)));
  };
  const Case cases[] = {
      {"garbage",
       [](LocalConnection& c, const std::atomic<bool>& stop) {
         while (!stop && c.write_int(1234, 10ms) != LinkIo::Closed) {
         }
       },
       ClientExchange::Broken},
      {"endless announcements",
       [](LocalConnection& c, const std::atomic<bool>& stop) {
         while (!stop && c.write_int(kPipeAnnounce, 10ms) != LinkIo::Closed) {
         }
       },
       ClientExchange::Broken},
      {"half a count",
       [&](LocalConnection& c, const std::atomic<bool>&) {
         std::int32_t v = 0;
         c.write_int(kPipeAnnounce), c.read_int(v);
         write_bytes(c, {2, 0});
       },
       ClientExchange::TimedOut},
      {"an announcement a byte at a time, for ever",
       [&](LocalConnection& c, const std::atomic<bool>& stop) {
         c.write_int(kPipeAnnounce);
         while (!stop) {
           write_bytes(c, {kPipeAnnounce});
           std::this_thread::sleep_for(20ms);
           write_bytes(c, {0});
           std::this_thread::sleep_for(20ms);
           write_bytes(c, {0, 0});
         }
       },
       ClientExchange::TimedOut},
      {"no echo of the echo",
       [](LocalConnection& c, const std::atomic<bool>&) {
         std::int32_t v = 0;
         c.write_int(kPipeAnnounce), c.read_int(v), c.write_int(kPipeLimitCount), c.read_int(v);
       },
       ClientExchange::TimedOut},
  };
  for (const Case& k : cases) {
    auto [peer, client] = pair();
    std::atomic<bool> stop{false};
    std::thread primary([&, &c = peer.conn] { k.primary(c, stop); });
    // The primary's first message is there before the client looks.
    pollfd p{client.fd(), POLLIN, 0};
    ::poll(&p, 1, 2000);
    std::this_thread::sleep_for(20ms);
    ReceivedLimits got;
    const auto t0 = std::chrono::steady_clock::now();
    const ClientExchange r = receive_limits(client, got, kShort);
    const auto took = std::chrono::steady_clock::now() - t0;
    stop = true;
    client.close();
    primary.join();
    EXPECT_EQ(r, k.expected) << k.what << ": " << client_exchange_text(r);
    EXPECT_LT(took, kShort + 2s) << k.what << ": the bound only catches a hang";
  }
}

}  // namespace
}  // namespace trevant
