// The customer-type and job-type lists: simple lists in a hierarchy. A job type's name, active
// flag and parent are fixed once it is no longer New; a customer type writes its active flag
// as a digit in the answer form.
#pragma once

#include "tandrel/simplelists/SimpleList.h"
#include "tandrel/simplelists/SimpleListElement.h"

namespace tandrel {

inline constexpr ListTraits kCustomerTypeTraits{"CustomerType", 6, 16, true, false};
inline constexpr ListTraits kJobTypeTraits{"JobType", 7, 17, true, false};
inline constexpr SimpleListKind kCustomerTypeKind{kCustomerTypeTraits, true, false};
inline constexpr SimpleListKind kJobTypeKind{kJobTypeTraits, false, true};

class CustomerType : public SimpleListElement {
 public:
  CustomerType() : SimpleListElement(kCustomerTypeKind) {}
};

class JobType : public SimpleListElement {
 public:
  JobType() : SimpleListElement(kJobTypeKind) {}
};

class CustomerTypes : public SimpleList<CustomerType> {
 public:
  CustomerTypes() : SimpleList<CustomerType>(kCustomerTypeTraits) {}
  // library-internal: a reply's responses as elements to add
  void LoadAsNew(const xml::NodeList& responses) { this->LoadResponsesAsNew(responses); }
  const com::DispatchTable& Table() const override {
    static const auto table = MakeTable<CustomerTypes>("CustomerTypes");
    return table;
  }
};

class JobTypes : public SimpleList<JobType> {
 public:
  JobTypes() : SimpleList<JobType>(kJobTypeTraits) {}
  const com::DispatchTable& Table() const override {
    static const auto table = MakeTable<JobTypes>("JobTypes");
    return table;
  }
};

}  // namespace tandrel
