/*
 * Implements the local links. A private folder holds the socket names, a server binds a Unix
 * stream socket there and hands out only connections from the same user, and a connection moves
 * bytes and little-endian int32 messages. Every socket is made non-blocking and close-on-exec, so
 * each read or write loop tries the call, waits with poll up to a limit on EAGAIN, and then
 * retries. Any other failure closes the connection and reports Closed. Both accept and connect
 * check the peer through SO_PEERCRED. A LocalConnection owns its descriptor and closes it when
 * destroyed or move-assigned over.
 */
#include "links/local_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace trevant {
namespace {

using Clock = std::chrono::steady_clock;

// Always returns false, so callers can write `return fail(...)`; `error` may be null, and then the
// reason is dropped.
bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

std::optional<sockaddr_un> address_of(const std::filesystem::path& path, std::string* error) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string s = path.string();
  // sun_path must hold the name plus a terminating zero; because `a` is zeroed, copying only
  // s.size() bytes leaves that zero in place. An empty name is refused too.
  if (s.empty() || s.size() >= sizeof a.sun_path) {
    fail(error, "socket name too long: " + s);
    return std::nullopt;
  }
  std::memcpy(a.sun_path, s.data(), s.size());
  return a;
}

// Waits for `events` on the descriptor at most `limit`; true when they came.
bool wait_for(int fd, short events, std::chrono::milliseconds limit) {
  // The deadline is fixed once, so retries after EINTR do not stretch the total wait; `left` is
  // clamped at 0 so a late retry polls without waiting. poll also reports hang-up and error, which
  // return true here; the caller's next send or recv then sees the failure.
  const auto deadline = Clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

// Only the user id is compared; pid and gid play no part.
bool local_peer_allowed(const PeerCredentials& peer, uid_t own_uid) { return peer.uid == own_uid; }

std::optional<PeerCredentials> local_peer_credentials(int fd) {
  ucred c{};
  socklen_t len = sizeof c;
  // The length check refuses a reply shorter than ucred, so no field is read half-filled.
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &c, &len) != 0 || len != sizeof c) return std::nullopt;
  return PeerCredentials{c.pid, c.uid, c.gid};
}

bool make_private_folder(const std::filesystem::path& folder, std::string* error) {
  const std::string f = folder.string();
  // EEXIST is accepted so an existing folder can be taken; lstat does not follow links, so a
  // symbolic link fails the S_ISDIR test below.
  if (::mkdir(f.c_str(), 0700) != 0 && errno != EEXIST) return fail(error, "cannot make " + f + ": " + std::strerror(errno));
  struct stat st {};
  if (::lstat(f.c_str(), &st) != 0) return fail(error, "cannot read " + f + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return fail(error, f + " is not a folder");
  if (st.st_uid != ::getuid()) return fail(error, f + " belongs to another user");
  // chmod runs only when some group or other bit is set; a folder that cannot be narrowed to 0700
  // is refused.
  if ((st.st_mode & 0077) != 0 && ::chmod(f.c_str(), 0700) != 0)
    return fail(error, f + " is open to other users and cannot be closed: " + std::strerror(errno));
  return true;
}

std::optional<std::filesystem::path> local_link_folder(std::string* error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The runtime folder is used only when set to an absolute path; otherwise the folder is per-user
  // under /tmp, e.g. uid 1000 gives /tmp/trevant-links-1000.
  std::filesystem::path folder = runtime && *runtime == '/'
                                     ? std::filesystem::path(runtime) / "trevant-links"
                                     : std::filesystem::path("/tmp") / ("trevant-links-" + std::to_string(::getuid()));
  if (!make_private_folder(folder, error)) return std::nullopt;
  return folder;
}

// ---- LocalConnection ----

LocalConnection& LocalConnection::operator=(LocalConnection&& o) noexcept {
  // The self-assignment guard keeps the descriptor from being closed and then copied; close()
  // first releases whatever this end held.
  if (this != &o) {
    close();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

void LocalConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// `limit` bounds each wait, not the whole write: every partial send restarts it. MSG_NOSIGNAL
// keeps SIGPIPE away, and a send returning 0 falls through to close. An empty span returns Ok at
// once.
LinkIo LocalConnection::write_all(std::span<const std::byte> bytes, std::chrono::milliseconds limit) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (fd_ < 0) return LinkIo::Closed;
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(fd_, POLLOUT, limit)) return LinkIo::TimedOut;
      continue;
    }
    close();
    return LinkIo::Closed;
  }
  return LinkIo::Ok;
}

