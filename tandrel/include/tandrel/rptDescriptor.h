// A report kind: its request family, group, the filters it needs or refuses, and the text that
// names it in a request. It is a value of the report enumeration like any other.
#pragma once

#include <cstdint>
#include <string>

#include "tandrel/Enumerations.h"

namespace tandrel {

struct ReportRow;

class rptDescriptor : public qcEnumValue {
 public:
  explicit rptDescriptor(const ReportRow& row);

  bool HasTxns() const { return hasTxns_; }
  bool NeedEntity() const { return needEntity_; }
  bool NeedAccount() const { return needAccount_; }
  bool NoDateAllowed() const { return noDateAllowed_; }
  bool NoCalendarAllowed() const { return noCalendarAllowed_; }
  std::int32_t ReportType() const { return reportType_; }
  std::int32_t ReportGroup() const { return reportGroup_; }
  std::int32_t CodeLong() const { return code_; }
  // The tag when it has one, otherwise the description without blanks.
  std::string GetXMLTag() const { return WireText(); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.rptDescriptor"; }

 private:
  std::int32_t reportType_, reportGroup_;
  bool needEntity_, needAccount_, noDateAllowed_, noCalendarAllowed_, hasTxns_;
};

// Makes the one descriptor of a report kind, its fields in this order; a code outside 16 bits
// raises the overflow error as the code is set.
com::ComPtr<qcEnumValue> NewReportDescriptor(std::int32_t code, const std::string& description,
                                             std::int32_t reportType, std::int32_t reportGroup, bool needAccount,
                                             bool needEntity, bool noCalendarAllowed, bool noDateAllowed,
                                             bool hasTxns, const std::string& xmlTag);

}  // namespace tandrel
