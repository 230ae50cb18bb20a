// A report kind: its request family, group, the filters it needs or refuses, and the text that
// names it in a request. It is a value of the report enumeration like any other.
#pragma once

#include <cstdint>
#include <string>

#include "tandrel/Enumerations.h"

namespace tandrel {

class rptDescriptor : public qcEnumValue {
 public:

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

  // ---- library-internal: each field is set once, by `NewReportDescriptor` ----
  // Narrows to 16 bits; a code outside them raises the overflow error.
  void SetCode(std::int32_t code);
  void SetDescription(const std::string& text) { description_ = text; }
  void SetXMLTag(const std::string& tag) { xmlTag_ = tag; }
  void SetReportType(std::int32_t value) { reportType_ = value; }
  void SetReportGroup(std::int32_t value) { reportGroup_ = value; }
  void SetNeedEntity(bool value) { needEntity_ = value; }
  void SetNeedAccount(bool value) { needAccount_ = value; }
  void SetNoDateAllowed(bool value) { noDateAllowed_ = value; }
  void SetNoCalendarAllowed(bool value) { noCalendarAllowed_ = value; }
  void SetHasTxns(bool value) { hasTxns_ = value; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.rptDescriptor"; }

 private:
  std::int32_t reportType_ = 0, reportGroup_ = 0;
  bool needEntity_ = false, needAccount_ = false, noDateAllowed_ = false, noCalendarAllowed_ = false, hasTxns_ = false;
};

// Makes the one descriptor of a report kind, its fields in this order; a code outside 16 bits
// raises the overflow error as the code is set.
com::ComPtr<qcEnumValue> NewReportDescriptor(std::int32_t code, const std::string& description,
                                             std::int32_t reportType, std::int32_t reportGroup, bool needAccount,
                                             bool needEntity, bool noCalendarAllowed, bool noDateAllowed,
                                             bool hasTxns, const std::string& xmlTag);

// Fills the report enumeration with the 89 report kinds, in code order, so that a kind's
// position is its code. The start-up calls it once per thread.
void BuildReportList();

}  // namespace tandrel
