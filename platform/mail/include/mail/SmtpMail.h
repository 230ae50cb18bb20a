// The mail object pages and modules create as "MailBee.SMTP": one message and the server it
// goes to, set member by member, then Send. A new object is unconfigured. Members and their
// rules are listed in platform/mail/README.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "mail/message.h"
#include "mail/smtp.h"

namespace mail {

class SmtpMail : public com::Object {
 public:
  // BodyFormat values.
  static constexpr std::int32_t kText = 0;
  static constexpr std::int32_t kHtml = 1;

  std::string ServerName() const { return server_.host; }
  void SetServerName(const std::string& value);
  std::int32_t PortNumber() const { return server_.port; }
  void SetPortNumber(std::int32_t value);
  std::int32_t SSLMode() const { return static_cast<std::int32_t>(server_.security); }
  void SetSSLMode(std::int32_t value);
  std::string UserName() const { return server_.userName; }
  void SetUserName(const std::string& value);
  void SetPassword(const std::string& value);  // write-only
  std::int32_t Timeout() const { return static_cast<std::int32_t>(server_.timeout.count()); }
  void SetTimeout(std::int32_t seconds);

  std::string FromAddr() const { return fromAddr_; }
  void SetFromAddr(const std::string& value);
  std::string FromName() const { return fromName_; }
  void SetFromName(const std::string& value);
  std::string ReplyToAddr() const { return replyTo_; }
  void SetReplyToAddr(const std::string& value);
  std::string ToAddr() const { return toAddr_; }
  void SetToAddr(const std::string& value);
  std::string CcAddr() const { return ccAddr_; }
  void SetCcAddr(const std::string& value);
  std::string BccAddr() const { return bccAddr_; }
  void SetBccAddr(const std::string& value);
  std::string Subject() const { return subject_; }
  void SetSubject(const std::string& value);
  std::int32_t BodyFormat() const { return bodyFormat_; }
  void SetBodyFormat(std::int32_t value);
  std::string BodyText() const { return bodyText_; }
  void SetBodyText(const std::string& value) { bodyText_ = value; }
  std::string AltBodyText() const { return altBodyText_; }
  void SetAltBodyText(const std::string& value) { altBodyText_ = value; }

  // Reads the file now; False (and ErrDesc) when it cannot be read.
  bool AddAttachment(const std::string& filePath, const com::Variant& fileName, const com::Variant& contentType);
  void ClearAttachments() { attachments_.clear(); }
  std::int32_t AttachmentCount() const { return static_cast<std::int32_t>(attachments_.size()); }

  // Takes the server, port, mode and login of the account the program stores for its user;
  // its password is opened here and used by Send only while those four stay as they were.
  // The account's sender becomes the sender when none is given yet.
  bool UseStoredAccount();

  // True once the server accepted the message for every recipient; otherwise False, with
  // the reason (and the server's answer) in ErrDesc.
  bool Send();
  std::string ErrDesc() const { return errDesc_; }
  // The MIME text Send would hand over (a new Date and Message-ID each time).
  std::string MessageSource();

  // The typed message the members describe; raises MailError as AssembleMime would.
  SmtpMessage Message() const;
  const SmtpServer& Server() const { return server_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailBee.SMTP"; }

 private:
  // Raises the property error for `e`, keeping its text in ErrDesc too.
  [[noreturn]] void Refuse(const std::string& text);
  // Checks `value` as an address list; raises when it is not one.
  void CheckAddresses(const std::string& value);
  // Raises when `value` holds a line break.
  void CheckSingleLine(const std::string& value, std::string_view what);
  // Checks `value` and keeps it in `field`.
  void SetAddresses(std::string SmtpMail::*field, const std::string& value);
  // Drops a stored account's password once its server, port, mode or login changes.
  void ForgetStoredPassword();

  SmtpServer server_;
  bool usingStored_ = false;  // server_.password came from the stored account
  std::string fromAddr_, fromName_, replyTo_, toAddr_, ccAddr_, bccAddr_, subject_;
  std::int32_t bodyFormat_ = kText;
  std::string bodyText_, altBodyText_;
  std::vector<Attachment> attachments_;
  std::string errDesc_;
};

}  // namespace mail
