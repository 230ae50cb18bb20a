// `qcTimeInterval`: a length of time in hours, minutes and seconds, read from and written as a
// qbXML duration ("PT8H30M0S"). No field is limited to a range: 90 minutes stay 90 minutes.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"

namespace tandrel {

class qcTimeInterval : public com::Object {
 public:
  std::int32_t Hours() const { return hours_; }
  std::int32_t Minutes() const { return minutes_; }
  std::int32_t Seconds() const { return seconds_; }
  void SetHours(std::int32_t v) { hours_ = v; }
  void SetMinutes(std::int32_t v) { minutes_ = v; }
  void SetSeconds(std::int32_t v) { seconds_ = v; }
  std::int32_t ObjectState() const { return 1; }  // always New
  bool IsZero() const { return std::int64_t(hours_) + minutes_ + seconds_ == 0; }
  // "PT" (not checked) then the numbers before "H", "M" and "S", each rounded half to even; a
  // letter that is missing leaves its field 0.
  void FromString(const std::string& s);
  std::string ToQBString() const;

  const com::DispatchTable& Table() const override;

 private:
  std::int32_t hours_ = 0, minutes_ = 0, seconds_ = 0;
};

}  // namespace tandrel