// A recv returning 0 means end of stream and drops to the close below; `limit` again restarts
// after every partial read.
LinkIo LocalConnection::read_exact(std::span<std::byte> out, std::chrono::milliseconds limit) {
  std::size_t done = 0;
  while (done < out.size()) {
    if (fd_ < 0) return LinkIo::Closed;
    const ssize_t n = ::recv(fd_, out.data() + done, out.size() - done, MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_for(fd_, POLLIN, limit)) return LinkIo::TimedOut;
      continue;
    }
    close();  // 0: the peer closed; an error: the connection is gone
    return LinkIo::Closed;
  }
  return LinkIo::Ok;
}

// Unlike read_int, every wait is cut to what remains before `deadline`. For example, with the
// deadline 2000 ms away and a peer sending one byte each second, the third wait has no time left
// and TimedOut is returned.
LinkIo LocalConnection::read_int_by(std::int32_t& value, Clock::time_point deadline) {
  std::byte b[4];
  std::size_t done = 0;
  while (done < sizeof b) {
    if (fd_ < 0) return LinkIo::Closed;
    const ssize_t n = ::recv(fd_, b + done, sizeof b - done, MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || !wait_for(fd_, POLLIN, left)) return LinkIo::TimedOut;
      continue;
    }
    close();
    return LinkIo::Closed;
  }
  // Little-endian: bytes 1,0,0,0 give 1, and 255,255,255,255 give 0xFFFFFFFF, which the cast turns
  // into -1.
  const std::uint32_t u = std::to_integer<std::uint32_t>(b[0]) | std::to_integer<std::uint32_t>(b[1]) << 8 |
                          std::to_integer<std::uint32_t>(b[2]) << 16 | std::to_integer<std::uint32_t>(b[3]) << 24;
  value = static_cast<std::int32_t>(u);
  return LinkIo::Ok;
}

LinkIo LocalConnection::write_int(std::int32_t value, std::chrono::milliseconds limit) {
  const auto u = static_cast<std::uint32_t>(value);
  // Lowest byte first, so read_int and read_int_by give back the same value.
  const std::byte b[4] = {std::byte(u & 0xff), std::byte((u >> 8) & 0xff), std::byte((u >> 16) & 0xff),
                          std::byte((u >> 24) & 0xff)};
  return write_all(b, limit);
}

LinkIo LocalConnection::read_int(std::int32_t& value, std::chrono::milliseconds limit) {
  std::byte b[4];
  const LinkIo r = read_exact(b, limit);
  if (r != LinkIo::Ok) return r;
  const std::uint32_t u = std::to_integer<std::uint32_t>(b[0]) | std::to_integer<std::uint32_t>(b[1]) << 8 |
                          std::to_integer<std::uint32_t>(b[2]) << 16 | std::to_integer<std::uint32_t>(b[3]) << 24;
  value = static_cast<std::int32_t>(u);
  return LinkIo::Ok;
}

// FIONREAD gives the number of bytes already queued, so a whole message is read only when all four
// are there.
std::optional<std::int32_t> LocalConnection::poll_int() {
  if (fd_ < 0) return std::nullopt;
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) != 0) return std::nullopt;
  if (waiting == 0) {
    // Nothing waits: either nothing came or the peer went away.
    pollfd p{fd_, POLLIN, 0};
    // An empty queue alone cannot tell silence from a hang-up. A peek, which consumes nothing,
    // returns 0 only at end of stream, and only that or a real error closes the connection.
    if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLIN)) != 0) {
      char c;
      const ssize_t n = ::recv(fd_, &c, 1, MSG_DONTWAIT | MSG_PEEK);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) close();
    }
    return std::nullopt;
  }
  // A partial message stays queued untouched and is picked up by a later call once the rest
  // arrives.
  if (waiting < 4) return std::nullopt;
  std::int32_t v = 0;
  // With four bytes known to be waiting, the zero limit never has to wait.
  if (read_int(v, std::chrono::milliseconds(0)) != LinkIo::Ok) return std::nullopt;
  return v;
}

