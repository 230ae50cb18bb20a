// What every standard module's services share.
#include "qvbase/StandardModule.h"

#include "com/late.h"
#include "com/strings.h"

namespace qvbase {

bool ServicesBase::BuildMode() const {
  return com::ToLower(com::Get(app_, "Flags").ToDisplayString()).find("|build|") != std::string::npos;
}

}  // namespace qvbase
