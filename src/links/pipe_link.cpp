/*
 * Runs both ends of the two exchanges between program copies over a LocalConnection: the primary's
 * send_limits against a client's receive_limits, and send_stream against receive_stream. Each
 * sender first uses announce, which repeats 65 until the peer answers 67. It then sends a count,
 * waits for the peer's echo, sends the echo back and writes the payload. Each receiver answers 65
 * with 67, answers any repeated 65 again, echoes the count and reads the payload.
 * hold_received_limits and stream_records turn received limits and channel blocks into what the
 * exchanges carry.
 */
#include "links/pipe_link.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/channels.h"

namespace trevant {
namespace {

using Clock = std::chrono::steady_clock;

// Called only after a step failed: Closed stays Closed, and every other result of the connection
// becomes TimedOut.
Exchange from_io(LinkIo io) { return io == LinkIo::Closed ? Exchange::Closed : Exchange::TimedOut; }

// Clamped at zero, so once the deadline has passed each later step gets a 0 ms wait instead of a
// negative duration.
std::chrono::milliseconds time_left(Clock::time_point deadline) {
  return std::max(std::chrono::milliseconds(0),
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

// Announces until the peer answers 67, within `limit` in all. `reply` keeps the last answer.
Exchange announce(LocalConnection& conn, std::int32_t& reply, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  do {
    // A failed write ends the announcement at once. A read that times out gives NotReady, the same
    // result as a peer that kept answering other values.
    if (const LinkIo w = conn.write_int(kPipeAnnounce, time_left(deadline)); w != LinkIo::Ok) return from_io(w);
    std::int32_t v = 0;
    const LinkIo r = conn.read_int(v, time_left(deadline));
    if (r == LinkIo::Closed) return Exchange::Closed;
    if (r == LinkIo::TimedOut) return Exchange::NotReady;
    reply = v;
  } while (reply != kPipeReady && Clock::now() < deadline);
  return reply == kPipeReady ? Exchange::Done : Exchange::NotReady;
}

// Reads the count that follows our 67; a repeated announcement (the primary did not see our
// answer in time) is answered again.
LinkIo read_count(LocalConnection& conn, std::int32_t& count, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (const LinkIo r = conn.read_int(count, time_left(deadline)); r != LinkIo::Ok) return r;
    // Any value but 65 is taken as the count, even one out of range; the caller checks it.
    if (count != kPipeAnnounce) return LinkIo::Ok;
    if (const LinkIo w = conn.write_int(kPipeReady, time_left(deadline)); w != LinkIo::Ok) return w;
  }
}

ClientExchange client_from_io(LinkIo io) {
  return io == LinkIo::Closed ? ClientExchange::Closed : ClientExchange::TimedOut;
}

}  // namespace

// Client 3 gives "limits-3", and process 812 gives "stream-812".
std::string limits_link_name(int client) { return "limits-" + std::to_string(client); }
std::string stream_link_name(long pid) { return "stream-" + std::to_string(pid); }

const char* exchange_text(Exchange e) {
  switch (e) {
    case Exchange::Done: return "done";
    case Exchange::NotReady: return "the peer did not answer 67";
    case Exchange::WrongEcho: return "the peer echoed another count";
    case Exchange::TimedOut: return "the peer did not answer in time";
    case Exchange::Closed: return "the peer went away";
  }
  // Reached only for a value outside the enum.
  return "";
}

const char* client_exchange_text(ClientExchange e) {
  switch (e) {
    case ClientExchange::Nothing: return "nothing came";
    case ClientExchange::Received: return "received";
    case ClientExchange::Refused: return "the server sent a count other than 2";
    case ClientExchange::TimedOut: return "the server stopped answering within the exchange";
    case ClientExchange::Closed: return "the server went away";
    case ClientExchange::Broken: return "the server sent messages that are no part of the exchange";
  }
  return "";
}

Exchange send_limits(LimitsPeer& peer, std::array<std::int32_t, 2> limits, std::chrono::milliseconds limit) {
  LocalConnection& c = peer.conn;
  if (!c.is_open()) return Exchange::Closed;
  const auto deadline = Clock::now() + limit;  // the whole exchange, not each step
  c.drain();  // late answers of an exchange that ran out of time
  // `Ack` stays 67 when an earlier exchange got its 67 but failed before the echo was read. The
  // announcement is then skipped and the count goes out at once, which receive_limits takes as the
  // start of an exchange.
  if (peer.Ack != kPipeReady) {
    if (const Exchange e = announce(c, peer.Ack, time_left(deadline)); e != Exchange::Done) return e;
  }
  if (const LinkIo w = c.write_int(kPipeLimitCount, time_left(deadline)); w != LinkIo::Ok) return from_io(w);
  std::int32_t echo = 0;
  if (const LinkIo r = c.read_int(echo, time_left(deadline)); r != LinkIo::Ok) return from_io(r);  // Ack stays
  // The echo replaces `Ack`. A wrong echo leaves a value other than 67 there, so the next exchange
  // announces again.
  peer.Ack = echo;
  if (peer.Ack != kPipeLimitCount) return Exchange::WrongEcho;
  const LinkIo w = c.write_int(peer.Ack, time_left(deadline));
  if (w != LinkIo::Ok) return from_io(w);
  for (const std::int32_t v : limits)
    if (const LinkIo wl = c.write_int(v, time_left(deadline)); wl != LinkIo::Ok) return from_io(wl);
  // Reset after a full exchange, so the next one starts with an announcement.
  peer.Ack = 0;
  return Exchange::Done;
}

ClientExchange receive_limits(LocalConnection& conn, ReceivedLimits& out, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;  // the whole call, not each step
  std::int32_t count = 0;
  bool started = false;
  // Waiting values other than 65 and 2 are polled without blocking and dropped. With 65 such
  // values queued, all of them are dropped and the next pass returns Broken.
  for (int skipped = 0; !started; ++skipped) {
    if (skipped > kPipeMostSkipped) return ClientExchange::Broken;
    const auto v = conn.poll_int();
    // An empty queue ends the call at once. The result is Nothing while the link is open, also
    // after some stray values were already dropped.
    if (!v) return conn.is_open() ? ClientExchange::Nothing : ClientExchange::Closed;
    if (*v == kPipeAnnounce) {
      if (const LinkIo w = conn.write_int(kPipeReady, time_left(deadline)); w != LinkIo::Ok) return client_from_io(w);
      // The count; a repeated announcement (the primary did not see our answer in time) is
      // answered again, a few times.
      for (int repeats = 0;; ++repeats) {
        // Every read is bounded by the single deadline of the call rather than a fresh limit.
        if (const LinkIo r = conn.read_int_by(count, deadline); r != LinkIo::Ok) return client_from_io(r);
        if (count != kPipeAnnounce) break;
        if (repeats >= kPipeMostSkipped) return ClientExchange::Broken;
        if (const LinkIo w = conn.write_int(kPipeReady, time_left(deadline)); w != LinkIo::Ok) return client_from_io(w);
      }
      started = true;
    } else if (*v == kPipeLimitCount) {
      count = *v;
      started = true;
    }
  }
  if (count != kPipeLimitCount) {
    // Answered with a value that cannot equal the count: the primary ends the exchange at once.
    conn.write_int(~count, time_left(deadline));
    return ClientExchange::Refused;
  }
  // The count is echoed. Only when the primary sends the same value back are the two limits read.
  if (const LinkIo w = conn.write_int(count, time_left(deadline)); w != LinkIo::Ok) return client_from_io(w);
  std::int32_t ack = 0;
  if (const LinkIo r = conn.read_int_by(ack, deadline); r != LinkIo::Ok) return client_from_io(r);
  if (ack != count) return ClientExchange::Refused;
  std::int32_t l = 0, r = 0;
  if (const LinkIo io = conn.read_int_by(l, deadline); io != LinkIo::Ok) return client_from_io(io);
  if (const LinkIo io = conn.read_int_by(r, deadline); io != LinkIo::Ok) return client_from_io(io);
  // Stored as sent; hold_received_limits fits them to a split.
  out = {l, r};
  return ClientExchange::Received;
}

std::optional<HeldView> hold_received_limits(const ReceivedLimits& r, std::int64_t events) {
  // Example: with 10 events, last is 9. The pair (-3, 20) becomes (0, 9), and (9, 12) becomes (8,
  // 9), because left is held at most on 8.
  if (events < 2 || r.right <= r.left) return std::nullopt;
  const std::int64_t last = events - 1;
  const std::int64_t left = std::clamp<std::int64_t>(r.left, 0, last - 1);
  const std::int64_t right = std::min<std::int64_t>(r.right, last);
  // A negative right limit stays negative through min and so fails here.
  if (right <= left) return std::nullopt;
  return HeldView{static_cast<std::int32_t>(left), static_cast<std::int32_t>(right)};
}

std::vector<float> stream_records(const ChannelBlock& block, std::int64_t left, std::int64_t right,
                                  const std::array<double, 3>& mag_offset) {
  std::vector<float> out;
  // The whole range must lie inside the block: right below block.stride, the length each channel
  // is indexed against.
  if (block.data == nullptr || left < 0 || right < left || right >= block.stride) return out;
  out.reserve(static_cast<std::size_t>(right - left + 1) * kStreamValuesPerRecord);
  // The accelerometer and magnetometer axes are read as three consecutive channels starting from
  // their X channel.
  const auto acc_x = block.channel(CH_ACC_STATIC_X), acc_y = block.channel(CH_ACC_STATIC_X + 1),
             acc_z = block.channel(CH_ACC_STATIC_X + 2), mag_x = block.channel(CH_MAG_X),
             mag_y = block.channel(CH_MAG_X + 1), mag_z = block.channel(CH_MAG_X + 2),
             vedba = block.channel(CH_VEDBA), temp = block.channel(CH_TEMPERATURE),
             press = block.channel(CH_PRESSURE), marked = block.channel(CH_MARKED_EVENTS);
  for (std::int64_t i = left; i <= right; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // A raw value of 4096 gives 1.0.
    out.push_back(static_cast<float>(acc_x[k] / 4096.0));
    out.push_back(static_cast<float>(acc_y[k] / 4096.0));
    out.push_back(static_cast<float>(acc_z[k] / 4096.0));
    out.push_back(static_cast<float>((mag_x[k] - mag_offset[0]) / 4096.0));
    out.push_back(static_cast<float>((mag_y[k] - mag_offset[1]) / 4096.0));
    out.push_back(static_cast<float>((mag_z[k] - mag_offset[2]) / 4096.0));
    out.push_back(static_cast<float>(vedba[k] / 4096.0));
    // A raw temperature of 250000 gives 25.0, and a pressure of 1013250 gives about 1.01. The
    // marked event goes out unscaled.
    out.push_back(static_cast<float>(temp[k] / 10000.0));
    out.push_back(static_cast<float>(press[k] / 1000000.0));
    out.push_back(static_cast<float>(marked[k]));
  }
  return out;
}

// The records leave as raw memory through as_bytes while the link's format is little-endian, so a
// big-endian build is rejected.
static_assert(std::endian::native == std::endian::little, "the stream's floats are sent as the machine holds them");

Exchange send_stream(LocalConnection& conn, std::span<const float> records, std::chrono::milliseconds limit) {
  if (!conn.is_open()) return Exchange::Closed;
  const auto deadline = Clock::now() + limit;  // the whole exchange, not each step
  conn.drain();
  std::int32_t reply = 0;
  // Unlike send_limits, every stream exchange announces afresh, and the reply is not kept.
  if (const Exchange e = announce(conn, reply, time_left(deadline)); e != Exchange::Done) return e;
  // A size that is no multiple of 10 is cut down: 25 floats give n = 2, and only the first 20 are
  // written below.
  const auto n = static_cast<std::int32_t>(records.size() / kStreamValuesPerRecord);
  if (const LinkIo w = conn.write_int(n, time_left(deadline)); w != LinkIo::Ok) return from_io(w);
  std::int32_t echo = 0;
  if (const LinkIo r = conn.read_int(echo, time_left(deadline)); r != LinkIo::Ok) return from_io(r);
  // A wrong echo ends the exchange before any record is written.
  if (echo != n) return Exchange::WrongEcho;
  if (const LinkIo w = conn.write_int(echo, time_left(deadline)); w != LinkIo::Ok) return from_io(w);
  const auto bytes = std::as_bytes(records.first(static_cast<std::size_t>(n) * kStreamValuesPerRecord));
  if (const LinkIo w = conn.write_all(bytes, time_left(deadline)); w != LinkIo::Ok) return from_io(w);
  return Exchange::Done;
}

std::optional<std::vector<float>> receive_stream(LocalConnection& conn, std::int64_t max_records,
                                                 std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  std::int32_t v = 0;
  // Values before the announcement are dropped until 65 arrives or the deadline passes.
  do {
    if (conn.read_int(v, time_left(deadline)) != LinkIo::Ok) return std::nullopt;
  } while (v != kPipeAnnounce);
  if (conn.write_int(kPipeReady, limit) != LinkIo::Ok) return std::nullopt;
  std::int32_t n = 0;
  if (read_count(conn, n, limit) != LinkIo::Ok) return std::nullopt;
  // A negative count, or one above `max_records`, is answered with ~n. That value never equals n,
  // so the sender's echo check stops it.
  if (n < 0 || n > max_records) {
    conn.write_int(~n, limit);
    return std::nullopt;
  }
  if (conn.write_int(n, limit) != LinkIo::Ok) return std::nullopt;
  std::int32_t back = 0;
  if (conn.read_int(back, limit) != LinkIo::Ok || back != n) return std::nullopt;
  // Sized from the accepted count, so read_exact must fill exactly n * 10 floats.
  std::vector<float> out(static_cast<std::size_t>(n) * kStreamValuesPerRecord);
  if (conn.read_exact(std::as_writable_bytes(std::span<float>(out)), limit) != LinkIo::Ok) return std::nullopt;
  return out;
}

}  // namespace trevant