void LocalConnection::drain() {
  std::byte buf[512];
  std::size_t dropped = 0;
  // The cap is checked before each recv, so one call can drop up to 511 bytes beyond
  // kLocalDrainMost.
  while (fd_ >= 0 && dropped < kLocalDrainMost) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      dropped += static_cast<std::size_t>(n);
      continue;
    }
    // End of stream closes; an empty queue or any error (EINTR included) just ends this call with
    // the connection left open.
    if (n == 0) close();
    return;
  }
}

// ---- LocalServer ----

bool LocalServer::listen(const std::filesystem::path& path, std::string* error) {
  // Any earlier server is closed first, which also removes its socket file.
  close();
  const auto addr = address_of(path, error);
  if (!addr) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(error, std::string("cannot make a socket: ") + std::strerror(errno));
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
    if (errno != EADDRINUSE) {
      const std::string why = std::strerror(errno);
      ::close(fd);
      return fail(error, "cannot serve " + path.string() + ": " + why);
    }
    // The name is taken: by a live server, or a socket file left by a copy that ended.
    std::string ignored;
    // Connecting tells a live server from a dead file; the probe connection closes when the
    // temporary optional is destroyed. A server of another user fails this probe and is then
    // refused by the ownership check below.
    if (local_connect(path, &ignored)) {
      ::close(fd);
      return fail(error, path.filename().string() + " is served by another copy");
    }
    struct stat st {};
    // The || chain runs in order, so unlink happens only after the path is shown to be a socket
    // owned by this user, and the second bind only after the unlink.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid() ||
        ::unlink(path.c_str()) != 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
      ::close(fd);
      return fail(error, "cannot serve " + path.string());
    }
  }
  ::chmod(path.c_str(), 0600);
  // On a listen failure the file just bound is unlinked, so no dead name is left behind.
  if (::listen(fd, 8) != 0) {
    const std::string why = std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());
    return fail(error, "cannot serve " + path.string() + ": " + why);
  }
  // fd_ and path_ are set only on success, so close() removes only a file this server bound
  // itself.
  fd_ = fd;
  path_ = path;
  return true;
}

// Loops until accept fails, normally with EAGAIN since the socket is non-blocking. Connections
// that are refused or over the room are closed when `conn` leaves scope at `continue`. For
// example, room 2 with three same-user peers waiting returns two and adds 1 to `*over`.
std::vector<LocalConnection> LocalServer::accept_pending(int* refused, std::size_t room, int* over) {
  std::vector<LocalConnection> out;
  while (fd_ >= 0) {
    const int c = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;  // nothing more waiting
    }
    LocalConnection conn(c);
    const auto peer = local_peer_credentials(c);
    if (!peer || !local_peer_allowed(*peer, ::getuid())) {
      if (refused) ++*refused;
      continue;  // closed by the connection's destructor
    }
    if (out.size() >= room) {
      if (over) ++*over;
      continue;
    }
    out.push_back(std::move(conn));
  }
  return out;
}

void LocalServer::close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  std::error_code ec;
  // Removal errors land in `ec` and are ignored, so closing never throws.
  std::filesystem::remove(path_, ec);
  path_.clear();
}

std::optional<LocalConnection> local_connect(const std::filesystem::path& path, std::string* error) {
  const auto addr = address_of(path, error);
  if (!addr) return std::nullopt;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    fail(error, std::string("cannot make a socket: ") + std::strerror(errno));
    return std::nullopt;
  }
  // From here `conn` owns the descriptor, so every failing return below closes it.
  LocalConnection conn(fd);
  // A local connect either succeeds or fails at once (a full backlog gives EAGAIN).
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
    fail(error, path.filename().string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  const auto peer = local_peer_credentials(fd);
  // The client also checks its server, so a name bound by another user is refused even after a
  // successful connect.
  if (!peer || !local_peer_allowed(*peer, ::getuid())) {
    fail(error, path.filename().string() + " is served by another user");
    return std::nullopt;
  }
  return conn;
}

}  // namespace trevant
