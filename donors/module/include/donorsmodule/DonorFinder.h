// DonorFinder ("DonorsModule.DonorFinder"): the donor list of the module's donor pages, a page
// at a time in display-name order, optionally narrowed by the text the user typed: to names that
// begin with it ("begins", served by the display-name index), or to donors where each of its
// words is found, without regard to case or accents, in one of the columns of a place ("any":
// the names, organization, city, postcode, e-mail and phone; "first", "last", "organization", "city",
// "email", "phone"). Pages pass values only, never SQL; each page is one statement walked in
// the display-name index's order, and the next page starts after the last row shown.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donors::module {

class DonorFinder : public com::Object {
 public:
  // Rows as one flat array of kColumns values each: id, display, city and state, phone,
  // e-mail, entity type.
  static constexpr int kColumns = 6;
  static constexpr const char* kBeginsWith = "begins";
  // The names that begin with `search`.
  com::Variant FirstPage(const std::string& search, std::int32_t pageSize);
  com::Variant PageAfter(const std::string& search, const std::string& lastDisplay, std::int32_t lastId,
                         std::int32_t pageSize);
  // The donors `search` finds in the place `field` (an unknown place is refused).
  com::Variant Find(const std::string& field, const std::string& search, std::int32_t pageSize);
  com::Variant FindAfter(const std::string& field, const std::string& search, const std::string& lastDisplay,
                         std::int32_t lastId, std::int32_t pageSize);
  static bool IsField(const std::string& field);
  // The donors added last, the newest first (the start page's recent donors), in the same
  // columns; served by the primary key, however many donors there are.
  com::Variant Newest(std::int32_t pageSize);
  static std::string NewestSql(std::int32_t pageSize);
  // The names of the donors whose ids `ids` lists (decimal numbers separated by commas, at most
  // kMaxNames of them), in one statement: a flat array of id, display and whether the donor is
  // deleted, three values a donor, in id order. Anything in the list but a whole number is
  // refused and nothing runs.
  static constexpr int kMaxNames = 500;
  com::Variant Names(const std::string& ids);
  static std::string NamesSql(const std::string& ids);
  // The statement of a page, for the benchmark and the tests.
  static std::string PageSql(const std::string& search, const std::string* lastDisplay, std::int32_t lastId,
                             std::int32_t pageSize, bool sqlServer);
  static std::string FindSql(const std::string& field, const std::string& search, const std::string* lastDisplay,
                             std::int32_t lastId, std::int32_t pageSize, bool sqlServer);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorsModule.DonorFinder"; }
};

}  // namespace donors::module
