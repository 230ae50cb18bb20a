#include "tandrel/rptDescriptor.h"

#include "EnumerationData.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/LibraryState.h"

namespace tandrel {

void rptDescriptor::SetCode(std::int32_t code) {
  if (code < INT16_MIN || code > INT16_MAX) com::RaiseOverflow("Tandrel50.rptDescriptor");
  code_ = static_cast<std::int16_t>(code);
}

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
  auto d = com::MakeObject<rptDescriptor>();
  d->SetCode(code);
  d->SetDescription(description);
  d->SetReportType(reportType);
  d->SetReportGroup(reportGroup);
  d->SetNeedAccount(needAccount);
  d->SetNeedEntity(needEntity);
  d->SetNoCalendarAllowed(noCalendarAllowed);
  d->SetNoDateAllowed(noDateAllowed);
  d->SetHasTxns(hasTxns);
  d->SetXMLTag(xmlTag);
  return d;
}

void BuildReportList() {
  auto& reports = Enum(qoeReport);
  for (const auto& r : ReportRows())
    reports.AddObject(NewReportDescriptor(r.code, r.description, r.reportType, r.reportGroup, r.needAccount,
                                          r.needEntity, r.noCalendarAllowed, r.noDateAllowed, r.hasTxns, r.xmlTag));
}

}  // namespace tandrel
