// DonorCriteria: the search description GetDonorsBySearch takes. CustomWhere and CustomOrderBy
// are SQL fragments appended to the search statement as they are: they are for the modules of
// this process, which compose them from their own text with values through the SQL literal
// helper, and are never built from page or user input (a trust boundary).
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donors {

class DonorCriteria : public com::Object {
 public:
  com::Variant SearchString{std::string()};
  std::string CompanyName;
  com::Variant CustomWhere{std::string()};
  com::Variant CustomOrderBy{std::string()};
  com::Variant MaxResults{std::int16_t{0}};

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorCriteria"; }

 private:
  com::Variant GetSearchString() const { return SearchString; }
  void SetSearchString(const com::Variant& v) { SearchString = v; }
  std::string GetCompanyName() const { return CompanyName; }
  void SetCompanyName(const std::string& v) { CompanyName = v; }
  com::Variant GetCustomWhere() const { return CustomWhere; }
  void SetCustomWhere(const com::Variant& v) { CustomWhere = v; }
  com::Variant GetCustomOrderBy() const { return CustomOrderBy; }
  void SetCustomOrderBy(const com::Variant& v) { CustomOrderBy = v; }
  com::Variant GetMaxResults() const { return MaxResults; }
  void SetMaxResults(const com::Variant& v) { MaxResults = v; }
};

}  // namespace donors
