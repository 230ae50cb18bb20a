// The merge fields a letter template may carry ("Donors.LetterFields"): the merge keys the
// preparation writes for the template's kind of mailing (the merge-key vocabulary), without the
// payment tables and the keys made for sorting, which no letter shows as they stand; and beside
// them the fields other modules offer through their merge-field files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"

namespace donors::templates {

// One field of the picker: the merge key a letter carries, the caption shown, and the group it
// is listed under.
struct LetterField {
  std::string id, name, category;
  bool operator==(const LetterField&) const = default;
};

class LetterFields : public com::Object {
 public:
  // The keys of the kind of mailing a template of `contentType` is written for (-1 donors,
  // 4 pledges, 2 or 5 donations), in the order the preparation writes them.
  static std::vector<std::string> KeysFor(std::int32_t contentType);
  // The same keys captioned (FieldCaptions.h) and grouped ("Donor", "Giving Totals", "Gift" or
  // "Pledge"), the keys a letter most often carries first in each group.
  static std::vector<LetterField> OwnFieldsFor(std::int32_t contentType);
  // The fields the modules offer for `contentType`: the merge-field schema holder emptied, the
  // mailing pages' "mailing-fields" event fired, and every document the modules added read
  // (`/fields/category[@name]/field[@id][@name]`, a field's `mailingtypes` the comma-separated
  // content types it is registered for, -1 when it names none). Categories keep the order of
  // the documents; a field id met twice is listed once.
  static std::vector<LetterField> ModuleFieldsFor(std::int32_t contentType);
  // Both, the program's own first.
  static std::vector<LetterField> FieldsFor(std::int32_t contentType);

  // KeysFor as an array for the pages.
  com::Variant Keys(std::int32_t contentType) const;
  // FieldsFor as an array of [id, name, category] arrays for the pages.
  com::Variant Fields(std::int32_t contentType) const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "LetterFields"; }
};

}  // namespace donors::templates
