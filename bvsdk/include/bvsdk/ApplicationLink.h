// ApplicationLink: a command a registry offers to the pages (smart-list, donor and donation
// links): Key, Title, Description, Language ("vbscript"), Script and Operation, the
// operation key the link's secure collection checks.
#pragma once

#include "bvsdk/Record.h"

namespace bvsdk {

class ApplicationLink : public Record {
 public:
  ApplicationLink();
  const com::DispatchTable& Table() const override;
};

}  // namespace bvsdk
