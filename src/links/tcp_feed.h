// The marked-event feed: while the left white line is animated (or on a mouse code 3 in the trace
// area) the marked-event value under it goes to a listener on the loopback address as two bytes,
// the value's ASCII digit and a zero. The feed connects once per load; a failed write turns it off
// until the next load. Writes never block and never raise SIGPIPE.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/console.h"

namespace trevant {

inline constexpr int kMarkedEventFeedPort = 5555;
inline constexpr std::chrono::milliseconds kMarkedEventFeedConnectLimit{2000};
// The bytes of the feed's send buffer the program asks for (the system doubles it): about 8,000
// messages a listener has not yet taken; beyond them a message is counted not sent.
inline constexpr int kMarkedEventFeedSendBuffer = 16384;
// How long stopping waits for the listener to close its side after ours is shut while it takes
// none of the messages on their way (a listener with a full buffer takes the next ones in steps
// some 0.25 s apart), and how long it waits at most.
inline constexpr std::chrono::milliseconds kMarkedEventFeedDrainLimit{1000};
inline constexpr std::chrono::milliseconds kMarkedEventFeedStopLimit{10000};

// The feed message for a marked-event value: '0' + value, then 0. Only the values 0 to 9 make a
// message (a larger value would leave as an arbitrary byte).
std::optional<std::array<std::uint8_t, 2>> marked_event_message(std::int32_t value);

enum class FeedSend {
  Sent,
  NotSent,  // the feed is off, the value is not a digit, or the listener is not keeping up
  Failed,   // the listener went away: the feed is now off
};

// A TCP client on the loopback address. A message counts as sent once all of it is handed to the
// system; a listener too slow to take it gets NotSent for it (the value is skipped). When the
// feed stops before the listener has confirmed everything, the messages still on their way are
// counted "not confirmed": an orderly close still delivers them to a listener that reads on, but
// one that closes without reading them never gets them, and the program cannot tell which.
class MarkedEventFeed {
 public:
  MarkedEventFeed() = default;
  ~MarkedEventFeed();
  MarkedEventFeed(const MarkedEventFeed&) = delete;
  MarkedEventFeed& operator=(const MarkedEventFeed&) = delete;

  // Connects to 127.0.0.1:port, waiting at most `limit`; false (feed off) when nobody listens.
  // The counts start again.
  bool connect_loopback(int port, std::chrono::milliseconds limit = kMarkedEventFeedConnectLimit);
  bool live() const { return fd_ >= 0; }
  FeedSend send(std::int32_t value);
  // Shuts the sending side, reads what the listener sends until it closes (while it takes the
  // messages on their way, at most kMarkedEventFeedStopLimit; kMarkedEventFeedDrainLimit once it
  // takes none) and closes. Returns the messages sent that the listener had not
  // confirmed by then (added to not_confirmed(); they stay counted sent).
  std::uint64_t stop();
  std::uint64_t sent() const { return sent_; }
  std::uint64_t not_sent() const { return not_sent_; }
  std::uint64_t not_confirmed() const { return not_confirmed_; }

 private:
  int fd_ = -1;
  std::uint64_t sent_ = 0, not_sent_ = 0, not_confirmed_ = 0;
  std::optional<std::uint8_t> tail_;  // the second byte of a message the system took half of
};

// The main loop's set-up of a load: the feed of the last load stops (a console line counts the
// messages the listener had not confirmed); with the feed ticked, console "Start network", connect to the
// port ("Network failed to start" when that fails), then "Initial network client started".
void tcp_feed_start(MarkedEventFeed& feed, bool ticked, int port, platform::Console& console);

// Sends the value under the left white line; a failed write writes the console line and leaves
// the feed off.
void tcp_white_line_message(MarkedEventFeed& feed, std::int32_t value, platform::Console& console);

}  // namespace trevant
