// The merge fields a letter template may carry ("Donors.LetterFields"): the merge keys the
// preparation writes for the template's kind of mailing (the merge-key vocabulary), without the
// payment tables and the keys made for sorting, which no letter shows as they stand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"

namespace donors::templates {

class LetterFields : public com::Object {
 public:
  // The keys of the kind of mailing a template of `contentType` is written for (-1 donors,
  // 4 pledges, 2 or 5 donations), in the order the preparation writes them.
  static std::vector<std::string> KeysFor(std::int32_t contentType);
  // The same as an array for the pages.
  com::Variant Keys(std::int32_t contentType) const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "LetterFields"; }
};

}  // namespace donors::templates
