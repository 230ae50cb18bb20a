#include "tandrel/rptDescriptor.h"

#include "EnumerationData.h"
#include "com/dispatch.h"
#include "com/error.h"

namespace tandrel {

rptDescriptor::rptDescriptor(const ReportRow& row)
    : qcEnumValue(row.code, row.description, row.xmlTag),
      reportType_(row.reportType),
      reportGroup_(row.reportGroup),
      needEntity_(row.needEntity),
      needAccount_(row.needAccount),
      noDateAllowed_(row.noDateAllowed),
      noCalendarAllowed_(row.noCalendarAllowed),
      hasTxns_(row.hasTxns) {}

const com::DispatchTable& rptDescriptor::Table() const {
  using R = rptDescriptor;
  static const auto table = com::DispatchTable::Build<R>("_rptDescriptor")
                                .Get("HasTxns", &R::HasTxns)
                                .Get("NeedEntity", &R::NeedEntity)
                                .Get("NeedAccount", &R::NeedAccount)
                                .Get("NoDateAllowed", &R::NoDateAllowed)
                                .Get("NoCalendarAllowed", &R::NoCalendarAllowed)
                                .Get("ReportType", &R::ReportType)
                                .Get("Code", &R::CodeLong)
                                .Get("ReportGroup", &R::ReportGroup)
                                .Get("Description", &R::Description)
                                .Get("XMLTag", &R::XMLTag)
                                .Get("CollectionKey", &R::CollectionKey)
                                .Done();
  return table;
}

com::ComPtr<qcEnumValue> NewReportDescriptor(std::int32_t code, const std::string& description,
                                             std::int32_t reportType, std::int32_t reportGroup, bool needAccount,
                                             bool needEntity, bool noCalendarAllowed, bool noDateAllowed,
                                             bool hasTxns, const std::string& xmlTag) {
  if (code < INT16_MIN || code > INT16_MAX) com::RaiseOverflow("Tandrel50.rptDescriptor");
  const ReportRow row{static_cast<std::int16_t>(code), description.c_str(), reportType, reportGroup, needAccount,
                      needEntity, noCalendarAllowed, noDateAllowed, hasTxns, xmlTag.c_str()};
  return com::MakeObject<rptDescriptor>(row);
}

}  // namespace tandrel
