// GiftFind ("Donations.GiftFind"): the donation list page's find. It answers the gift manager's
// item list of the live gifts and pledges, so the page never writes a condition of its own: the
// typed text reaches the statement only as a value.
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations {

class GiftFind : public com::Object {
 public:
  // The gifts and pledges (of the donor `donorId` when above 0) whose donor's name holds the
  // typed text (blanks between words match anything; the user's wildcards are ignored), or whose
  // amount it is when it reads as one; in the order of their days, the latest first (the first
  // payment received; a pledge with nothing received yet by the payment due next). An empty
  // text finds every gift.
  com::Variant FindGifts(const com::Variant& findText, const com::Variant& donorId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "GiftFind"; }
};

}  // namespace donations
