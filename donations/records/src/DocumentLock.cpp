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
  com::Variant text(message);
  lock_ = com::Call(host::Document(), "GetLock", std::string(key), index, text);
  locked_ = com::Get(lock_, "Locked").ToBool();
  if (!locked_) lock_ = {};
}

DocumentLock::DocumentLock(std::int32_t donorId) : DocumentLock("donor", donorId, kDonorLockMessage) {}

}  // namespace donations
