// Payment terms: `StandardTerm` (due a number of days after the transaction) and
// `DateDrivenTerm` (due on a day of the month), both `qcTerm`s that work out due and discount
// dates, and `Terms`, the one list that holds both kinds under one key space. Terms are added,
// never modified: their setters accept values only while a term is New.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/variant.h"
#include "tandrel/FlatListElement.h"
#include "tandrel/PublicConstants.h"
#include "tandrel/qcList.h"

namespace tandrel {

inline constexpr ListTraits kTermsTraits{"Terms", 15, 58, false, false};
inline constexpr ListTraits kStandardTermTraits{"StandardTerms", 15, 24, false, false};
inline constexpr ListTraits kDateDrivenTermTraits{"DateDrivenTerms", 15, 25, false, false};

// What transactions ask of their terms. A post date comes in, a date goes out (0: none).
class qcTerm {
 public:
  virtual ~qcTerm() = default;
  virtual bool IsDateDriven() const = 0;
  // The one due-date rule of sales and purchases alike, never before the post date: a
  // date-driven term is due on this month's due day unless the post date is more than
  // `DueNextMonthDays` after it, or the day would fall before the post date; then next month's.
  virtual com::Date CalculateDueDate(com::Date PostDate) const = 0;
  virtual com::Date CalculateDiscountDate(com::Date PostDate) const = 0;
  virtual com::Currency DiscountPercent() const = 0;
};

// What both kinds share: the discount and the members of their tables.
class TermBase : public FlatListElement, public qcTerm {
 public:
  TermBase() { HoldNoChildren(); }  // a term has no children collection at all
  com::Currency DiscountPercent() const override { return discountPercent_; }
  void SetDiscountPercent(com::Currency value);

  std::int32_t XMLModify(xmlBldr& b) override;
  // The list-element face's modify writer writes nothing: only the object's own refuses.
  std::int32_t ListObjectXMLModify(xmlBldr& b) override { return qcBaseShell::WriteNothing(b); }
  // A term's reader answers Empty through the object interface.
  com::Variant FromDomAnswer() const override { return {}; }

 protected:
  bool ReadShared(const std::string& name, const xml::Node& field);
  void CheckFields() override { CheckName(31); }
  static const com::DispatchTable& SharedMembers();

  com::Currency discountPercent_{};
};

class StandardTerm : public TermBase {
 public:
  const ListTraits& Traits() const override { return kStandardTermTraits; }

  // Exchanged as text; a text that is no 16-bit number raises the conversion's error.
  std::string DueDays() const { return std::to_string(dueDays_); }
  std::string DiscountDays() const { return std::to_string(discountDays_); }
  void SetDueDays(const std::string& value);
  void SetDiscountDays(const std::string& value);

  bool IsDateDriven() const override { return false; }
  com::Date CalculateDueDate(com::Date PostDate) const override;
  com::Date CalculateDiscountDate(com::Date PostDate) const override;

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  const com::DispatchTable& Table() const override;

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  std::int16_t dueDays_ = 0, discountDays_ = 0;
};

class DateDrivenTerm : public TermBase {
 public:
  const ListTraits& Traits() const override { return kDateDrivenTermTraits; }

  std::int16_t DayOfMonthDue() const { return dayOfMonthDue_; }
  std::int16_t DueNextMonthDays() const { return dueNextMonthDays_; }
  std::int16_t DiscountDayOfMonth() const { return discountDayOfMonth_; }
  void SetDayOfMonthDue(std::int16_t value);
  void SetDueNextMonthDays(std::int16_t value);
  void SetDiscountDayOfMonth(std::int16_t value);

  bool IsDateDriven() const override { return true; }
  com::Date CalculateDueDate(com::Date PostDate) const override;
  com::Date CalculateDiscountDate(com::Date PostDate) const override;

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  const com::DispatchTable& Table() const override;

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  std::int16_t dayOfMonthDue_ = 0, dueNextMonthDays_ = 0, discountDayOfMonth_ = 0;
};

class Terms : public qcList {
 public:
  Terms() : qcList(kTermsTraits) {}
  // Saved records of either kind loaded as New terms, to be added by the next commit; the
  // store's errors are emptied with every term added.
  using qcList::LoadFromRetList;

