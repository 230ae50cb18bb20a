/*
 * Finds the Id of a donor's recurring donation profile by the name a source row gives. In import
 * mode 3 the donor is resolved through the donor_donors lookup first, then the name is read from
 * the source, and only then is a connection to the destination opened. The dispatch table lets
 * late-bound callers reach the methods by name.
 */
#include "importhandlers/RecurringHandler.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/LibraryState.h"
#include "importhandlers/Procedures.h"
#include "procedures/text.h"

namespace bvhandler {

com::Variant cRecurringHandler::GetValue(const com::Variant& context, const com::Variant& oSource,
                                         const std::string& sHandler, std::int16_t, std::int16_t, const std::string&,
                                         const std::string&, const std::string& sParam3, std::int16_t,
                                         const com::Variant& defaultValue) {
  // The exits before the query answer the default as text, while a completed search answers a
  // whole number.
  const com::Variant result(benivo::ValueText(defaultValue));
  if (importMode_ != 3) return result;
  HandlerPart(sHandler, 4);
  if (com::ToUpper(sParam3) == "?IGNORE?") return result;
  const std::int32_t donor = LookupHandler(oSource, "donor_donors", "id", "0").ToInt32();
  if (donor <= 0) return result;
  const std::string& dsn = CopyDestination(context);  // the static path too: the run's destination
  const com::Variant name = SourceValue(oSource, sParam3);
  if (name.IsNull() || benivo::TrimBlanks(name.ToDisplayString()).empty()) return result;
  DestinationConnection cn(context, dsn);
  // Several profiles of one donor may share a name; the descending StartDate makes TOP 1 pick the
  // latest.
  const com::Variant id = cn.Scalar(
      "SELECT TOP 1 Id FROM donor_recurring_donation_profiles WHERE FKDOnorId = " + SqlNumber(donor) +
      " AND Name = " + SqlText(name.ToDisplayString()) + " ORDER BY StartDate DESC");
  // A donor without a profile of that name gives 0, not the default.
  return com::Variant(id.IsEmpty() || id.IsNull() ? std::int32_t{0} : id.ToInt32());
}

const com::DispatchTable& cRecurringHandler::Table() const {
  using C = cRecurringHandler;
  static const auto table = com::DispatchTable::Build<C>("cRecurringHandler")
                                .Method("DoAction", &C::DoAction)
                                .Method("GetValue", &C::GetValue)
                                .Method("Init", &C::Init)
                                .Method("Reset", &C::Reset)
                                .Done();
  return table;
}

}  // namespace bvhandler
