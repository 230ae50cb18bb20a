// What every standard module's services share.
#include "qvbase/StandardModule.h"

#include "com/late.h"

namespace qvbase {

bool ServicesBase::BuildMode() const {
  // The flag is matched as written, in lower case.
  return com::Get(app_, "Flags").ToDisplayString().find("|build|") != std::string::npos;
}

}  // namespace qvbase
