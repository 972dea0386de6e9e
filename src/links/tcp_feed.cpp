#include "links/tcp_feed.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace trevant {

std::optional<std::array<std::uint8_t, 2>> marked_event_message(std::int32_t value) {
  if (value < 0 || value > 9) return std::nullopt;
  return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>('0' + value), 0};
}

MarkedEventFeed::~MarkedEventFeed() { stop(); }

namespace {

// Reads and drops what the listener sent; true when it has closed its side.
bool drop_received(int fd) {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n == 0) return true;
    return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
  }
}

}  // namespace

std::uint64_t MarkedEventFeed::stop() {
  if (fd_ < 0) return 0;
  // Closing with unread bytes from the listener, or while it still talks, makes the system reset
  // the connection, and the messages still on their way are lost. So: no more sending, then read
  // what the listener has to say while it takes our messages, until it closes too. The wait ends
  // early only when the listener takes nothing for kMarkedEventFeedDrainLimit, or after
  // kMarkedEventFeedStopLimit in all.
  ::shutdown(fd_, SHUT_WR);
  const auto outgoing = [this] {
    int bytes = 0;
    return ::ioctl(fd_, SIOCOUTQ, &bytes) == 0 ? std::max(bytes, 0) : 0;
  };
  using Clock = std::chrono::steady_clock;
  const auto give_up = Clock::now() + kMarkedEventFeedStopLimit;
  auto idle_until = Clock::now() + kMarkedEventFeedDrainLimit;
  int waiting = outgoing();
  bool closed = false;
  while (!(closed = drop_received(fd_))) {
    const auto now = Clock::now();
    if (const int left_out = outgoing(); left_out < waiting) {  // the listener took some: it is alive
      waiting = left_out;
      idle_until = now + kMarkedEventFeedDrainLimit;
    }
    const auto until = std::min(idle_until, give_up);
    if (now >= until) break;
    // Input wakes the wait; the queue shrinking does not, so it is looked at every few ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 1, 5))) < 0 && errno != EINTR) break;
  }
  // What the system has not had acknowledged is on its way: with no unread input the close is
  // orderly and a listener that reads on gets it, but nothing here can confirm that. (The count
  // may include the end-of-stream mark: messages are 2 bytes.)
  const std::uint64_t unconfirmed = std::min(static_cast<std::uint64_t>(outgoing()) / 2, sent_);
  not_confirmed_ += unconfirmed;
  if (tail_) ++not_sent_;  // half a message, never counted sent
  tail_.reset();
  if (!closed) drop_received(fd_);  // input unread at the close would reset the connection
  ::close(fd_);
  fd_ = -1;
  return unconfirmed;
}

bool MarkedEventFeed::connect_loopback(int port, std::chrono::milliseconds limit) {
  stop();
  sent_ = not_sent_ = not_confirmed_ = 0;
  if (port < 1 || port > 65535) return false;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A small send buffer: messages a slow listener has not taken pile up only so far (later ones
  // are counted not sent), so that stopping can wait for those on their way to arrive.
  const int send_buffer = kMarkedEventFeedSendBuffer;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &send_buffer, sizeof send_buffer);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS) {
      ::close(fd);
      return false;
    }
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t len = sizeof error;
    if (::poll(&p, 1, static_cast<int>(limit.count())) != 1 ||
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
      ::close(fd);
      return false;
    }
  }
  fd_ = fd;
  return true;
}

FeedSend MarkedEventFeed::send(std::int32_t value) {
  if (fd_ < 0) return FeedSend::NotSent;
  const auto message = marked_event_message(value);
  if (!message) return FeedSend::NotSent;
  drop_received(fd_);  // whatever the listener sends is not for us; it must not pile up
  // Returns the bytes the system took (0 when it had no room), or -1 when the listener is gone.
  const auto put = [this](const std::uint8_t* bytes, std::size_t size) -> ssize_t {
    const ssize_t n = ::send(fd_, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return n;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
  };
  if (tail_) {  // the rest of a message the system took half of goes first
    const ssize_t n = put(&*tail_, 1);
    if (n < 0) {
      stop();
      return FeedSend::Failed;
    }
    if (n == 0) {
      ++not_sent_;
      return FeedSend::NotSent;
    }
    tail_.reset();
    ++sent_;
  }
  const ssize_t n = put(message->data(), message->size());
  if (n < 0) {
    stop();
    return FeedSend::Failed;
  }
  if (n == static_cast<ssize_t>(message->size())) {
    ++sent_;
    return FeedSend::Sent;
  }
  // A full send buffer means the listener is slow, not gone: this value is skipped (or finished
  // with the next one when half of it went).
  if (n == 1) tail_ = (*message)[1];
  else ++not_sent_;
  return FeedSend::NotSent;
}

void tcp_feed_start(MarkedEventFeed& feed, bool ticked, int port, platform::Console& console) {
  if (const std::uint64_t unconfirmed = feed.stop(); unconfirmed > 0)
    console.write_line("Marked-event feed closed: " + std::to_string(unconfirmed) +
                       " message(s) sent but not confirmed by the listener");
  if (!ticked) return;
  console.write_line("Start network");
  if (!feed.connect_loopback(port)) console.write_line("Network failed to start");
  console.write_line("Initial network client started");
}

void tcp_white_line_message(MarkedEventFeed& feed, std::int32_t value, platform::Console& console) {
  if (feed.send(value) == FeedSend::Failed)
    console.write_line("Unable to write Marked Events to Netwrk Stream 127.0.0.1");
}

}  // namespace trevant
