// Running the calling thread's file work as another user: the password is checked through PAM,
// then the thread takes the user's file-system identity (fsuid, fsgid, groups) until
// RevertToSelf. The password is handed to PAM for the one check and never kept.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "com/dispatch.h"

namespace qvfsl {

// The kinds of logon `ImpersonateUser` takes (0 stands for InteractiveLogon). Every kind is the
// same password check here.
enum LogonTypes : std::int32_t { InteractiveLogon = 2, NetworkLogon = 3, BatchLogon = 4, ServiceLogon = 5 };

// The object's dispatch interface `_Impersonator`, which it also answers by this id.
constexpr com::IID IID__Impersonator = com::MakeGuid("457E5F96-AE08-4C03-B173-DD456EEAEF52");

class Impersonator : public com::Object {
 public:
  ~Impersonator() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Impersonator"; }

  void ImpersonateUser(const std::string& domain, const std::string& userId, const std::string& password,
                       std::optional<std::int32_t> logonType);
  std::string UserID() const;
  void RevertToSelf();

  // The PAM service and, for tests, a folder of PAM configurations instead of /etc/pam.d.
  static void SetPamService(std::string service, std::string configFolder);

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  bool impersonating_ = false;
};

}  // namespace qvfsl
