// ImportDisplayName (ProgID Benivo.ImportDisplayName): the custom handler the import pages' maps
// name for a new donor's display name, profile, salutations and addressees. The map's `custom`
// element names the file's columns (`title`, `first`, `middle`, `last`, `suffix`, `company`);
// on a folder of contact cards the element names the card's properties instead ("FirstName", …);
// the name is the one the donor naming rules give a donor entered by hand with these names, in
// the organisation's display name order ("Last, First" unless the default value "displayname"
// says first name first), the organisation when the row has no person's name. A field's handler "custom::<name>::<text>" asks for another
// text: "PROFILE" (an organisation when the row has no person's name), "SALUTATIONFORMAL",
// "SALUTATIONINFORMAL", "ADDRESSEEFORMAL" or "ADDRESSEEINFORMAL", composed as the import
// handlers compose them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/variant.h"
#include "core/ImportCustomHandler.h"
#include "importhandlers/DonorTexts.h"

namespace benivo {

class ImportDisplayName : public ImportCustomHandler {
 public:
  void Init(com::Variant& node, std::int16_t importMode) override;

  // The display name of a row's name values in display name `order` (1 first name first, 2 last
  // name first).
  static std::string Compose(const std::string& first, const std::string& middle, const std::string& last,
                             const std::string& company, std::int32_t order);

  // The organisation's display name order, as the donor manager reads it; an application
  // without default values names donors as a database without the value does.
  static std::int32_t OrganisationDisplayOrder();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.ImportDisplayName"; }

 protected:
  com::Variant Value(const com::Variant& context, const com::Variant& oSource, const std::string& request,
                     const std::string& defaultValue) override;

 private:
  const bvhandler::AddresseeSettings& AddresseeSettings();
  std::int32_t DisplayNameOrder();

  std::optional<bvhandler::AddresseeSettings> settings_;
  std::optional<std::int32_t> order_;
  std::string title_, first_, middle_, last_, suffix_, company_;
};

}  // namespace benivo
