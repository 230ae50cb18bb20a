// `Classes`: the class list. Callers may make their own to query; only the company's master
// adds and commits.
#pragma once

#include "tandrel/simplelists/Class.h"
#include "tandrel/simplelists/SimpleList.h"

namespace tandrel {

class Classes : public SimpleList<Class> {
 public:
  Classes() : SimpleList<Class>(kClassTraits) {}
  // library-internal: a reply's responses as elements to add
  void LoadAsNew(const xml::NodeList& responses) { this->LoadResponsesAsNew(responses); }
  const com::DispatchTable& Table() const override {
    static const auto table = MakeTable<Classes>("Classes");
    return table;
  }

 protected:
  bool RekeysAfterCommit() const override { return false; }
};

}  // namespace tandrel
