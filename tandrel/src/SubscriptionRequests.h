// The add requests of a subscription commit, shared by the subscription collections: every New
// subscription (or the one member) numbered by its position, which becomes its key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tandrel/DataEventSubscriptions.h"
#include "tandrel/Errors.h"
#include "tandrel/qcErrors.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

// The subscriptions whose requests were written, in request order.
template <class S>
std::vector<com::ComPtr<qcBase>> WriteSubscriptionRequests(const std::vector<com::ComPtr<S>>& items,
                                                           const com::ComPtr<S>& member, xmlBldr& b, qcErrors& errors,
                                                           const char* kind) {
  std::vector<com::ComPtr<qcBase>> pending;
  const auto write = [&](const com::ComPtr<S>& s, std::int32_t id) {
    if (s->ObjectState() != qoObjectStateNew) return;
    b.InsertAddRq(*s, id);
    pending.push_back(s);
  };
  if (!member) {
    std::int32_t position = 0;
    for (const auto& s : std::vector(items)) {
      s->Key = std::to_string(++position);
      if (s->Validate()) write(s, position);
      else errors.Add(qErrorValidateFailed, s->Key, kValidateFailedText);
    }
  } else if (!member->Validate()) {
    errors.Add(qErrorValidateFailed, "0", kValidateFailedText);
  } else {
    std::size_t position = 0;
    for (std::size_t i = 0; i < items.size() && position == 0; ++i)
      if (items[i].get() == member.get()) position = i + 1;
    if (position == 0) errors.Add(kErrNotMember, kind, "The specified object is not a member of the collection");
    else write(member, static_cast<std::int32_t>(position));
  }
  return pending;
}

}  // namespace tandrel
