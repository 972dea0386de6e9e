#include "input/card_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "input/card_header.h"
#include "platform/files.h"
#include "platform/parallel.h"

namespace trevant {

namespace {

// fn(sector, valid_bytes, sector_offset) over each sector of a block of `got` bytes read at
// `offset`, the last one possibly short; false when fn asked to stop.
template <class Fn>
bool for_each_in_block(const std::uint8_t* buf, std::int64_t got, std::uint64_t offset, Fn& fn) {
  for (std::int64_t at = 0; at < got; at += static_cast<std::int64_t>(kSectorBytes)) {
    const std::size_t valid = static_cast<std::size_t>(std::min<std::int64_t>(kSectorBytes, got - at));
    if (!fn(buf + at, valid, offset + static_cast<std::uint64_t>(at))) return false;
  }
  return true;
}

// The size of an open regular file or block device (a card in a reader); nothing for anything else.
std::optional<std::uint64_t> readable_size(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  if (S_ISBLK(st.st_mode)) {
    const off_t end = ::lseek(fd, 0, SEEK_END);
    return end > 0 ? static_cast<std::uint64_t>(end) : 0;
  }
  if (S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
  return std::nullopt;
}

// A card image opened for reading in large blocks at 64-bit offsets.
class CardFile {
 public:
  explicit CardFile(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    const std::optional<std::uint64_t> size = readable_size(fd_);
    if (!size) {
      close();
      return;
    }
    size_ = *size;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  ~CardFile() { close(); }
  CardFile(const CardFile&) = delete;
  CardFile& operator=(const CardFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }

  // Reads up to `len` bytes at `offset`; the count read (short only at the end of the file),
  // or -1 on a read error.
  std::int64_t read_at(std::uint64_t offset, std::uint8_t* buf, std::size_t len) const {
    return platform::read_at(fd_, buf, len, offset);
  }

  // Calls fn(sector, valid_bytes, sector_offset) for each sector from `start`, the last one
  // possibly short, until fn returns false or the file ends. False on a read error. A card of
  // more than a few blocks is read ahead on a thread of its own while fn runs on the caller's
  // thread over the block before, so the copy out of the file and the work on it overlap; the
  // calls and their order are the same either way.
  template <class Fn>
  bool for_each_sector(std::uint64_t start, std::size_t block_bytes, Fn&& fn) const {
    block_bytes = std::max<std::size_t>(kSectorBytes, block_bytes / kSectorBytes * kSectorBytes);
    if (start < size_ && size_ - start > kReadAheadBlocks * static_cast<std::uint64_t>(block_bytes)) {
      // Empty when no thread could be started: then the reads happen on this thread below.
      if (const std::optional<bool> ok = for_each_sector_read_ahead(start, block_bytes, fn)) return *ok;
    }
    std::vector<std::uint8_t> buf(block_bytes);
    for (std::uint64_t offset = start; offset < size_;) {
      const std::int64_t got = read_at(offset, buf.data(), block_bytes);
      if (got < 0) return false;
      if (got == 0) break;
      if (!for_each_in_block(buf.data(), got, offset, fn)) return true;
      offset += static_cast<std::uint64_t>(got);
      if (got < static_cast<std::int64_t>(block_bytes)) break;
    }
    return true;
  }

 private:
  static constexpr std::size_t kReadAheadBlocks = 4;

  // for_each_sector with the reads on a thread of their own, kReadAheadBlocks blocks ahead of fn
  // at most. The reader stops after the block that ends the file (short, empty or failed); fn
  // sees the blocks in order and a failed read where the plain loop would have met it. Empty,
  // before any call of fn, when no thread can be started.
  template <class Fn>
  std::optional<bool> for_each_sector_read_ahead(std::uint64_t start, std::size_t block_bytes, Fn& fn) const {
    struct Block {
      std::vector<std::uint8_t> buf;
      std::uint64_t offset = 0;
      std::int64_t got = 0;
    };
    std::array<Block, kReadAheadBlocks> blocks;
    for (Block& b : blocks) b.buf.resize(block_bytes);
    std::mutex mu;
    std::condition_variable changed;
    std::size_t produced = 0, consumed = 0;
    bool reader_done = false, stop = false;
    auto reader = [&] {
      std::uint64_t offset = start;
      for (std::size_t i = 0;; ++i) {
        {
          std::unique_lock lock(mu);
          changed.wait(lock, [&] { return stop || i - consumed < kReadAheadBlocks; });
          if (stop) break;
        }
        Block& b = blocks[i % kReadAheadBlocks];
        b.offset = offset;
        b.got = offset < size_ ? read_at(offset, b.buf.data(), block_bytes) : 0;
        const bool last = b.got < static_cast<std::int64_t>(block_bytes);
        offset += b.got > 0 ? static_cast<std::uint64_t>(b.got) : 0;
        {
          std::lock_guard lock(mu);
          ++produced;
        }
        changed.notify_all();
        if (last) break;
      }
      std::lock_guard lock(mu);
      reader_done = true;
      changed.notify_all();
    };
    // Stops and joins the reader however the loop below ends (fn may throw).
    struct Join {
      std::thread thread;
      std::mutex& mu;
      std::condition_variable& changed;
      bool& stop;
      ~Join() {
        {
          std::lock_guard lock(mu);
          stop = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
      }
    } join{{}, mu, changed, stop};
    try {
      join.thread = std::thread(reader);
    } catch (const std::system_error&) {
      return std::nullopt;
    }
    for (std::size_t i = 0;; ++i) {
      {
        std::unique_lock lock(mu);
        changed.wait(lock, [&] { return produced > i || reader_done; });
        if (produced <= i) break;  // the reader ended before this block
      }
      const Block& b = blocks[i % kReadAheadBlocks];
      if (b.got < 0) return false;
      if (b.got == 0) break;
      if (!for_each_in_block(b.buf.data(), b.got, b.offset, fn)) return true;
      if (b.got < static_cast<std::int64_t>(block_bytes)) break;
      {
        std::lock_guard lock(mu);
        consumed = i + 1;
      }
      changed.notify_all();
    }
    return true;
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Month and year of every event of a card whose layout keeps no calendar.
constexpr std::int32_t kCardMonth = 2, kCardYear = 2017;

// Counts the events of one second: the records of the first second that starts after the first
// record's second.
struct FrequencyDetector {
  int freq_det = 0;
  int start_sval = 0;
  int freq_det_s = 0;
  std::int64_t freq_ctr = 0;
  // `count` events of one second: as many calls of add(second).
  void add(int second, std::int64_t count) {
    if (count <= 0) return;
    if (freq_det == 0) {
      freq_det = 1;
      start_sval = second;
      --count;
    }
    if (freq_det == 1 && second != start_sval) {
      freq_ctr = 1;
      freq_det = 2;
      freq_det_s = second;
      --count;
    }
    if (count == 0 || freq_det != 2) return;
    if (second == freq_det_s) freq_ctr += count;
    else freq_det = 3;
  }
  void add(int second) {
    switch (freq_det) {
      case 0:
        freq_det = 1;
        start_sval = second;
        break;
      case 1:
        if (second != start_sval) {
          freq_ctr = 1;
          freq_det = 2;
          freq_det_s = second;
        }
        break;
      case 2:
        if (second == freq_det_s) ++freq_ctr;
        else freq_det = 3;
        break;
      default:
        break;
    }
  }
};

// The running month and year of the SPA layout's calendar.
struct SpaCalendar {
  int month = 2;
  int year = 2017;
  std::vector<std::string>* lines = nullptr;
  // Moves the day counter into the next month when it passes the month's length.
  void roll(int& day) {
    if (day <= days_in_month(month, year)) return;
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
    if (lines) lines->push_back("Month now: " + std::to_string(month) + " Year now: " + std::to_string(year));
  }
};


}  // namespace

SampleGeometry sample_geometry(CardLayout layout) {
  switch (layout) {
    case CardLayout::RWL: return {37, 12, 13, 12};
    case CardLayout::SWx:
    case CardLayout::TWA: return {54, 12, 7, 6};
    case CardLayout::SQA: return {52, 12, 7, 6};
    case CardLayout::SPA: return {38, 12, 13, 12};
    case CardLayout::SAU: return {47, 12, 9, 6};
    case CardLayout::WPK: return {43, 12, 7, 6};
    case CardLayout::Generic: return {0, 0, 0, 0};
  }
  return {};
}

int SampleGeometry::offset(CardLayout layout, int k) const {
  int extra = 0;
  switch (layout) {
    case CardLayout::RWL: extra = (k > 5 ? 6 : 0) + (k > 24 ? 6 : 0); break;
    case CardLayout::SWx:
    case CardLayout::TWA: extra = 6 * (k / 4) + 6 * (k / 8); break;
    case CardLayout::SQA: extra = 8 * (k / 4) + 6 * (k / 8); break;
    case CardLayout::SAU: extra = 6 * ((k + 3) / 4); break;
    case CardLayout::WPK: extra = 12 * (k / 3) + 4 * (k / 6); break;
    case CardLayout::SPA:
    case CardLayout::Generic: break;
  }
  return first + stride * k + extra;
}

namespace {

// Progress at every multiple of kProgressSteps units that the count reaches, by one comparison
// per call.
struct Progress {
  const ScanRequest& req;
  std::int64_t next = kProgressSteps;
  void reach(std::int64_t ctr) {
    for (; ctr >= next; next += kProgressSteps)
      if (req.progress) req.progress(next);
  }
};

// The first record from k on (k at most rps) that does not carry both markers or does not repeat
// the time sec, m, h, or that does not fit in the valid bytes of the sector. A tight loop on
// values held in registers: most records of a card repeat the time of the record before them.
// The three time bytes are compared as one number.
int repeated_records(const std::uint8_t* s, std::size_t valid, int k, int rps, int bl, int toff, std::uint8_t ref0,
                     std::uint8_t ref1, int sec, int m, int h) {
  const std::uint32_t time = static_cast<std::uint32_t>(sec) | static_cast<std::uint32_t>(m) << 8 |
                             static_cast<std::uint32_t>(h) << 16;
  auto time_bytes = [toff](const std::uint8_t* rec) {
    return static_cast<std::uint32_t>(rec[toff]) | static_cast<std::uint32_t>(rec[toff + 1]) << 8 |
           static_cast<std::uint32_t>(rec[toff + 2]) << 16;
  };
  for (; k < rps; ++k) {
    const std::size_t at = static_cast<std::size_t>(k) * static_cast<std::size_t>(bl);
    if (at + static_cast<std::size_t>(bl) > valid) break;
    const std::uint8_t* rec = s + at;
    if (rec[0] != ref0 || rec[bl - 1] != ref1 || time_bytes(rec) != time) break;
  }
  return k;
}

// The events of the scan gathered into runs of one time before they reach the output: a card
// holds one time for a whole second of events, so the output and the frequency detector see one
// call per second rather than one per event.
template <class Out>
struct RunGatherer {
  Out& out;
  FrequencyDetector& fd;
  TableTime time{};
  std::int64_t count = 0;
  void add(const TableTime& t, std::int64_t n) {
    if (count > 0 && t == time) {
      count += n;
      return;
    }
    flush();
    time = t;
    count = n;
  }
  void flush() {
    if (count == 0) return;
    out.append(time, count);
    fd.add(time.second, count);
    count = 0;
  }
};

// The one pass over the data, a sector at a time. Each data sector (structure codes) or record
// (generic) that still carries the first one's sequence markers is counted and gives its events
// their times; the first that does not ends the data (r.ended_by_marker, r.end_offset), as does
// the end of the file. Structure codes compare sector bytes 10 and 11 with the first sector's;
// generic records compare each record's first and last byte with the first record's. The scan
// stops early when out.full() (the table outgrew its memory). out.append takes each event's time.
//
// A scanner holds everything that passes from one sector to the next, so the scan can also be
// taken up in the middle of the data (see ParallelScan): the markers, the day count and what the
// last sector or record leaves behind (the held hour, minute and second).
template <class Out>
struct StructureScanner {
  StructureScanner(const ScanRequest& req, CardLayout layout, Out& out, ScanResult& r)
      : layout(layout), g(sample_geometry(layout)), spa(layout == CardLayout::SPA), runs{out, fd}, progress{req},
        req(req), out(out), r(r) {
    for (int k = 0; k < g.samples; ++k) offsets[k] = g.offset(layout, k) + g.time_byte;
    cal.lines = &r.console_lines;
  }
  StructureScanner(const StructureScanner&) = delete;
  StructureScanner& operator=(const StructureScanner&) = delete;

  CardLayout layout;
  SampleGeometry g;
  int offsets[64];
  bool spa;
  SpaCalendar cal;
  FrequencyDetector fd;
  RunGatherer<Out> runs;
  Progress progress;
  const ScanRequest& req;
  Out& out;
  ScanResult& r;
  bool first = true;  // no sector accepted yet
  int day = 1, held_h = 0, held_m = 0, held_s = 0;
  std::uint8_t ref0 = 0, ref1 = 0;

  // One sector of `valid` bytes at file offset `off`; false when the data ends here.
  bool sector(const std::uint8_t* s, std::size_t valid, std::uint64_t off) {
    if (valid < kSectorBytes) {  // the last short read holds no whole sector
      r.unread_tail = valid;
      return false;
    }
    if (first) {
      ref0 = s[10];
      ref1 = s[11];
      if (ref0 == 0 && ref1 == 0) {
        r.outcome = ScanOutcome::Dud;
        return false;
      }
      if (req.second_pass_starts) req.second_pass_starts();
    } else if (s[10] != ref0 || s[11] != ref1) {
      r.ended_by_marker = true;
      r.end_offset = off;
      return false;
    }
    const int h = s[2], m = s[1], sec = s[0];
    if (first) {
      r.start = {1, h, m, sec};
    } else if (h < held_h) {
      // A new day: the hour went back (23 to 0 at midnight, or across a gap in recording).
      ++day;
      if (spa) cal.roll(day);
    }
    first = false;
    held_h = h;
    held_m = m;
    held_s = sec;
    // A sample's second byte below the held second starts the next minute.
    auto take = [&](int tb) {
      if (tb < held_s) {
        held_s = 0;
        if (++held_m >= 60) {
          held_m = 0;
          if (++held_h >= 24) {
            held_h = 0;
            ++day;
            if (spa) cal.roll(day);
          }
        }
      } else {
        held_s = tb;
      }
    };
    if constexpr (Out::kRuns) {
      for (int k = 0; k < g.samples;) {
        take(s[offsets[k]]);
        // The samples after it that read the held second keep its time.
        int j = k + 1;
        while (j < g.samples && s[offsets[j]] == held_s) ++j;
        runs.add(TableTime{day, held_h, held_m, held_s, spa ? cal.month : kCardMonth, spa ? cal.year : kCardYear}, j - k);
        k = j;
      }
    } else {
      for (int k = 0; k < g.samples; ++k) {
        take(s[offsets[k]]);
        out.append(TableTime{day, held_h, held_m, held_s, spa ? cal.month : kCardMonth, spa ? cal.year : kCardYear});
        fd.add(held_s);
      }
    }
    // The card's last event is the last sample's time, not its sector's stamp (a sector's samples
    // run on past the second it was stamped with).
    r.stop = {day, held_h, held_m, held_s};
    ++r.units;
    progress.reach(r.units);
    return !out.full();
  }

  void finish() {
    runs.flush();
    r.freq_ctr = fd.freq_ctr;
    if (!r.ended_by_marker) r.end_offset = r.file_size;
  }

  // After a sector, as if the scan had started there: no events yet and day 0 (resume_after).
  void rebase() {
    runs.count = 0;
    r.stop.day -= day;
    day = 0;
    r.units = 0;
  }
};

template <class Out>
struct GenericScanner {
  GenericScanner(const ScanRequest& req, int bl, int toff, Out& out, ScanResult& r)
      : bl(bl), toff(toff), rps(static_cast<int>(kSectorBytes) / bl), recovery(req.recovery.orvalo_recovery_file),
        runs{out, fd}, progress{req}, req(req), out(out), r(r) {}
  GenericScanner(const GenericScanner&) = delete;
  GenericScanner& operator=(const GenericScanner&) = delete;

  int bl, toff, rps;
  bool recovery;
  FrequencyDetector fd;
  RunGatherer<Out> runs;
  Progress progress;
  const ScanRequest& req;
  Out& out;
  ScanResult& r;
  bool first = true;  // no record accepted yet
  int day = 1, prev_h = 0, prev_m = 0, prev_s = 0;
  std::uint8_t ref0 = 0, ref1 = 0;

  bool sector(const std::uint8_t* s, std::size_t valid, std::uint64_t off) {
    std::int64_t& i = r.units;
    for (int k = 0; k < rps; ++k) {
      if constexpr (Out::kRuns) {
        if (!first) {
          const int j = repeated_records(s, valid, k, rps, bl, toff, ref0, ref1, prev_s, prev_m, prev_h);
          runs.count += j - k;
          i += j - k;
          progress.reach(i);
          k = j;
          if (k == rps) break;
        }
      }
      const std::size_t at = static_cast<std::size_t>(k) * static_cast<std::size_t>(bl);
      if (at + static_cast<std::size_t>(bl) > valid) return false;  // end of the file
      const std::uint8_t* rec = s + at;
      if (first) {
        ref0 = rec[0];
        ref1 = rec[bl - 1];
        if (ref0 == 0 && ref1 == 0) {
          r.outcome = ScanOutcome::Dud;
          return false;
        }
        if (req.second_pass_starts) req.second_pass_starts();
      } else if ((rec[0] != ref0 || rec[bl - 1] != ref1) && !(recovery && k == 7)) {
        r.ended_by_marker = true;
        r.end_offset = off + at;
        return false;
      }
      const int sec = rec[toff], m = rec[toff + 1], h = rec[toff + 2];
      if (first) r.start = {1, h, m, sec};
      else if (h < prev_h) ++day;
      first = false;
      prev_h = h;
      prev_m = m;
      prev_s = sec;
      if constexpr (Out::kRuns) {
        runs.add(TableTime{day, h, m, sec, kCardMonth, kCardYear}, 1);
      } else {
        out.append(TableTime{day, h, m, sec, kCardMonth, kCardYear});
        fd.add(sec);
      }
      r.stop = {day, h, m, sec};
      ++i;
      progress.reach(i);
    }
    return valid == kSectorBytes && !out.full();
  }

  void finish() {
    runs.flush();
    r.freq_ctr = fd.freq_ctr;
    if (!r.ended_by_marker) r.end_offset = r.file_size;
  }

  // After a sector, as if the scan had started there: no events yet, day 0, and the last
  // record's time the one that the next records may repeat (resume_after). Set from prev_h,
  // prev_m and prev_s: a sector whose records all repeat the time the scanner started with
  // passes none of them through the step that sets r.stop and the gatherer's time.
  void rebase() {
    runs.count = 0;
    runs.time = TableTime{0, prev_h, prev_m, prev_s, kCardMonth, kCardYear};
    r.stop = {0, prev_h, prev_m, prev_s};
    day = 0;
    r.units = 0;
  }
};

template <class Scanner>
bool scan_serial(const CardFile& file, const ScanRequest& req, std::uint64_t start, Scanner& sc) {
  const bool ok = file.for_each_sector(
      start, req.block_bytes, [&](const std::uint8_t* s, std::size_t valid, std::uint64_t off) { return sc.sector(s, valid, off); });
  sc.finish();
  return ok;
}

template <class Out>
bool scan_structure(const CardFile& file, const ScanRequest& req, CardLayout layout, std::uint64_t start, Out& out,
                    ScanResult& r) {
  r.units = 0;
  StructureScanner<Out> sc(req, layout, out, r);
  return scan_serial(file, req, start, sc);
}

template <class Out>
bool scan_generic(const CardFile& file, const ScanRequest& req, int bl, int toff, std::uint64_t start, Out& out,
                  ScanResult& r) {
  r.units = 0;
  GenericScanner<Out> sc(req, bl, toff, out, r);
  return scan_serial(file, req, start, sc);
}

// The events of one block of a parallel scan in order, days counted from the block's start: each
// item either `count` events of the time t (seconds 0), or `seconds` seconds of `count` events
// each from t on, the clock moving one second at a time, t the second after the item before. A
// steady card's block is a few items, so the join hands whole stretches of seconds to the table.
struct BlockOut {
  static constexpr bool kRuns = true;
  struct Item {
    TableTime t;
    std::int64_t count = 0;
    std::int64_t seconds = 0;
  };
  std::vector<Item> items;
  TableTime last{};  // the time of the last event
  void append(const TableTime& t, std::int64_t count) {
    if (!items.empty() && follows(last, t)) {
      Item& b = items.back();
      if (b.seconds > 0 && b.count == count) ++b.seconds;
      else items.push_back({t, count, 1});
    } else {
      items.push_back({t, count, 0});
    }
    last = t;
  }
  bool full() const { return false; }
  void clear() { items.clear(); }
  // t is the second after a.
  static bool follows(TableTime a, const TableTime& t) { return next_second(a) && a == t; }
};

// Takes a scan up at the sector after `prev` (read at `off`), a sector that the blocks before
// have accepted: markers r0 and r1, and what prev leaves behind (held hour, the last record's
// time). Days then count from 0, r.units from 0 and nothing of prev is in sc.out. False when prev
// does not continue the data (the file changed under the scan).
template <class Scanner>
bool resume_after(Scanner& sc, std::uint8_t r0, std::uint8_t r1, const std::uint8_t* prev, std::uint64_t off) {
  sc.first = false;
  sc.ref0 = r0;
  sc.ref1 = r1;
  if (!sc.sector(prev, kSectorBytes, off)) return false;
  sc.out.clear();
  sc.rebase();
  return true;
}

// The scan of a card of many blocks, with the blocks after the first scanned on several threads
// at once. A sector's times depend on the sectors before it only through the markers, the day
// count and what the sector before leaves behind, so each block is scanned from the sector before
// it (read with it) with days counted from 0, and the blocks are joined in order on this thread:
// their days moved on by the days before them, their runs handed to the output as the one-thread
// scan hands them, progress and the end of the data (a marker, the end of the file, a read error,
// a full table) taken where that scan meets them. Blocks are read at most a few per thread ahead
// of the join, so a card whose data ends early is not read much further than its end. Not for the
// SPA layout, whose calendar needs the day from the start of the card.
template <class Scanner, class MakeScanner>
bool scan_parallel(const CardFile& file, const ScanRequest& req, std::uint64_t start, Scanner& sc,
                   const MakeScanner& make_scanner) {
  const std::size_t block = std::max<std::size_t>(kSectorBytes, req.block_bytes / kSectorBytes * kSectorBytes);
  const std::uint64_t size = file.size();
  const std::uint64_t blocks = start < size ? (size - start + block - 1) / block : 0;
  const int threads = std::max(1, platform::max_worker_threads());
  if (blocks < 4 || threads < 2) return scan_serial(file, req, start, sc);

  // Block 0 on this thread: it finds the markers and calls the request's hooks.
  {
    std::vector<std::uint8_t> buf(block);
    const std::int64_t got = file.read_at(start, buf.data(), block);
    if (got < 0) {
      sc.finish();
      return false;
    }
    auto fn = [&](const std::uint8_t* s, std::size_t valid, std::uint64_t off) { return sc.sector(s, valid, off); };
    if (!for_each_in_block(buf.data(), got, start, fn) || got < static_cast<std::int64_t>(block)) {
      sc.finish();
      return true;
    }
  }

  struct Result {
    BlockOut out;
    ScanResult r;
    int days = 0;  // the days the block's clock moved on
    bool read_error = false;
    bool out_of_memory = false;
    bool ends = false;  // the data or the file ends in this block
    bool done = false;
  };
  // Blocks claimed at most this far ahead of the join. Room for several blocks per thread: on a
  // busy machine a thread held up inside its block would otherwise stop every other one at the
  // window's end (two per thread took twice as long as six on a loaded machine).
  const std::size_t window = 6 * static_cast<std::size_t>(threads);
  std::vector<Result> slots(window);
  std::mutex mu;
  std::condition_variable changed;
  std::uint64_t next = 1, joined = 1;  // the next block to claim, the next to join
  bool stop = false;
  const std::uint8_t ref0 = sc.ref0, ref1 = sc.ref1;
  ScanRequest quiet = req;
  quiet.progress = nullptr;
  quiet.second_pass_starts = nullptr;

  // One block into res: read with the sector before it, from which the scan is taken up.
  auto scan_block = [&](Result& res, std::uint64_t off, std::vector<std::uint8_t>& buf) {
    const std::int64_t got = file.read_at(off - kSectorBytes, buf.data(), block + kSectorBytes);
    if (got < 0) {
      res.read_error = res.ends = true;
      return;
    }
    const std::int64_t n = got - static_cast<std::int64_t>(kSectorBytes);
    if (n <= 0) {
      res.ends = true;
      return;
    }
    auto bs = make_scanner(quiet, res.out, res.r);
    if (!resume_after(*bs, ref0, ref1, buf.data(), off - kSectorBytes)) {
      res.ends = true;
      return;
    }
    auto fn = [&](const std::uint8_t* s, std::size_t valid, std::uint64_t o) { return bs->sector(s, valid, o); };
    res.ends = !for_each_in_block(buf.data() + kSectorBytes, n, off, fn) || n < static_cast<std::int64_t>(block);
    bs->runs.flush();
    res.days = bs->day;
  };
  auto worker = [&] {
    std::vector<std::uint8_t> buf;
    for (;;) {
      std::uint64_t i = 0;
      {
        std::unique_lock lock(mu);
        changed.wait(lock, [&] { return stop || next >= blocks || next < joined + window; });
        if (stop || next >= blocks) return;
        i = next++;
      }
      Result& res = slots[i % window];
      res.out.clear();
      res.r = ScanResult{};
      res.r.file_size = size;
      res.days = 0;
      res.read_error = res.ends = res.out_of_memory = false;
      try {
        buf.resize(block + kSectorBytes);
        scan_block(res, start + i * block, buf);
      } catch (const std::bad_alloc&) {
        res.out_of_memory = res.ends = true;
      }
      {
        std::lock_guard lock(mu);
        res.done = true;
      }
      changed.notify_all();
    }
  };
  // Stops and joins the workers however the join below ends.
  struct Workers {
    std::vector<std::thread> threads;
    std::mutex& mu;
    std::condition_variable& changed;
    bool& stop;
    ~Workers() {
      {
        std::lock_guard lock(mu);
        stop = true;
      }
      changed.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } workers{{}, mu, changed, stop};
  for (int t = 0; t < threads; ++t) {
    try {
      workers.threads.emplace_back(worker);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (workers.threads.empty()) {
    // No thread could be started: the rest on this thread.
    const bool ok = file.for_each_sector(start + block, block, [&](const std::uint8_t* s, std::size_t valid, std::uint64_t off) {
      return sc.sector(s, valid, off);
    });
    sc.finish();
    return ok;
  }

  ScanResult& r = sc.r;
  bool ok = true;
  for (std::uint64_t i = 1; i < blocks; ++i) {
    Result& res = slots[i % window];
    {
      std::unique_lock lock(mu);
      changed.wait(lock, [&] { return res.done; });
    }
    if (res.out_of_memory) throw std::bad_alloc();
    if (res.read_error) {
      ok = false;
      break;
    }
    const int base = sc.day;
    for (const BlockOut::Item& item : res.out.items) {
      TableTime t = item.t;
      t.day += base;
      if (item.seconds == 0) {
        sc.runs.add(t, item.count);
        continue;
      }
      // Whole seconds: what the gatherer holds goes first, then the seconds straight into the
      // table; the frequency detector sees them one by one until it has its count.
      sc.runs.flush();
      TableTime u = t;
      for (std::int64_t k = 0; k < item.seconds && sc.fd.freq_det != 3; ++k) {
        sc.fd.add(u.second, item.count);
        advance_time(u, 1);
      }
      sc.out.append_seconds(t, item.seconds, item.count);
      advance_time(t, item.seconds - 1);
      sc.runs.time = t;  // the last time handed on (the gatherer holds nothing)
    }
    if (res.r.units > 0) {
      r.stop = res.r.stop;
      r.stop.day += base;
    }
    r.units += res.r.units;
    sc.progress.reach(r.units);
    sc.day = base + res.days;
    if (res.r.ended_by_marker) {
      r.ended_by_marker = true;
      r.end_offset = res.r.end_offset;
      break;
    }
    if (res.r.unread_tail) r.unread_tail = res.r.unread_tail;
    if (res.ends || sc.out.full()) break;
    {
      std::lock_guard lock(mu);
      res.done = false;
      joined = i + 1;
    }
    changed.notify_all();
  }
  sc.finish();
  return ok;
}

// The compact table, held to `memory_limit` bytes.
struct CompactOut {
  TimeTableBuilder table;
  std::uint64_t limit;
  bool too_big = false;
  static constexpr bool kRuns = true;
  void append(const TableTime& t, std::int64_t count) { table.append(t, count); }
  void append_seconds(const TableTime& t, std::int64_t seconds, std::int64_t per_second) {
    table.append_seconds(t, seconds, per_second);
  }
  bool full() {
    if (!too_big && table.bytes() > limit) too_big = true;
    return too_big;
  }
};

struct PerEventOut {
  // The reference: every event appended on its own, without gathering runs.
  static constexpr bool kRuns = false;
  std::vector<TableTime>* times;
  void append(const TableTime& t) { times->push_back(t); }
  void append(const TableTime& t, std::int64_t count) { times->insert(times->end(), static_cast<std::size_t>(count), t); }
  bool full() const { return false; }
};

template <class Out>
bool scan(const CardFile& file, const ScanRequest& req, CardLayout layout, int bl, int toff, std::uint64_t start,
          Out& out, ScanResult& r) {
  return layout == CardLayout::Generic ? scan_generic(file, req, bl, toff, start, out, r)
                                       : scan_structure(file, req, layout, start, out, r);
}

// The scan into the compact table; false when the file could not be read or the table does not
// fit in `memory_limit` (r.outcome says which).
bool run_scan(const CardFile& file, const ScanRequest& req, CardLayout layout, int bl, int toff, std::uint64_t start,
              std::uint64_t memory_limit, ScanResult& r) {
  auto out_of_memory = [&](const char* what) {
    r.day_counter_info.reset();
    r.marked_events_global.reset();
    r.outcome = ScanOutcome::OutOfMemory;
    r.failure = what;
    return false;
  };
  CompactOut out{{}, memory_limit};
  bool ok = false;
  try {
    r.units = 0;
    if (layout == CardLayout::Generic) {
      GenericScanner<CompactOut> sc(req, bl, toff, out, r);
      ok = scan_parallel(file, req, start, sc, [&](const ScanRequest& q, BlockOut& o, ScanResult& br) {
        return std::make_unique<GenericScanner<BlockOut>>(q, bl, toff, o, br);
      });
    } else if (layout == CardLayout::SPA) {
      ok = scan(file, req, layout, bl, toff, start, out, r);
    } else {
      StructureScanner<CompactOut> sc(req, layout, out, r);
      ok = scan_parallel(file, req, start, sc, [&](const ScanRequest& q, BlockOut& o, ScanResult& br) {
        return std::make_unique<StructureScanner<BlockOut>>(q, layout, o, br);
      });
    }
  } catch (const std::bad_alloc&) {
    return out_of_memory("day counter");
  }
  if (out.full()) return out_of_memory("day counter");
  if (!ok) {
    r.outcome = ScanOutcome::CannotRead;
    return false;
  }
  if (r.outcome == ScanOutcome::Dud) return false;
  // A generic card needs a second record with the first one's markers: any file passes the
  // first record, so one record alone says nothing (a random file ends there).
  if (r.units == 0 || (layout == CardLayout::Generic && r.units < 2)) {
    r.outcome = ScanOutcome::NoData;
    return false;
  }
  r.events = out.table.events();
  r.day_counter_info = out.table.finish();
  // The whole file's marked events: a sparse array, which costs memory only where it is written
  // (its table of chunks is 8 bytes per 65,536 events), so the limit does not count it.
  try {
    r.marked_events_global = SparseEventArray<std::int32_t>(static_cast<std::size_t>(r.events));
  } catch (const std::exception&) {  // bad_alloc, or length_error for an impossible count
    return out_of_memory("marked_events_global");
  }
  return true;
}

}  // namespace

namespace {

// Where the data starts: byte 1024, after the leading sectors a recovered card skips.
std::uint64_t data_start(const CardFormat& f, const RecoverySettings& recovery, std::uint64_t file_size) {
  std::uint64_t start = kFirstDataSectorOffset;
  if (card_layout(f) == CardLayout::Generic && recovery.orvalo_recovery_file && recovery.leading_sectors_to_skip > 0)
    start += std::min<std::uint64_t>(static_cast<std::uint64_t>(recovery.leading_sectors_to_skip),
                                     file_size / kSectorBytes + 1) *
             kSectorBytes;
  return start;
}

}  // namespace

std::vector<TableTime> scan_card_event_times(const std::filesystem::path& path, const ScanRequest& req) {
  std::vector<TableTime> times;
  const ScanResult r = scan_card_image(path, req, std::numeric_limits<std::uint64_t>::max());
  if (r.outcome != ScanOutcome::Counted) return times;
  CardFile file(path);
  const CardFormat& f = req.format;
  ScanRequest quiet = req;
  quiet.progress = nullptr;
  quiet.second_pass_starts = nullptr;
  PerEventOut out{&times};
  times.reserve(static_cast<std::size_t>(r.events));
  ScanResult again;
  again.file_size = file.size();
  if (!file.ok() || !scan(file, quiet, card_layout(f), f.byte_length, generic_time_offset(f),
                          data_start(f, req.recovery, file.size()), out, again))
    times.clear();
  else
    times.resize(static_cast<std::size_t>(r.events), TableTime{0, 0, 0, 0, kCardMonth, kCardYear});
  return times;
}

ScanResult scan_card_image(const std::filesystem::path& path, const ScanRequest& req, std::uint64_t memory_limit) {
  ScanResult r;
  CardFile file(path);
  if (!file.ok()) {
    r.outcome = ScanOutcome::CannotRead;
    return r;
  }
  r.file_size = file.size();
  const CardFormat& f = req.format;
  const CardLayout layout = card_layout(f);
  const int bl = f.byte_length;
  const int toff = generic_time_offset(f);

  if (f.GPS_recovery) {
    r.outcome = ScanOutcome::GpsRecovery;
    r.end_offset = kFirstDataSectorOffset;
    return r;
  }
  if (layout == CardLayout::Generic && (bl < 2 || bl > static_cast<int>(kSectorBytes) || toff + 2 >= bl - 1)) {
    r.outcome = ScanOutcome::BadLayout;
    return r;
  }

  r.outcome = ScanOutcome::NoData;
  if (!run_scan(file, req, layout, bl, toff, data_start(f, req.recovery, r.file_size), memory_limit, r)) return r;
  switch (layout) {
    case CardLayout::SWx: r.undersample_load_ratio = 54; break;
    case CardLayout::SQA: r.undersample_load_ratio = 52; break;
    case CardLayout::WPK: r.undersample_load_ratio = 43; break;
    case CardLayout::SPA: r.undersample_load_ratio = 38; break;
    default: r.undersample_load_ratio = 1; break;
  }
  r.outcome = ScanOutcome::Counted;
  return r;
}

std::uint64_t gps_slot_offset(int slot) {
  // 14 fixes and 8 filler bytes per sector; the last 8 slots open one more sector.
  const std::uint64_t sector = static_cast<std::uint64_t>(slot / 14);
  const std::uint64_t within = static_cast<std::uint64_t>(slot % 14);
  return sector * kSectorBytes + within * kGpsFixBytes;
}

bool read_gps_region(const std::filesystem::path& path, std::uint64_t region_start, std::vector<GpsFix>& fixes) {
  fixes.clear();
  CardFile file(path);
  if (!file.ok()) return false;
  if (region_start >= file.size()) return true;
  const std::uint64_t span = gps_slot_offset(kGpsFixSlots - 1) + kGpsFixBytes;
  const std::uint64_t avail = std::min<std::uint64_t>(span, file.size() - region_start);
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(avail));
  const std::int64_t got = file.read_at(region_start, buf.data(), buf.size());
  if (got < 0) return false;
  for (int slot = 0; slot < kGpsFixSlots; ++slot) {
    const std::uint64_t at = gps_slot_offset(slot);
    if (at + kGpsFixBytes > static_cast<std::uint64_t>(got)) break;  // never past the end of the file
    const std::uint8_t* p = buf.data() + at;
    if (p[0] == '6' && p[1] == '9') break;
    GpsFix fix;
    std::copy(p, p + kGpsFixBytes, fix.begin());
    fixes.push_back(fix);
  }
  return true;
}

}  // namespace trevant