  // New terms, New, under their names; master only (the list's errors are cleared first).
  com::ComPtr<StandardTerm> AddStandard(const std::string& Name = {}, bool IsActive = true, std::int16_t DueDays = 0,
                                        std::int16_t DiscountDays = 0, com::Currency DiscountPercent = {});
  com::ComPtr<DateDrivenTerm> AddDateDriven(const std::string& Name = {}, std::int16_t DayOfMonthDue = 0,
                                            bool IsActive = true, std::int16_t DiscountDayOfMonth = 0,
                                            com::Currency DiscountPercent = {}, std::int16_t DueNextMonthDays = 0);
  // The list queries of one kind (which becomes the current kind) or both; a kind outside
  // 0 to 2 raises "Bad type in GetByType" before anything is sent.
  std::int32_t GetAllOf(std::int32_t TermsType, std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetActiveOf(std::int32_t TermsType, std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetByNameRangeOf(const std::string& FromName, const std::string& ToName, std::int32_t TermsType,
                                std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetByNameMatchOf(const std::string& MatchString, std::int32_t MatchType, std::int32_t TermsType,
                                std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  // Look-ups and the date span always ask for both kinds.
  com::ComPtr<qcListObject> GetByFullName(const std::string& sFullName) override;
  com::ComPtr<qcListObject> GetByListID(const std::string& sListID) override;
  std::int32_t GetByDateSpanOf(com::Date FromDate, com::Date ToDate, std::int32_t MaxReturned = 0,
                               const std::string& sMDBPath = {});
  // The list-delete type comes from `TermType` (1 or 2); anything else raises 0x8004076C.
  std::int32_t Delete(const std::string& ListID, std::int32_t TermType, bool bRemove = true);
  // The term itself when it is one; anything else raises 0x80042710.
  com::ComPtr<com::Object> CastObject(const com::Variant& Term) const;
  // Every add empties the list's errors first: a query's load, `AddObject` and the add
  // operations alike.
  void AddObject(const com::ComPtr<qcListObject>& oObject) override {
    Errors()->Clear();
    qcList::AddObject(oObject);
  }
  std::int32_t CurrentKind() const { return kind_; }

  const com::DispatchTable& Table() const override;

 protected:
  com::ComPtr<qcListObject> NewElement() const override;
  com::ComPtr<qcListObject> NewElementFor(const xml::Node& record) override;
  std::string QueryName() const override;
  // The current kind's table; the date span's answers go to "Terms".
  std::string ExportTableName() const override;
  // The date span asks for both kinds with the dates alone, no status of its own.
  bool DateSpanIsBare() const override { return true; }
  CommitOptions CommitSettings() const override { return {.cutAtMessageMarker = true}; }

 private:
  void SelectKind(std::int32_t kind);
  // Runs `f` asking for both kinds; `span`: the date span, whose answers export as "Terms".
  template <class F>
  auto BothKinds(F f, bool span = false) {
    struct Restore {
      bool& both;
      bool& span;
      bool wasBoth, wasSpan;
      ~Restore() {
        both = wasBoth;
        span = wasSpan;
      }
    } restore{both_, span_, both_, span_};
    both_ = true;
    span_ = span;
    return f();
  }
  // Dispatch forms.
  com::ComPtr<StandardTerm> AddStandardMember(std::optional<std::string> name, std::optional<bool> active,
                                              std::optional<std::int16_t> due, std::optional<std::int16_t> discount,
                                              std::optional<com::Currency> percent);
  com::ComPtr<DateDrivenTerm> AddDateDrivenMember(std::optional<std::string> name, std::optional<std::int16_t> day,
                                                  std::optional<bool> active, std::optional<std::int16_t> discountDay,
                                                  std::optional<com::Currency> percent, std::optional<std::int16_t> next);
  std::int32_t GetAllMember(std::optional<std::int32_t> type, std::optional<std::int32_t> max,
                            std::optional<std::string> path) {
    return GetAllOf(type.value_or(qbTerms), max.value_or(0), path.value_or(""));
  }
  std::int32_t GetActiveMember(std::optional<std::int32_t> type, std::optional<std::int32_t> max,
                               std::optional<std::string> path) {
    return GetActiveOf(type.value_or(qbTerms), max.value_or(0), path.value_or(""));
  }
  std::int32_t NameRangeMember(const std::string& from, const std::string& to, std::optional<std::int32_t> type,
                               std::optional<std::int32_t> max, std::optional<std::string> path) {
    return GetByNameRangeOf(from, to, type.value_or(qbTerms), max.value_or(0), path.value_or(""));
  }
  std::int32_t NameMatchMember(const std::string& match, std::int32_t matchType, std::optional<std::int32_t> type,
                               std::optional<std::int32_t> max, std::optional<std::string> path) {
    return GetByNameMatchOf(match, matchType, type.value_or(qbTerms), max.value_or(0), path.value_or(""));
  }
  std::int32_t DateSpanMember(com::Date from, com::Date to, std::optional<std::int32_t> max,
                              std::optional<std::string> path, std::optional<std::int32_t>) {
    return GetByDateSpanOf(from, to, max.value_or(0), path.value_or(""));
  }
  com::ComPtr<qcListObject> GetByFullNameMember(const std::string& name, std::optional<std::string> path) {
    return BothKinds([&] { return FullNameForm(name, path); });
  }
  com::ComPtr<qcListObject> GetByListIDMember(const std::string& id, std::optional<std::string> path) {
    return BothKinds([&] { return ListIDForm(id, path); });
  }
  std::int32_t DeleteMember(const std::string& id, std::int32_t type, std::optional<bool> remove) {
    return Delete(id, type, remove.value_or(true));
  }

  std::int32_t kind_ = qbTerms;
  bool both_ = false;  // a look-up or date span in progress: TermsQueryRq whatever the kind
  bool span_ = false;  // a date span in progress
};

}  // namespace tandrel
