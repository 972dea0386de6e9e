#include "links/tcp_feed.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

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

void MarkedEventFeed::stop() {
  if (fd_ < 0) return;
  // Closing with unread bytes from the listener makes the system reset the connection, and the
  // last messages, still on their way, are lost. So: no more sending, read what the listener has
  // to say until it closes too (or the limit passes), then close.
  ::shutdown(fd_, SHUT_WR);
  const auto deadline = std::chrono::steady_clock::now() + kMarkedEventFeedDrainLimit;
  while (!drop_received(fd_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
  }
  ::close(fd_);
  fd_ = -1;
}

bool MarkedEventFeed::connect_loopback(int port, std::chrono::milliseconds limit) {
  stop();
  if (port < 1 || port > 65535) return false;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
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
  const ssize_t n = ::send(fd_, message->data(), message->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n == static_cast<ssize_t>(message->size())) return FeedSend::Sent;
  // A full send buffer means the listener is slow, not gone: this value is skipped.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return FeedSend::NotSent;
  stop();
  return FeedSend::Failed;
}

void tcp_feed_start(MarkedEventFeed& feed, bool ticked, int port, platform::Console& console) {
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
