// The search description's members by name.
#include "donors/DonorCriteria.h"

namespace donors {

const com::DispatchTable& DonorCriteria::Table() const {
  static const auto table =
      com::DispatchTable::Build<DonorCriteria>("DonorCriteria")
          .Property("SearchString", &DonorCriteria::GetSearchString, &DonorCriteria::SetSearchString)
          .Property("CompanyName", &DonorCriteria::GetCompanyName, &DonorCriteria::SetCompanyName)
          .Property("CustomWhere", &DonorCriteria::GetCustomWhere, &DonorCriteria::SetCustomWhere)
          .Property("CustomOrderBy", &DonorCriteria::GetCustomOrderBy, &DonorCriteria::SetCustomOrderBy)
          .Property("MaxResults", &DonorCriteria::GetMaxResults, &DonorCriteria::SetMaxResults)
          .Done();
  return table;
}

}  // namespace donors
