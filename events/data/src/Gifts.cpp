// The gifts of the events' deletes (see Gifts.h).
#include "Gifts.h"

#include "ado/row_reader.h"
#include "com/late.h"
#include "kit/Common.h"

namespace events::data {

std::vector<std::int32_t> Ids(const com::Variant& doc, const std::string& sql) {
  std::vector<std::int32_t> ids;
  ado::RowReader rows(com::Call(doc, "GetDataSet", sql));
  // The value is taken by position, so the statement must select the id first. Repeated ids are
  // kept, in row order.
  for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) ids.push_back(rows.Value(std::size_t{0}).ToInt32());
  return ids;
}

bool DeleteGifts(const std::vector<std::int32_t>& gifts) {
  // Leaves before the application is asked for, so a delete without gifts does not need the
  // donations module.
  if (gifts.empty()) return true;
  const com::Variant donations =
      com::Get(com::Get(com::Get(kit::RequireApplication(), "Modules"), "Donation"), "Donations");
  for (std::int32_t g : gifts)
    if (!com::Call(donations, "Delete", g, false).ToBool()) return false;
  return true;
}

}  // namespace events::data
