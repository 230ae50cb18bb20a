// A record lock of the document held for one piece of work (see DocumentLock.h).
#include "DocumentLock.h"

#include "Host.h"
#include "com/late.h"

namespace donations {

namespace {
constexpr const char* kDonorLockMessage =
    "The donor or donation is currently being edited by <<LOCKUSER>>.  Please try again in a few minutes.";
}

DocumentLock::DocumentLock(const char* key, std::int32_t index, const std::string& message) {
  // Passed by reference so that GetLock can write the holder's name into it; after a refusal the
  // same variant is read back as the text to show.
  com::Variant text(message);
  lock_ = com::Call(host::Document(), "GetLock", std::string(key), index, com::Ref(text), false);
  locked_ = com::Get(lock_, "Locked").ToBool();
  if (!locked_) {
    // A refused lock object is dropped at once, so Release and the destructor have nothing left to
    // let go.
    lock_ = {};
    refusal_ = text.ToDisplayString();
  }
}

void DocumentLock::ShowRefusal() const {
  host::ErrorUser(refusal_, 1000, true);
}

DocumentLock::DocumentLock(std::int32_t donorId) : DocumentLock("donor", donorId, kDonorLockMessage) {}

bool DocumentLock::RefusedEnding(benivo::DocumentTransaction& work) const {
  if (locked_) return false;
  work.Rollback();
  ShowRefusal();
  return true;
}

}  // namespace donations
