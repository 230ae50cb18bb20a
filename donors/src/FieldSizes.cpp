// The refusal of over-long texts before a donor save (see FieldSizes.h). The sizes are read from
// the open database's own column declarations, one empty read per table the save writes.
#include "FieldSizes.h"

#include <map>
#include <utility>

#include "Writes.h"
#include "com/enum.h"
#include "com/late.h"
#include "com/strings.h"
#include "donors/Donor.h"
#include "donors/DonorFields.h"

namespace donors::writes {

namespace {

using Sizes = std::map<std::string, std::int32_t, com::NoCaseLess>;

// The declared lengths of the table's text columns of a bounded size.
Sizes ColumnSizes(const std::string& table) {
  constexpr std::int32_t adChar = 129, adWChar = 130, adVarChar = 200, adVarWChar = 202;
  Sizes sizes;
  com::Variant rows = DataSet("SELECT * FROM " + table + " WHERE 0 = 1");
  com::Variant fields = com::Get(rows, "Fields");
  const std::int32_t count = com::Get(fields, "Count").ToInt32();
  for (std::int32_t i = 0; i < count; ++i) {
    com::Variant field = com::Get(fields, "Item", i);
    const std::int32_t type = com::Get(field, "Type").ToInt32();
    const std::int32_t size = com::Get(field, "DefinedSize").ToInt32();
    if ((type == adChar || type == adWChar || type == adVarChar || type == adVarWChar) && size > 0)
      sizes[com::Get(field, "Name").ToDisplayString()] = size;
  }
  com::Call(rows, "Close");
  return sizes;
}

std::string TooLong(const std::string& what, std::size_t length, std::int32_t size) {
  return what + " is too long: it has " + std::to_string(length) + " characters, and at most " +
         std::to_string(size) + " can be stored.  Shorten it, then save again.";
}

// The words a message uses for the members the donor pages edit; others go by their name.
std::string Caption(const std::string& member) {
  static const std::map<std::string, std::string, com::NoCaseLess> captions = {
      {"FName", "first name"},         {"MName", "middle name"},
      {"LName", "last name"},          {"CompanyName", "organization name"},
      {"Display", "display name"},     {"SalutationInformal", "salutation"},
      {"SalutationFormal", "formal salutation"}, {"AddresseeFormal", "formal addressee"},
      {"AddresseeInformal", "informal addressee"}, {"Title", "title"},
      {"Suffix", "suffix"},            {"Nickname", "nickname"}};
  auto it = captions.find(member);
  return it == captions.end() ? member : it->second;
}

bool IsMadeFromNames(const std::string& member) {
  for (const char* m : {"Display", "SalutationFormal", "SalutationInformal", "AddresseeFormal", "AddresseeInformal"})
    if (member == m) return true;
  return false;
}

struct ItemTexts {
  const char* table;
  const char* word;        // in the message
  std::vector<std::pair<const char*, const char*>> members;  // member, column
  std::vector<const char*> captions;                         // of the members, in their order
};

// In the order of the donor's lists below: phone numbers, e-mail addresses, addresses.
const std::vector<ItemTexts>& Items() {
  static const std::vector<ItemTexts> items = {
      {"donor_contactInfo_phones", "phone number", {{"DisplayName", "name"}, {"Number", "value"}},
       {"name", "number"}},
      {"donor_contactInfo_emails", "e-mail address", {{"DisplayName", "name"}, {"Address", "value"}},
       {"name", "address"}},
      {"donor_contactInfo_addresses", "address",
       {{"DisplayName", "name"}, {"Street1", "address1"}, {"Street2", "address2"}, {"City", "city"}, {"Zip", "zip"},
        {"DeliveryPoint", "deliverypoint"}},
       {"name", "street", "second street line", "city", "postal code", "delivery point"}}};
  return items;
}

}  // namespace

std::string OverlongValue(Donor& donor) {
  const Sizes donorSizes = ColumnSizes("donor_donors");
  const auto fields = DonorFields();
  // The texts made from the name parts (the display name, the salutations and addressees) are
  // told only when no other text is too long: an over-long name makes them over-long too, and the
  // name typed is the one to shorten.
  std::string made;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const DonorField& f = fields[i];
    if (f.type != FieldType::String || f.column.empty()) continue;
    auto size = donorSizes.find(f.column);
    if (size == donorSizes.end()) continue;
    const std::size_t length = com::Utf16Length(donor.Field(i).ToDisplayString());
    if (length <= static_cast<std::size_t>(size->second)) continue;
    std::string message = TooLong("The donor's " + Caption(f.name), length, size->second);
    if (!IsMadeFromNames(f.name)) return message;
    if (made.empty()) made = std::move(message);
  }
  if (!made.empty()) return made;
  const com::Variant lists[] = {donor.PhonesLoaded() ? donor.Phones() : com::Variant(),
                                donor.EmailAddressesLoaded() ? donor.EmailAddresses() : com::Variant(),
                                donor.AddressesLoaded() ? donor.Addresses() : com::Variant()};
  for (std::size_t k = 0; k < Items().size(); ++k) {
    if (lists[k].IsEmpty()) continue;
    const ItemTexts& kind = Items()[k];
    Sizes sizes;
    std::string found;
    com::ForEach(lists[k], [&](const com::Variant& item) {
      if (!found.empty() || com::Get(item, "ReadOnly").ToBool()) return;
      if (!com::Get(item, "IsNew").ToBool() && !com::Get(item, "IsDirty").ToBool()) return;
      if (sizes.empty()) sizes = ColumnSizes(kind.table);
      for (std::size_t m = 0; m < kind.members.size() && found.empty(); ++m) {
        auto size = sizes.find(kind.members[m].second);
        if (size == sizes.end()) continue;
        const std::size_t length = com::Utf16Length(com::Get(item, kind.members[m].first).ToDisplayString());
        if (length > static_cast<std::size_t>(size->second))
          found = TooLong("The " + std::string(kind.captions[m]) + " of the " + kind.word + " " +
                              Quoted(com::Get(item, "DisplayName").ToDisplayString()),
                          length, size->second);
      }
    });
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace donors::writes
