// The installed card-number protection (see CardProtection.h).
#include "records/CardProtection.h"

#include <mutex>

namespace donations {

namespace {
// Built on first use, so static initialisers elsewhere may already call in.
std::mutex& Guard() {
  static std::mutex m;
  return m;
}
std::shared_ptr<CardProtection>& Slot() {
  static std::shared_ptr<CardProtection> p;
  return p;
}
}  // namespace

void SetCardProtection(std::shared_ptr<CardProtection> protection) {
  std::lock_guard lock(Guard());
  Slot() = std::move(protection);
}

// The copy keeps the object alive for its caller even if another thread then replaces it.
std::shared_ptr<CardProtection> GetCardProtection() {
  std::lock_guard lock(Guard());
  return Slot();
}

}  // namespace donations
