// The customer-message list: the closing texts sales forms point to. A message is a flat
// simple-list element whose text is its name (at most 101 characters); it is added, never
// modified, and its name can be set only while it is New. The list names itself "CustomerMsg"
// in its requests and errors, the element "CustomerMessage".
#pragma once

#include <optional>
#include <string>

#include "tandrel/simplelists/SimpleList.h"
#include "tandrel/simplelists/SimpleListElement.h"

namespace tandrel {

inline constexpr ListTraits kCustomerMessageTraits{"CustomerMsg", 20, 30, false, false};
inline constexpr SimpleListKind kCustomerMessageKind{kCustomerMessageTraits, true, false, true, "Modify not allowed"};

class CustomerMessage : public SimpleListElement {
 public:
  CustomerMessage() : SimpleListElement(kCustomerMessageKind) {}
  // The public name: a message already in the package keeps its text (0x800403EA).
  void SetMessageName(const std::string& name);

  std::int32_t XMLInsert(xmlBldr& b) override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "CustomerMessage"; }

 protected:
  std::string ClassName() const override { return "CustomerMessage"; }
  void CheckFields() override;
};

class CustomerMessages : public SimpleListBase<CustomerMessage> {
 public:
  CustomerMessages() : SimpleListBase<CustomerMessage>(kCustomerMessageTraits) {}

  // A new message, New, under its text; master only (the list's errors are cleared first).
  com::ComPtr<CustomerMessage> Add(const std::string& Name = {}, bool IsActive = true);

  const com::DispatchTable& Table() const override;

 protected:
  // The commit writes on the list's query builder: a message has no parent to look up while the
  // commit's message is being framed.
  bool CommitsOnQueryBuilder() const override { return true; }

 private:
  com::ComPtr<CustomerMessage> AddMember(std::optional<std::string> name, std::optional<bool> active) {
    return Add(name.value_or(""), active.value_or(true));
  }
};

}  // namespace tandrel
