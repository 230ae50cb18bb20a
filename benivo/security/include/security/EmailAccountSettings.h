// What a page reads of the signed-in user's e-mail account (User.EmailAccount): the fields of
// the form as stored and whether a password is stored — never the password itself. A snapshot:
// it does not follow later changes.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "security/MailAccount.h"

namespace benivo {

class EmailAccountSettings : public com::Object {
 public:
  explicit EmailAccountSettings(security::StoredEmailAccount account) : account_(std::move(account)) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.EmailAccount"; }

  bool Configured() const { return account_.configured; }
  std::string ServerName() const { return account_.form.server; }
  std::string ServerPort() const { return account_.form.port; }
  std::int32_t Security() const { return account_.form.security; }
  std::string UserName() const { return account_.form.login; }
  bool HasPassword() const { return account_.hasPassword; }
  std::string FromName() const { return account_.form.fromName; }
  std::string FromAddress() const { return account_.form.fromAddress; }
  // One line for the pages: "smtp.example.org, port 587, STARTTLS, login bea", or that
  // nothing is set up.
  std::string Summary() const;

 private:
  security::StoredEmailAccount account_;
};

}  // namespace benivo
