// The file-system double.
#include "TestFileSystem.h"

#include "hostdoubles/hostdoubles.h"

namespace hostdoubles {

// A late-bound object whose OnInitialize remembers only whether the application was non-null,
// keeping no reference to it, and logs the call in either case; Initialized reads that flag back.
const com::DispatchTable& TestFileSystem::Table() const {
  static const auto table = com::DispatchTable::Build<TestFileSystem>("TestFileSystem")
      .Method("OnInitialize", &TestFileSystem::OnInitialize)
      .Get("Initialized", &TestFileSystem::Initialized)
      .Done();
  return table;
}

void TestFileSystem::OnInitialize(com::IDispatch* application) {
  initialized_ = application != nullptr;
  Record("filesystem: OnInitialize");
}

}  // namespace hostdoubles
