// The file-system library's entry object double: records that the host gave it the
// application through OnInitialize.
#pragma once

#include "com/dispatch.h"

namespace hostdoubles {

class TestFileSystem : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  void OnInitialize(com::IDispatch* application);
  bool Initialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

}  // namespace hostdoubles
