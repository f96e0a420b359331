// The band runner: worker threads that wait for a run, claim its bands one at a time and count
// them done; the caller claims bands too and then waits for the count. Each thread has a share
// of a run's bands, a stretch of consecutive ones, and claims from its own share first, then
// from the others'.
#include "zsprite/band_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace zsprite {
namespace {

using Clock = std::chrono::steady_clock;

// How long a worker keeps spinning for the next run before it sleeps: the gaps between the
// banded stages of a frame are shorter, the time after the last run of a burst is not. Long
// enough to outlast a late band: the workers that wait for it would otherwise fall asleep, a
// sleeping thread takes tens of microseconds to wake (more where its processor is a virtual
// one that the host parked), so the next run is late too, more workers fall asleep, and the
// frames stay slow.
constexpr auto worker_spin = std::chrono::microseconds(500);
// Spinning with the pause instruction first, then giving the core away between looks, so that
// a machine with more threads than cores still moves on.
constexpr auto pause_spin = std::chrono::microseconds(20);

inline void cpu_pause() {
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins until done() holds or `limit` has passed: pauses for pause_spin, then yields. True when
// done() held.
template <class Done>
bool spin_until(Done done, std::chrono::microseconds limit) {
  const auto start = Clock::now();
  for (uint32_t i = 1;; ++i) {
    if (done()) return true;
    if (i % 64 != 0) {
      cpu_pause();
      continue;
    }
    auto spent = Clock::now() - start;
    if (spent >= limit) return false;
    if (spent >= pause_spin)
      std::this_thread::yield();
    else
      cpu_pause();
  }
}

int64_t ceil_div(int64_t a, int64_t b) { return (a + b - 1) / b; }

// The processor the calling thread runs on, or -1 where that cannot be told.
int current_cpu() {
#if defined(__linux__)
  return sched_getcpu();
#else
  return -1;
#endif
}

// Keeps a worker off the processor its caller runs on. A sleeping worker that is woken may be
// put on the waker's processor (a virtual machine's kernel counts a sibling processor as busy
// while the host has lent it out), and then waits behind the caller, which does its bands and
// the worker's, and then the two share the processor, both spinning, until the load balancer
// parts them milliseconds later. So a worker about to sleep narrows the processors it may be
// woken on to those it started with, less the caller's; and one that finds itself on the
// caller's processor all the same (the caller moved) moves at once.
class CallerAvoidance {
 public:
  CallerAvoidance() {
#if defined(__linux__)
    usable_ = sched_getaffinity(0, sizeof started_with_, &started_with_) == 0;
#endif
  }

  // Before sleeping: not to be woken on caller_cpu.
  void before_sleep(int caller_cpu) { avoid(caller_cpu); }

  // After waking: off caller_cpu if on it.
  void after_wake(int caller_cpu) {
    if (caller_cpu >= 0 && current_cpu() == caller_cpu) {
      avoided_ = -1;
      avoid(caller_cpu);
    }
  }

 private:
  void avoid(int caller_cpu) {
#if defined(__linux__)
    if (!usable_ || caller_cpu < 0 || caller_cpu == avoided_) return;
    if (caller_cpu >= CPU_SETSIZE || !CPU_ISSET(caller_cpu, &started_with_)) return;
    cpu_set_t others = started_with_;
    CPU_CLR(caller_cpu, &others);
    if (CPU_COUNT(&others) > 0 && sched_setaffinity(0, sizeof others, &others) == 0)
      avoided_ = caller_cpu;
#else
    (void)caller_cpu;
#endif
  }

#if defined(__linux__)
  cpu_set_t started_with_{};
  bool usable_ = false;
#endif
  int avoided_ = -1;  // the processor left out of this thread's set, -1 for none
};

}  // namespace

int32_t band_rows(int32_t height, int64_t bytes_per_row, int32_t threads, int64_t cache_bytes) {
  if (height <= 0) return 1;
  threads = std::max(threads, 1);
  int64_t rows = bytes_per_row > 0 ? std::max<int64_t>(cache_bytes / bytes_per_row, 1) : height;
  rows = std::min<int64_t>(rows, height);
  if (threads > 1) {
    rows = std::min(rows, ceil_div(height, threads));
    int64_t bands = ceil_div(height, rows);
    bands = ceil_div(bands, threads) * threads;
    rows = ceil_div(height, bands);
  }
  return static_cast<int32_t>(rows);
}

// The state the caller and the workers share. A run is published by writing the job, then its
// generation and band count (`job`), then each thread's share, then the generation that the
// workers wait on. A worker reads the job only after it has claimed a band of the generation
// it saw, and the caller rewrites the job only after every band of that generation is done,
// so the job never changes under a worker that uses it.
//
// Thread t's share (the caller is thread 0) is bands [t B / T, (t + 1) B / T) of B bands on T
// threads: the same rows from one run to the next, so that the rows a thread wrote in one stage
// of a frame are still in its core's cache for the next stage. A claim moves the share's cursor
// (generation << 32 | next band) on by one, by compare-and-swap, while the next band lies
// before the share's end; once a generation's bands are all claimed no cursor of it can move,
// so a worker that saw an older generation claims nothing of the new one's.
struct BandRunner::Pool {
  struct alignas(64) Share {
    std::atomic<uint64_t> cursor{0};
  };

