// The clock behind timers, message times, GetTickCount and Sleep. The real clock follows the
// steady system clock; the virtual clock stands still until a test moves it, and jumps straight
// to the next timer or wait deadline when the only thread that could act is idle waiting for it,
// so nested loops with timers run deterministically and instantly.
#pragma once

#include <atomic>
#include <cstdint>

namespace win {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary origin; never goes backwards.
  virtual std::uint64_t NowMs() const = 0;
  virtual bool IsVirtual() const = 0;
};

class RealClock final : public Clock {
 public:
  std::uint64_t NowMs() const override;
  bool IsVirtual() const override { return false; }
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(std::uint64_t startMs = 1'000'000) : now_(startMs) {}
  std::uint64_t NowMs() const override { return now_.load(); }
  bool IsVirtual() const override { return true; }
  // Moves time forward (never back); wakes threads so due timers are seen.
  void Advance(std::uint64_t ms);
  void AdvanceTo(std::uint64_t ms);

 private:
  std::atomic<std::uint64_t> now_;
};

}  // namespace win
