// The link between running copies of the program. A copy ticked as the primary server sends its
// view limits to the copies ticked as clients whenever its view changes; any copy can stream the
// values of its view as float records to a reader. Every exchange is a fixed sequence of
// little-endian int32 messages and then a payload:
//
//   limits, primary -> client:   65 (repeated until the client answers 67), count 2, the client
//                                echoes the count, the echo comes back, then left and right.
//   stream, copy -> reader:      65 (repeated until 67), N, the reader echoes N, the echo comes
//                                back, then N records of 10 float32 values.
//
// Names: the primary serves "limits-1" to "limits-4" and client n connects to "limits-n"; each
// copy serves its stream as "stream-<process id>". All of them are sockets in the private folder
// of local_link.h. The primary's and the stream's exchanges take at most their limit in all; the
// interface thread gives all its peers together at most kPipeFrameBudget, drops a peer that
// misses an answer (it may connect again) and serves at most kPipeMaxPeers per list.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "links/local_link.h"
#include "links/realtime_capture.h"

namespace trevant {

inline constexpr std::int32_t kPipeAnnounce = 65;  // data ready
inline constexpr std::int32_t kPipeReady = 67;     // ready to receive
inline constexpr std::int32_t kPipeLimitCount = 2;  // left and right view limit
inline constexpr int kPipeClients = 4;
inline constexpr int kStreamValuesPerRecord = 10;
// What the interface thread waits for all the peers of one view change together: one frame.
inline constexpr std::chrono::milliseconds kPipeFrameBudget{40};
// The most clients a limits name, or readers the event stream, keeps; later ones are closed.
inline constexpr std::size_t kPipeMaxPeers = 16;

std::string limits_link_name(int client);  // "limits-n"
std::string stream_link_name(long pid);    // "stream-<pid>"

enum class Exchange {
  Done,
  NotReady,   // the peer answered the announcement with something else each time until the limit
  WrongEcho,  // the echoed count differed: the exchange ended
  TimedOut,
  Closed,     // the peer went away
};
const char* exchange_text(Exchange e);

// The primary's end of one client link. `Ack` keeps the client's last answer between exchanges:
// a 67 that was not followed by a good echo lets the next exchange skip the announcement.
struct LimitsPeer {
  LocalConnection conn;
  std::int32_t Ack = 0;
};

// The primary's side of the limits exchange (`transmit_data`) with one client, within `limit`
// in all.
Exchange send_limits(LimitsPeer& peer, std::array<std::int32_t, 2> limits,
                     std::chrono::milliseconds limit = kLocalLinkLimit);

// What a client received: the view limits as sent.
struct ReceivedLimits {
  std::int32_t left = 0;
  std::int32_t right = 0;
};

enum class ClientExchange {
  Nothing,      // no announcement waiting
  Received,
  Refused,      // a count other than 2, or a wrong echo: answered so that the primary ends the exchange
  TimedOut,     // the primary stalled inside the exchange
  Closed,
  Broken,       // more messages that are no part of the exchange than a primary ever sends
};
const char* client_exchange_text(ClientExchange e);

// What a client waits for one exchange in all: the primary answers within its own frame.
inline constexpr std::chrono::milliseconds kPipeClientLimit{250};
// The most messages a client drops before an announcement, or repeated announcements it answers,
// in one call: a few are late ones of an exchange that ran out of time.
inline constexpr int kPipeMostSkipped = 64;

// The client's side, without waiting when nothing came: messages waiting before an announcement
// are dropped (at most kPipeMostSkipped); on an announcement the client answers 67 and runs the
// exchange, all of it within `limit`. A count arriving without an announcement (the primary still
// holds our 67) is taken as the start. Anything but Nothing and Received means the primary broke
// the exchange: the caller drops the link.
ClientExchange receive_limits(LocalConnection& conn, ReceivedLimits& out,
                              std::chrono::milliseconds limit = kPipeClientLimit);

// The view a received pair gives in a split of `events` events: the right limit at or past the
// last event sits on the last event, the left one at most on the one before; nullopt for a pair
// that is no view (a negative right limit, left not below right) or a split of fewer than 2 events.
struct HeldView {
  std::int32_t left = 0;
  std::int32_t right = 0;
};
std::optional<HeldView> hold_received_limits(const ReceivedLimits& r, std::int64_t events);

// The stream's records for the events left..right of the split (10 float32 per event: static
// acceleration X Y Z / 4096, magnetometer X Y Z less the offsets / 4096, VeDBA / 4096,
// temperature / 10000, pressure / 1000000, the marked event). Empty for a range outside the split.
std::vector<float> stream_records(const ChannelBlock& block, std::int64_t left, std::int64_t right,
                                  const std::array<double, 3>& mag_offset);

// The copy's side of the stream (`transmit_data_actual`) to one reader, within `limit` in all.
Exchange send_stream(LocalConnection& conn, std::span<const float> records,
                     std::chrono::milliseconds limit = kLocalLinkLimit);

// The reader's side (tests, and any program that follows a copy): answers the announcement,
// echoes a count of at most `max_records` and reads the records. nullopt when the exchange failed
// or the count was refused.
std::optional<std::vector<float>> receive_stream(LocalConnection& conn, std::int64_t max_records,
                                                 std::chrono::milliseconds limit = kLocalLinkLimit);

}  // namespace trevant