  // The job, written by the caller between runs.
  BandFunction function = nullptr;
  void* context = nullptr;
  int32_t height = 0, rows = 0, bands = 0;
  const int32_t threads;
  std::unique_ptr<Share[]> shares;
  alignas(64) std::atomic<uint64_t> job{0};  // generation << 32 | bands
  alignas(64) std::atomic<int32_t> unfinished{0};
  alignas(64) std::atomic<uint32_t> generation{0};
  std::atomic<int> caller_cpu{-1};  // where the caller ran when it published the run
  std::atomic<int32_t> sleepers{0};
  std::atomic<bool> stopping{false};
  std::atomic<bool> running{false};
  uint32_t last_generation = 0;  // the caller's

  std::mutex error_mutex;
  std::exception_ptr error;
  int32_t error_band = 0;

  std::vector<std::thread> workers;

  explicit Pool(int32_t worker_count)
      : threads(worker_count + 1), shares(std::make_unique<Share[]>(size_t(worker_count) + 1)) {
    caller_cpu.store(current_cpu(), std::memory_order_relaxed);  // most often the caller's
    workers.reserve(static_cast<std::size_t>(worker_count));
    try {
      for (int32_t i = 1; i <= worker_count; ++i) workers.emplace_back([this, i] { work(i); });
    } catch (...) {
      stop();
      throw;
    }
  }
  ~Pool() { stop(); }

  void stop() {
    stopping.store(true, std::memory_order_seq_cst);
    generation.fetch_add(1, std::memory_order_seq_cst);
    generation.notify_all();
    for (auto& worker : workers) worker.join();
    workers.clear();
  }

  void work(int32_t self) {
    CallerAvoidance avoidance;
    uint32_t seen = 0;
    for (;;) {
      seen = next_generation(seen, avoidance);
      if (stopping.load(std::memory_order_acquire)) return;
      avoidance.after_wake(caller_cpu.load(std::memory_order_relaxed));
      run_bands_of(seen, self);
    }
  }

  // Waits for a generation other than `seen`: spinning first, then asleep.
  uint32_t next_generation(uint32_t seen, CallerAvoidance& avoidance) {
    uint32_t now = seen;
    auto changed = [&] {
      now = generation.load(std::memory_order_acquire);
      return now != seen;
    };
    if (spin_until(changed, worker_spin)) return now;
    avoidance.before_sleep(caller_cpu.load(std::memory_order_relaxed));
    for (;;) {
      // The caller bumps the generation, then reads sleepers; a sleeper counts itself, then
      // reads the generation. Both in sequential order, one of the two sees the other.
      sleepers.fetch_add(1, std::memory_order_seq_cst);
      if (generation.load(std::memory_order_seq_cst) == seen) generation.wait(seen);
      sleepers.fetch_sub(1, std::memory_order_relaxed);
      if (changed()) return now;
    }
  }

  // The first band of thread t's share of `count` bands.
  int32_t share_begin(int32_t t, int64_t count) const {
    return static_cast<int32_t>(t * count / threads);
  }

