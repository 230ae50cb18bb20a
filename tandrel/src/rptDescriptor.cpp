#include "tandrel/rptDescriptor.h"

#include "EnumerationData.h"
#include "com/dispatch.h"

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

}  // namespace tandrel
