// The signed-in user's e-mail account: the form's checks as a table, the account stored and
// read back the way the account page reaches it (the eight settings, the password protected,
// kept, never given back), and a message sent with it through a loopback SMTP server that
// wants the login.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "com/late.h"
#include "loopback_smtp_server.h"
#include "mail/SmtpMail.h"
#include "security/MailAccount.h"
#include "test_certificates.h"
#include "users_cases.h"

namespace benivo::sectest {
namespace {

using security::EmailAccountForm;

EmailAccountForm GoodForm() {
  return {"smtp.example.org", "587", security::emailSecurityStartTls, "bea", "mail-secret"};
}

TEST(EmailAccountFormTest, EveryFieldRefusesWhatCannotBeSent) {
  struct Case {
    const char* what;
    void (*change)(EmailAccountForm&);
    const char* refusedField;  // "" accepted
    bool passwordStored = false;
  };
  const Case cases[] = {
      {"the good form", [](EmailAccountForm&) {}, ""},
      {"no server", [](EmailAccountForm& f) { f.server = "  "; }, "server"},
      {"a blank inside the name", [](EmailAccountForm& f) { f.server = "smtp example.org"; }, "server"},
      {"a path after the name", [](EmailAccountForm& f) { f.server = "smtp.example.org/mail"; }, "server"},
      {"a login in the name", [](EmailAccountForm& f) { f.server = "bea@smtp.example.org"; }, "server"},
      {"a hyphen first", [](EmailAccountForm& f) { f.server = "-smtp.example.org"; }, "server"},
      {"an underscore", [](EmailAccountForm& f) { f.server = "smtp_1.example.org"; }, "server"},
      {"an empty label", [](EmailAccountForm& f) { f.server = "smtp..example.org"; }, "server"},
      {"an address out of range", [](EmailAccountForm& f) { f.server = "192.0.2.256"; }, "server"},
      {"a name too long", [](EmailAccountForm& f) { f.server = std::string(250, 'a') + ".org"; }, "server"},
      {"blanks around the name", [](EmailAccountForm& f) { f.server = "  smtp.example.org "; }, ""},
      {"an address", [](EmailAccountForm& f) { f.server = "192.0.2.25"; }, ""},
      {"a one-word name", [](EmailAccountForm& f) { f.server = "localhost"; }, ""},
      {"port 0", [](EmailAccountForm& f) { f.port = "0"; }, "port"},
      {"port 65536", [](EmailAccountForm& f) { f.port = "65536"; }, "port"},
      {"a negative port", [](EmailAccountForm& f) { f.port = "-25"; }, "port"},
      {"a port with a blank", [](EmailAccountForm& f) { f.port = "5 87"; }, "port"},
      {"a port in words", [](EmailAccountForm& f) { f.port = "smtp"; }, "port"},
      {"port 1", [](EmailAccountForm& f) { f.port = "1"; }, ""},
      {"port 65535", [](EmailAccountForm& f) { f.port = " 65535 "; }, ""},
      {"no port: the usual one", [](EmailAccountForm& f) { f.port = ""; }, ""},
      {"an unknown security", [](EmailAccountForm& f) { f.security = 3; }, "security"},
      {"no security chosen", [](EmailAccountForm& f) { f.security = -1; }, "security"},
      {"a login without security", [](EmailAccountForm& f) { f.security = security::emailSecurityNone; }, "security"},
      {"no security and no login",
       [](EmailAccountForm& f) {
         f.security = security::emailSecurityNone;
         f.login = f.password = "";
       },
       ""},
      {"a line break in the login", [](EmailAccountForm& f) { f.login = "bea\r\nRCPT TO:<x@y.org>"; }, "login"},
      {"a password without a login", [](EmailAccountForm& f) { f.login = ""; }, "login"},
      {"a login without its password", [](EmailAccountForm& f) { f.password = ""; }, "password"},
      {"a login, the password stored", [](EmailAccountForm& f) { f.password = ""; }, "", true},
      {"a line break in the password", [](EmailAccountForm& f) { f.password = "mail\nsecret"; }, "password"},
      {"a password too long", [](EmailAccountForm& f) { f.password = std::string(256, 'p'); }, "password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmailAccountForm form = GoodForm();
    c.change(form);
    const auto refusal = security::CheckEmailAccount(form, c.passwordStored);
    EXPECT_EQ(refusal ? refusal->field : std::string(), c.refusedField) << (refusal ? refusal->message : "");
    if (refusal) {
      EXPECT_FALSE(refusal->message.empty());
    }
  }
}

class EmailAccountTest : public UsersFixture {
 protected:
  void TearDown() override {
    mail::SetStoredAccountSource({});
    UsersFixture::TearDown();
  }
  // SetEmailPreferences as the account page calls it, on the user's automation face: "" when
  // stored, else the refusal's message.
  std::string Save(std::int32_t user, const EmailAccountForm& f, bool configured = true) {
    try {
      com::Call(com::ComPtr<com::IDispatch>(U(user)), "SetEmailPreferences", configured, std::int32_t{1}, f.server,
                f.port, !f.login.empty(), f.login, f.password, f.security);
      return "";
    } catch (const com::ComError& e) {
      return e.description();
    }
  }
  // GetEmailPreferences' eight values, joined by "|".
  std::string Read() {
    com::Variant v[8];
    U(bea)->GetEmailPreferences(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    std::string out;
    for (int i = 0; i < 8; ++i) out += (i ? "|" : "") + v[i].ToDisplayString();
    return out;
  }
  std::string Stored(const char* name) {
    return document->Preferences("mailing", name, com::Missing()).ToDisplayString();
  }
};

TEST_F(EmailAccountTest, ThePasswordIsStoredProtectedAndNeverReadBack) {
  SignIn("usersandroles", "Bea", "pw-bea");
  EXPECT_EQ(Read(), "|||||||");  // nothing stored yet: what the store has for missing names
  EmailAccountForm form = GoodForm();
  form.port = "70000";
  EXPECT_EQ(Save(bea, form), "The port must be a number from 1 to 65535, such as 587.");
  EXPECT_EQ(Stored("email-config-servername"), "");  // a refused form writes nothing

  form.port = "587";
  EXPECT_EQ(Save(bea, form), "");
  const std::string sealed = Stored("email-config-password");
  EXPECT_EQ(sealed.rfind("bvsec1:", 0), 0u);
  EXPECT_EQ(Rows("SELECT * FROM INTERNAL_users_data").find("mail-secret"), std::string::npos);
  // What a page can reach: the seven other values as stored, the password empty.
  EXPECT_EQ(Read(), "True|1|smtp.example.org|587|True|bea||1");
  mail::SetStoredAccountSource(security::SignedInMailAccount);
  EXPECT_EQ(mail::StoredServer().password, "mail-secret");

  // Saved again without typing it: kept for the same server and login, asked for anew once
  // either changes.
  form.password = "";
  EXPECT_EQ(Save(bea, form), "");
  EXPECT_EQ(mail::StoredServer().password, "mail-secret");
  for (auto change : {+[](EmailAccountForm& x) { x.server = "smtp.elsewhere.org"; },
                      +[](EmailAccountForm& x) { x.login = "cal"; }}) {
    EmailAccountForm moved = form;
    change(moved);
    EXPECT_EQ(Save(bea, moved), "Enter the password of the login.");
  }
  EXPECT_EQ(mail::StoredServer().host, "smtp.example.org");
  // A login over an unsecured connection is refused; without a login no password stays behind.
  form.security = security::emailSecurityNone;
  EXPECT_EQ(Save(bea, form).rfind("A login and its password are sent only over a secured connection", 0), 0u);
  EXPECT_EQ(mail::StoredServer().password, "mail-secret");
  form.login = "";
  EXPECT_EQ(Save(bea, form), "");
  EXPECT_EQ(Stored("email-config-password"), "");

  // Settings marked as not configured are stored unchecked, and the mail layer has no account.
  form.server = "";
  EXPECT_EQ(Save(bea, form, false), "");
  EXPECT_EQ(Read(), "False|1||587|False|||0");
  EXPECT_FALSE(security::SignedInMailAccount());
}

// The preferences are the signed-in user's own: on another user's object GetEmailPreferences and
// SetEmailPreferences are refused, and the signed-in user's settings stay as they were.
TEST_F(EmailAccountTest, AnotherUsersPreferencesAreRefusedAndTheOwnStayUntouched) {
  SignIn("usersandroles", "Bea", "pw-bea");
  ASSERT_EQ(Save(bea, GoodForm()), "");
  EXPECT_EQ(Save(cal, GoodForm()), "Access denied");  // as the page reaches it
  for (const bool write : {false, true}) {
    SCOPED_TRACE(write ? "SetEmailPreferences" : "GetEmailPreferences");
    com::Variant configured(true), type(std::int32_t{2}), smtp("smtp.cal.example.org"), port(std::int32_t{25}),
        auth(false), login("cal"), password("cal-secret"), ssl(false);
    std::string refusal;
    try {
      if (write) U(cal)->SetEmailPreferences(configured, type, smtp, port, auth, login, password, ssl);
      else U(cal)->GetEmailPreferences(configured, type, smtp, port, auth, login, password, ssl);
    } catch (const com::ComError& e) {
      refusal = e.description();
    }
    EXPECT_EQ(refusal, "Access denied");
    EXPECT_EQ(smtp.ToDisplayString(), "smtp.cal.example.org");  // nothing read into the arguments
    EXPECT_EQ(Stored("email-config-servername"), "smtp.example.org");
    EXPECT_EQ(Stored("email-config-username"), "bea");
  }
  // The own object still reads them.
  com::Variant a, b, c, d, e, f, g, h;
  U(bea)->GetEmailPreferences(a, b, c, d, e, f, g, h);
  EXPECT_EQ(c.ToDisplayString(), "smtp.example.org");
}

TEST_F(EmailAccountTest, TheMailObjectSendsThroughTheStoredAccountFromTheSenderItNames) {
  namespace fs = std::filesystem;
  const auto certs = testsupport::TestCertificates::Make("Benivo Test Authority");
  const fs::path ca = fs::temp_directory_path() / ("email-account-ca-" + std::to_string(getpid()) + ".pem");
  setenv("BENIVO_MAIL_CA_FILE", certs.WriteAuthority(ca).c_str(), 1);
  testsupport::LoopbackSmtpServer smtp(
      testsupport::SmtpScript::WithTls(certs.certPem, certs.keyPem, true, "bea", "mail-secret"));

  SignIn("usersandroles", "Bea", "pw-bea");
  EmailAccountForm form = GoodForm();
  form.server = "127.0.0.1";
  form.port = std::to_string(smtp.port());
  ASSERT_EQ(Save(bea, form), "");
  mail::SetStoredAccountSource(security::SignedInMailAccount);
  auto m = com::MakeObject<mail::SmtpMail>();
  ASSERT_TRUE(m->UseStoredAccount()) << m->ErrDesc();
  EXPECT_EQ(m->FromAddr(), "");  // the account gives no sender
  m->SetFromName("Gala Office");
  m->SetFromAddr("office@example.org");
  m->SetToAddr("ada@example.org");
  m->SetSubject("Thank you");
  m->SetBodyText("Dear Ada,");
  const bool sent = m->Send();
  unsetenv("BENIVO_MAIL_CA_FILE");
  fs::remove(ca);
  ASSERT_TRUE(sent) << m->ErrDesc();
  const auto sessions = smtp.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_TRUE(sessions[0].tls);
  EXPECT_TRUE(sessions[0].authenticated);
  EXPECT_EQ(sessions[0].mailFrom, "<office@example.org>");
  EXPECT_NE(sessions[0].data.find("From: Gala Office <office@example.org>"), std::string::npos) << sessions[0].data;
  EXPECT_NE(sessions[0].data.find("Dear Ada,"), std::string::npos);
}

}  // namespace
}  // namespace benivo::sectest