  // Claims the next band of share t in generation g: its index, or -1 when the share has none
  // left or a newer run has begun.
  int32_t claim(int32_t t, uint32_t g) {
    std::atomic<uint64_t>& cursor = shares[t].cursor;
    uint64_t c = cursor.load(std::memory_order_acquire);
    for (;;) {
      if (static_cast<uint32_t>(c >> 32) != g) return -1;
      const uint64_t j = job.load(std::memory_order_acquire);
      if (static_cast<uint32_t>(j >> 32) != g) return -1;
      const auto band = static_cast<int32_t>(static_cast<uint32_t>(c));
      if (band >= share_begin(t + 1, static_cast<uint32_t>(j))) return -1;
      if (cursor.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel,
                                       std::memory_order_acquire))
        return band;
    }
  }

  // Runs bands of generation g until none is left: thread `self`'s share first, then the
  // others' in turn. The bands done are counted off once at the end, so that the count's
  // cache line moves between cores once a thread a run rather than once a band.
  void run_bands_of(uint32_t g, int32_t self) {
    int32_t done = 0;
    for (int32_t k = 0; k < threads; ++k) {
      const int32_t t = (self + k) % threads;
      for (int32_t band; (band = claim(t, g)) >= 0; ++done) run_band(band);
    }
    if (done > 0 && unfinished.fetch_sub(done, std::memory_order_acq_rel) == done)
      unfinished.notify_one();
  }

  void run_band(int32_t index) {
    int32_t y0 = index * rows;
    try {
      function(context, y0, std::min(rows, height - y0));
    } catch (...) {
      std::lock_guard<std::mutex> lock(error_mutex);
      if (!error || index < error_band) {
        error = std::current_exception();
        error_band = index;
      }
    }
  }

  void run(int32_t run_height, int32_t run_rows, BandFunction run_function, void* run_context) {
    if (running.exchange(true, std::memory_order_acquire))
      throw std::logic_error("BandRunner::run: called again before it returned");
    function = run_function;
    context = run_context;
    height = run_height;
    rows = run_rows;
    bands = static_cast<int32_t>(ceil_div(run_height, run_rows));
    unfinished.store(bands, std::memory_order_relaxed);
    uint32_t g = ++last_generation;
    if (g == 0) g = ++last_generation;  // 0 is what a new worker has seen
    job.store(uint64_t{g} << 32 | static_cast<uint32_t>(bands), std::memory_order_release);
    for (int32_t t = 0; t < threads; ++t)
      shares[t].cursor.store(uint64_t{g} << 32 | static_cast<uint32_t>(share_begin(t, bands)),
                             std::memory_order_release);
    caller_cpu.store(current_cpu(), std::memory_order_relaxed);
    generation.store(g, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) > 0) generation.notify_all();

    run_bands_of(g, 0);
    auto all_done = [this] { return unfinished.load(std::memory_order_acquire) == 0; };
    if (!spin_until(all_done, std::chrono::microseconds(50))) {
      for (int32_t left; (left = unfinished.load(std::memory_order_acquire)) != 0;)
        unfinished.wait(left, std::memory_order_acquire);
    }
    std::exception_ptr thrown = std::move(error);
    error = nullptr;
    running.store(false, std::memory_order_release);
    if (thrown) std::rethrow_exception(thrown);
  }
};

BandRunner::BandRunner(int32_t threads) {
  if (threads < 0) throw std::invalid_argument("BandRunner: threads < 0");
  if (threads == 0)
    threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  threads_ = threads;
  if (threads > 1) pool_ = std::make_unique<Pool>(threads - 1);
}

BandRunner::~BandRunner() = default;

void BandRunner::run_bands(int32_t height, int32_t rows, BandFunction band, void* context) {
  if (height <= 0) return;
  if (rows < 1) throw std::invalid_argument("BandRunner::run: rows < 1");
  if (pool_) {
    pool_->run(height, rows, band, context);
    return;
  }
  std::exception_ptr first;
  for (int32_t y0 = 0; y0 < height; y0 += std::min(rows, height - y0)) {
    try {
      band(context, y0, std::min(rows, height - y0));
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace zsprite
