// Employees. Every setter passes the employee's guard: a New employee takes any value; one read
// from the package becomes Dirty when the session's version reaches the setter's minimum and
// refuses the change (0x800403EA) below it, so the type, gender, dates of hire and release and
// the tax number are fixed once the package holds the employee. The tax number goes out under
// the element of the session's edition. A changed address or earnings list alone makes a read
// employee one to send.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tandrel/CustomFieldNames.h"
#include "tandrel/names/EmployeePayroll.h"
#include "tandrel/names/NameElement.h"
#include "tandrel/qcListObjectRef.h"

namespace tandrel {

inline constexpr ListTraits kEmployeeTraits{"Employee", 19, 26, false, true};

class Employee : public NameElement {
 public:
  enum Text : int {
    kSalutation, kFirstName, kMiddleName, kLastName, kPrintAs, kPhone, kAltPhone, kEmail, kAccountNumber, kMobile,
    kPager, kPagerPIN, kFax, kTextCount
  };
  enum DateField : int { kHiredDate, kReleasedDate, kBirthDate, kDateCount };

  Employee();
  const ListTraits& Traits() const override { return kEmployeeTraits; }

  std::string TextOf(Text field) const { return texts_[field]; }
  void SetText(Text field, const std::string& value);
  template <int F>
  std::string GetText() const { return texts_[F]; }
  template <int F>
  void PutText(const std::string& value) { SetText(static_cast<Text>(F), value); }
  template <int F>
  com::Date GetDate() const { return dates_[F]; }
  template <int F>
  void PutDate(com::Date value) { SetDate(static_cast<DateField>(F), value); }
  void SetDate(DateField field, com::Date value);
  bool IsActive() const { return isActive_; }
  void SetIsActive(bool value);
  std::int32_t EmployeeType() const { return employeeType_; }
  void SetEmployeeType(std::int32_t value);
  std::int32_t Gender() const { return gender_; }
  void SetGender(std::int32_t value);
  // The national tax number (SSN, SIN or NI number by edition); reading it needs the
  // personal-data right from qbXML 2.0.
  std::string SSN() const;
  void SetSSN(const std::string& value);
  std::string Notes() const { return notes_; }
  std::int32_t PayFrequency() const { return payFrequency_; }
  void SetPayFrequency(std::int32_t value);
  // The class's full name; a name the class list does not hold raises 0x800407DD.
  std::string Class() const { return class_->FullName(); }
  void SetClass(const std::string& fullName);
  bool UseTimeDataForPaychecks() const { return useTimeData_; }
  void SetUseTimeDataForPaychecks(bool value);
  // "UseTimeData", "DoNotUseTimeData" or empty, letter case included; anything else is dropped.
  std::string UseTimeDataToCreatePayChecks() const { return useTimeDataText_; }
  void SetUseTimeDataToCreatePayChecks(const std::string& value);
  com::ComPtr<empEarningsTypes> EarningsTypes();
  com::ComPtr<empAccruedTime> SickTime();
  com::ComPtr<empAccruedTime> VacationTime();

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  void FromDom(const xml::Node& obj) override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Employee"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;
  bool PartsChanged() const override { return earnings_ && earnings_->ObjectState() == qoObjectStateDirty; }

 private:
  void CheckModify(std::int64_t minimum);
  void ReadPayrollInfo(const xml::Node& info);
  void WritePayrollInfo(xmlBldr& b, const char* tag, bool modify);

  std::array<std::string, kTextCount> texts_;
  std::array<com::Date, kDateCount> dates_{};
  std::string ssn_, suffix_, notes_, useTimeDataText_;
  bool isActive_ = true, useTimeData_ = false;
  std::int32_t employeeType_ = 0, gender_ = 0, payFrequency_ = 0;
  com::ComPtr<qcListObjectRef> class_;
  com::ComPtr<empEarningsTypes> earnings_;
  com::ComPtr<empAccruedTime> sick_, vacation_;
};

class Employees : public NameList<Employee> {
 public:
  Employees() : NameList<Employee>(kEmployeeTraits) {}
  // A new employee under its name, New; master only (errors cleared first).
  com::ComPtr<Employee> Add(const std::string& Name, const std::string& FirstName = {}, const std::string& LastName = {},
                            bool IsActive = true);
  // The names of the company's custom fields of employees, in seven places; read once.
  std::vector<std::string> CustomFieldNames() { return customFieldNames_.Names(); }
  using qcList::LoadFromRetList;

  const com::DispatchTable& Table() const override;

 protected:
  // Every query opens without a requestID and, with the custom fields asked for, ends with the
  // owner IDs, the lookup by ListID too.
  bool FullQueriesFramedAsFilters() const override { return true; }
  bool FiltersAskDataExtensions() const override { return true; }
  bool LookupsCarryRequestID() const override { return false; }
  // An employee written in the answer form is no request to send.
  bool AnswerFormCounts() const override { return false; }

 private:
  // A New employee with its name and active flag; errors cleared, master only.
  com::ComPtr<Employee> StartNew(const std::string& Name, bool IsActive);
  // Every argument of the automation form is optional.
  com::ComPtr<Employee> AddMember(const com::Variant& aName, const com::Variant& aIsActive, const com::Variant& aSalutation,
                                  const com::Variant& aFirstName, const com::Variant& aMiddleName,
                                  const com::Variant& aLastName, const com::Variant& aLine1, const com::Variant& aLine2,
                                  const com::Variant& aLine3, const com::Variant& aCity, const com::Variant& aState,
                                  const com::Variant& aPostalCode, const com::Variant& aCountry, const com::Variant& aPrintAs,
                                  const com::Variant& aPhone, const com::Variant& aAltPhone, const com::Variant& aSSN,
                                  const com::Variant& aEmail, const com::Variant& aEmployeeType, const com::Variant& aGender,
                                  const com::Variant& aHiredDate, const com::Variant& aReleasedDate,
                                  const com::Variant& aAccountNumber);
  com::Variant CustomFieldNamesMember() { return customFieldNames_.AsArray(); }

  CustomFieldNameList customFieldNames_{26, 7};  // the object type of employees
};

}  // namespace tandrel
