// The sales-rep list: a rep has initials (its key and full name, at most 5 characters) and
// stands for an employee, a vendor or an other name, never a customer. Validation asks the
// package for that name once per New rep. Reps are added and deleted, never modified.
#pragma once

#include <optional>
#include <string>

#include "tandrel/qcBase.h"
#include "tandrel/qcList.h"
#include "tandrel/simplelists/SimpleList.h"

namespace tandrel {

inline constexpr ListTraits kSalesRepTraits{"SalesRep", 16, 28, false, false};

class SalesRep : public qcListObject {
 public:
  SalesRep();
  const ListTraits& Traits() const override { return kSalesRepTraits; }

  std::string Initial() const { return initial_; }
  bool IsActive() const { return isActive_; }
  std::string Entity() const { return entity_->FullName(); }
  // Add-only: 0x800403EA once the rep is no longer New.
  void SetEntity(const std::string& fullName);
  // The initials serve as full name and key; a rep is never under a parent.
  std::string FullName() const override { return initial_; }
  std::string CollectionKey() const override { return initial_; }
  com::ComPtr<qcListObjectRef> EntityRef() const { return entity_; }

  // ---- library-internal ----
  void SetInitial(const std::string& initial);
  void SetIsActive(bool value) { isActive_ = value; }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SalesRep"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;

 private:
  void CheckFieldChange() const;
  std::string initial_;
  bool isActive_ = true;
  com::ComPtr<qcListObjectRef> entity_;
};

class SalesReps : public SimpleListBase<SalesRep> {
 public:
  SalesReps() : SimpleListBase<SalesRep>(kSalesRepTraits) {}

  // A new rep under its initials, New; master only (the list's errors are cleared first).
  com::ComPtr<SalesRep> Add(const std::string& Initial = {}, bool IsActive = true, const std::string& EntityFullName = {});

  const com::DispatchTable& Table() const override;

 protected:
  // The commit writes on the list's own query builder, started anew for every commit.
  bool CommitsOnQueryBuilder() const override { return true; }

 private:
  com::ComPtr<SalesRep> AddMember(std::optional<std::string> initial, std::optional<bool> active,
                                  std::optional<std::string> entity) {
    return Add(initial.value_or(""), active.value_or(true), entity.value_or(""));
  }
};

}  // namespace tandrel
