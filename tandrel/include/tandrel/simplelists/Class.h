// `Class`: one entry of the class list, which transactions and their lines point to. Classes
// are added, never modified, through the library; callers get them from `Classes`.
#pragma once

#include <cstdint>
#include <string>

#include "tandrel/qcBase.h"

namespace tandrel {

inline constexpr ListTraits kClassTraits{"Class", 10, 13, true, false};

class Class : public qcListObject {
 public:
  const ListTraits& Traits() const override { return kClassTraits; }

  bool IsActive() const { return isActive_; }
  // ---- library-internal ----
  void SetIsActive(bool value) { isActive_ = value; }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Class"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override { CheckName(31); }

 private:
  bool isActive_ = true;
  std::string storedFullName_;  // as the last answer gave it; written back only in the answer form
};

}  // namespace tandrel
