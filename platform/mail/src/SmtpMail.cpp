// The "MailBee.SMTP" mail object (see SmtpMail.h and the layer's README).
#include "mail/SmtpMail.h"

#include "com/error.h"
#include "com/registry.h"
#include "mail/classes.h"
#include "mail/stored_account.h"

namespace mail {
namespace {

constexpr com::CLSID kSmtpMail = com::MakeGuid("6A1C7F4E-3B2D-4E8A-9C51-2F7D0B8E4A13");

// Missing, Empty and Null arguments become the empty string, which is also what AttachmentFromFile
// takes by default for these two parameters.
std::string OptionalText(const com::Variant& v) {
  return v.IsMissing() || v.IsEmpty() || v.IsNull() ? std::string() : v.ToDisplayString();
}

}  // namespace

// ErrDesc is filled first because Raise does not return. The setters call this before they assign,
// so a refused value leaves the member as it was.
void SmtpMail::Refuse(const std::string& text) {
  errDesc_ = text;
  com::Raise(5, std::string(ErrorSource()), text);
}

void SmtpMail::CheckAddresses(const std::string& value) {
  try {
    // The parsed list is dropped: the members keep the text as given, and Message parses it again.
    ParseAddressList(value);
  } catch (const MailError& e) {
    Refuse(e.what());
  }
}

void SmtpMail::CheckSingleLine(const std::string& value, std::string_view what) {
  try {
    RequireSingleLine(value, what);
  } catch (const MailError& e) {
    Refuse(e.what());
  }
}

// Acts only on a password that came from the stored account; one set through SetPassword survives
// a change of server, port, mode or login.
void SmtpMail::ForgetStoredPassword() {
  if (!usingStored_) return;
  usingStored_ = false;
  server_.password.clear();
}

void SmtpMail::SetServerName(const std::string& value) {
  // An empty name is let through and takes the server away again; Send then fails without
  // connecting.
  if (!value.empty() && !IsServerName(value)) Refuse("Not a mail server name: \"" + value + "\".");
  // Compared with the old host, so this must come before the assignment. The comparison is exact:
  // the same name in other letter case counts as a change and drops a stored password.
  if (value != server_.host) ForgetStoredPassword();
  server_.host = value;
}

void SmtpMail::SetPortNumber(std::int32_t value) {
  if (value < 0 || value > 65535) Refuse("The port number is 0 (the mode's default) to 65535.");
  // The numbers are compared, not the ports they lead to. If the stored account has port 0 with
  // STARTTLS, setting 587 drops the password although 587 is that mode's default.
  if (value != server_.port) ForgetStoredPassword();
  server_.port = value;
}

void SmtpMail::SetSSLMode(std::int32_t value) {
  // The range check must come before the cast below, which would otherwise make a Security value
  // that names no mode.
  if (value < 0 || value > 2) Refuse("SSLMode is 0 (none), 1 (STARTTLS) or 2 (TLS).");
  if (value != SSLMode()) ForgetStoredPassword();
  server_.security = static_cast<Security>(value);
}

void SmtpMail::SetUserName(const std::string& value) {
  CheckSingleLine(value, "The user name");
  if (value != server_.userName) ForgetStoredPassword();
  server_.userName = value;
}

void SmtpMail::SetPassword(const std::string& value) {
  // From here on the password is the caller's own, so later changes to the server or login keep
  // it.
  usingStored_ = false;
  server_.password = value;
}

void SmtpMail::SetTimeout(std::int32_t seconds) {
  if (seconds < 1 || seconds > 3600) Refuse("The time-out is 1 to 3600 seconds.");
  server_.timeout = std::chrono::seconds(seconds);
}

void SmtpMail::SetFromAddr(const std::string& value) { SetAddresses(&SmtpMail::fromAddr_, value); }

void SmtpMail::SetFromName(const std::string& value) {
  CheckSingleLine(value, "The sender's name");
  fromName_ = value;
}

void SmtpMail::SetReplyToAddr(const std::string& value) { SetAddresses(&SmtpMail::replyTo_, value); }
void SmtpMail::SetToAddr(const std::string& value) { SetAddresses(&SmtpMail::toAddr_, value); }
void SmtpMail::SetCcAddr(const std::string& value) { SetAddresses(&SmtpMail::ccAddr_, value); }
void SmtpMail::SetBccAddr(const std::string& value) { SetAddresses(&SmtpMail::bccAddr_, value); }

void SmtpMail::SetAddresses(std::string SmtpMail::*field, const std::string& value) {
  CheckAddresses(value);
  this->*field = value;
}

void SmtpMail::SetSubject(const std::string& value) {
  CheckSingleLine(value, "The subject");
  subject_ = value;
}

void SmtpMail::SetBodyFormat(std::int32_t value) {
  if (value != kText && value != kHtml) Refuse("BodyFormat is 0 (plain text) or 1 (HTML).");
  bodyFormat_ = value;
}

bool SmtpMail::AddAttachment(const std::string& filePath, const com::Variant& fileName, const com::Variant& contentType) {
  try {
    // The file is read before push_back runs, so a failure adds nothing to the list.
    attachments_.push_back(AttachmentFromFile(filePath, OptionalText(fileName), OptionalText(contentType)));
  } catch (const MailError& e) {
    errDesc_ = e.what();
    return false;
  }
  errDesc_.clear();
  return true;
}

bool SmtpMail::UseStoredAccount() {
  Address sender;
  try {
    // The settings are completed in a local copy first. When StoredServer raises, server_ keeps
    // its old values, password included; on success everything but the time-out is replaced.
    server_ = [&] {
      SmtpServer s = StoredServer(&sender);
      s.timeout = server_.timeout;
      return s;
    }();
  } catch (const MailError& e) {
    errDesc_ = e.what();
    return false;
  }
  // The account's sender stands in for a sender not given yet; one given later replaces it.
  try {
    // The stored name is considered only together with the stored address: a caller who gave an
    // address but no name does not get the account's name beside it. A name already given is kept.
    if (fromAddr_.empty() && !sender.address.empty() && ParseAddressList(sender.address).size() == 1) {
      fromAddr_ = sender.address;
      if (fromName_.empty()) {
        RequireSingleLine(sender.name, "The sender's name");
        fromName_ = sender.name;
      }
    }
  } catch (const MailError&) {
    // A stored sender that is no address leaves the sender to the caller.
  }
  // Set once server_ holds the account's password; from now on the setters for server, port, mode
  // and login drop it on a change. A stored sender that could not be used does not fail the call.
  usingStored_ = true;
  errDesc_.clear();
  return true;
}

// Raises MailError instead of calling Refuse, so that each caller decides: Send turns it into
// False, MessageSource into a raised error. A missing sender is not refused here but by
// AssembleMime.
SmtpMessage SmtpMail::Message() const {
  SmtpMessage m;
  const std::vector<Address> from = ParseAddressList(fromAddr_);
  if (from.size() > 1) throw MailError("The message has more than one sender.");
  if (!from.empty()) {
    m.from = from.front();
    if (!fromName_.empty()) m.from.name = fromName_;
  }
  const std::vector<Address> replyTo = ParseAddressList(replyTo_);
  // Of several reply addresses only the first is used.
  if (!replyTo.empty()) m.replyTo = replyTo.front();
  m.to = ParseAddressList(toAddr_);
  m.cc = ParseAddressList(ccAddr_);
  m.bcc = ParseAddressList(bccAddr_);
  m.subject = subject_;
  // AltBodyText counts only for an HTML body; in plain-text format it is kept but not sent.
  if (bodyFormat_ == kHtml) {
    m.html = bodyText_;
    m.text = altBodyText_;
  } else {
    m.text = bodyText_;
  }
  m.attachments = attachments_;
  return m;
}

bool SmtpMail::Send() {
  SendResult result;
  try {
    const SmtpMessage m = Message();
    // The namespace must be written out, since inside the class a bare Send finds the member
    // function. If Message raises, result still has its initial sent = false.
    result = mail::Send(server_, m);
  } catch (const MailError& e) {
    result.error = e.what();
  }
  errDesc_ = result.sent ? std::string() : result.error;
  return result.sent;
}

std::string SmtpMail::MessageSource() {
  try {
    return AssembleMime(Message());
  } catch (const MailError& e) {
    // No return is needed after this, as Refuse never returns.
    Refuse(e.what());
  }
}

const com::DispatchTable& SmtpMail::Table() const {
  // Built on the first call and shared by all objects of the class. Password has only a Put entry,
  // so scripts can set it but not read it back; Message and Server are left out and serve C++
  // callers alone.
  static const auto table = com::DispatchTable::Build<SmtpMail>("SMTP")
      .Property("ServerName", &SmtpMail::ServerName, &SmtpMail::SetServerName)
      .Property("PortNumber", &SmtpMail::PortNumber, &SmtpMail::SetPortNumber)
      .Property("SSLMode", &SmtpMail::SSLMode, &SmtpMail::SetSSLMode)
      .Property("UserName", &SmtpMail::UserName, &SmtpMail::SetUserName)
      .Put("Password", &SmtpMail::SetPassword)
      .Property("Timeout", &SmtpMail::Timeout, &SmtpMail::SetTimeout)
      .Property("FromAddr", &SmtpMail::FromAddr, &SmtpMail::SetFromAddr)
      .Property("FromName", &SmtpMail::FromName, &SmtpMail::SetFromName)
      .Property("ReplyToAddr", &SmtpMail::ReplyToAddr, &SmtpMail::SetReplyToAddr)
      .Property("ToAddr", &SmtpMail::ToAddr, &SmtpMail::SetToAddr)
      .Property("CcAddr", &SmtpMail::CcAddr, &SmtpMail::SetCcAddr)
      .Property("BccAddr", &SmtpMail::BccAddr, &SmtpMail::SetBccAddr)
      .Property("Subject", &SmtpMail::Subject, &SmtpMail::SetSubject)
      .Property("BodyFormat", &SmtpMail::BodyFormat, &SmtpMail::SetBodyFormat)
      .Property("BodyText", &SmtpMail::BodyText, &SmtpMail::SetBodyText)
      .Property("AltBodyText", &SmtpMail::AltBodyText, &SmtpMail::SetAltBodyText)
      .Method("AddAttachment", &SmtpMail::AddAttachment)
      .Method("ClearAttachments", &SmtpMail::ClearAttachments)
      .Get("AttachmentCount", &SmtpMail::AttachmentCount)
      .Method("UseStoredAccount", &SmtpMail::UseStoredAccount)
      .Method("Send", &SmtpMail::Send)
      .Get("ErrDesc", &SmtpMail::ErrDesc)
      .Get("MessageSource", &SmtpMail::MessageSource)
      .Done();
  return table;
}

void RegisterMailClasses(com::ClassRegistry& r) { r.RegisterClass<SmtpMail>("MailBee.SMTP", kSmtpMail); }

}  // namespace mail

BV_EXPORT_CLASSES(mail::RegisterMailClasses)
