// Local links between copies of the program: Unix-domain stream sockets in a private folder of
// the user's runtime folder (mode 0700), so only the user's own programs can reach them, and
// every connection's peer is checked to run as the same user before anything it sends is used.
//
// Every wait has a limit; writes never raise SIGPIPE; connecting to a name nobody serves fails
// at once.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trevant {

inline constexpr std::chrono::milliseconds kLocalLinkLimit{2000};
inline constexpr std::size_t kLocalDrainMost = std::size_t{64} << 10;

// Who is at the other end of a local socket.
struct PeerCredentials {
  pid_t pid = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};

// A peer may talk to this copy only when it runs as the same user.
bool local_peer_allowed(const PeerCredentials& peer, uid_t own_uid);
// The credentials of the socket's peer; nullopt when the system cannot tell.
std::optional<PeerCredentials> local_peer_credentials(int fd);

// Makes `folder` (not its parents) with mode 0700, or takes it when it exists as a real folder
// owned by the user; refuses a symbolic link, another owner, or a folder others may enter.
bool make_private_folder(const std::filesystem::path& folder, std::string* error);
// The links' folder: $XDG_RUNTIME_DIR/trevant-links, or /tmp/trevant-links-<uid> without a
// runtime folder; nullopt (with the reason) when it cannot be made private.
std::optional<std::filesystem::path> local_link_folder(std::string* error);

enum class LinkIo {
  Ok,
  TimedOut,  // the peer did not keep up within the limit
  Closed,    // the peer went away (the connection is now closed)
};

// One end of a local connection.
class LocalConnection {
 public:
  LocalConnection() = default;
  explicit LocalConnection(int fd) : fd_(fd) {}
  ~LocalConnection() { close(); }
  LocalConnection(LocalConnection&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  LocalConnection& operator=(LocalConnection&& o) noexcept;
  LocalConnection(const LocalConnection&) = delete;
  LocalConnection& operator=(const LocalConnection&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void close();

  // Writes all the bytes; `limit` is the longest wait without progress.
  LinkIo write_all(std::span<const std::byte> bytes, std::chrono::milliseconds limit = kLocalLinkLimit);
  // Reads exactly out.size() bytes; `limit` is the longest wait without progress.
  LinkIo read_exact(std::span<std::byte> out, std::chrono::milliseconds limit = kLocalLinkLimit);
  // One little-endian int32 message.
  LinkIo write_int(std::int32_t value, std::chrono::milliseconds limit = kLocalLinkLimit);
  LinkIo read_int(std::int32_t& value, std::chrono::milliseconds limit = kLocalLinkLimit);
  // One int32 message, all of it before `deadline` (a peer sending a byte at a time cannot
  // stretch the wait).
  LinkIo read_int_by(std::int32_t& value, std::chrono::steady_clock::time_point deadline);
  // A whole int32 message when one is waiting, without waiting. A peer that went away closes
  // the connection (see is_open()).
  std::optional<std::int32_t> poll_int();
  // Drops the bytes waiting, without waiting, at most kLocalDrainMost of them a call (a peer that
  // floods cannot hold the caller).
  void drain();

 private:
  int fd_ = -1;
};

// A named local server. The name is a socket file in the private folder.
class LocalServer {
 public:
  LocalServer() = default;
  ~LocalServer() { close(); }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Serves `path`. A socket file that nobody serves any more is replaced; false (with the reason)
  // when a live server already holds the name or the socket cannot be made.
  bool listen(const std::filesystem::path& path, std::string* error);
  bool listening() const { return fd_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  // Takes the connections waiting, without waiting, at most `room` of them. Peers of another user
  // are closed at once and counted in `refused`; those beyond the room are closed and counted in
  // `over`, so they do not wait in the queue.
  std::vector<LocalConnection> accept_pending(int* refused = nullptr, std::size_t room = SIZE_MAX, int* over = nullptr);
  // Stops serving and removes the socket file.
  void close();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// Connects to the server at `path` without waiting for one to appear: a name nobody serves fails
// at once. The server must run as the same user.
std::optional<LocalConnection> local_connect(const std::filesystem::path& path, std::string* error);

}  // namespace trevant
