// The mail object against a scripted SMTP server on the loopback: plain, STARTTLS and TLS with
// a test authority, a certificate that does not verify, logins, refused recipients, the
// stored account, and line breaks refused before anything is sent.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "crypto/secret_protector.h"
#include "loopback_smtp_server.h"
#include "mail/SmtpMail.h"
#include "mail/classes.h"
#include "mail/stored_account.h"
#include "mime_reader.h"
#include "test_certificates.h"

namespace {

namespace fs = std::filesystem;
using com::Variant;
using testsupport::LoopbackSmtpServer;
using testsupport::SmtpScript;
using testsupport::TestCertificates;

// Drives the mail object by member name, as a script would, against a server on the loopback that
// records its sessions, and then checks ErrDesc and what the server received. Two certificate
// authorities are made once for the suite; SetUp names the trusted one in an environment variable,
// so it has to run before a test sends over TLS. Letter gives a mail ready to send, which the
// tests then vary. The stored account source is shared by the whole process, so TearDown clears
// it.
class SmtpTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    trusted_ = new TestCertificates(TestCertificates::Make("Benivo Test Authority"));
    // This authority is never written to the CA file, so a server showing its certificate must
    // fail verification.
    stranger_ = new TestCertificates(TestCertificates::Make("Somebody Else"));
  }
  static void TearDownTestSuite() {
    delete trusted_;
    delete stranger_;
  }
  void SetUp() override {
    // The process id keeps parallel runs apart. Tests within one process use the same path in
    // turn, which works because TearDown removes the folder.
    folder_ = fs::temp_directory_path() / ("mail-test-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    // setenv copies the value, so the temporary string behind c_str() may go at the end of the
    // statement.
    setenv("BENIVO_MAIL_CA_FILE", trusted_->WriteAuthority(folder_ / "ca.pem").c_str(), 1);
    // Moves the per-user configuration into the test folder, so that code which follows this
    // variable leaves the user's real settings alone.
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    mail::RegisterMailClasses(registry_);
  }
  void TearDown() override {
    // The sources set by tests capture local variables by reference. Clearing here also covers a
    // test that stopped at a failed ASSERT, so that no later test calls into variables that are
    // gone.
    mail::SetStoredAccountSource({});
    unsetenv("BENIVO_MAIL_CA_FILE");
    fs::remove_all(folder_);
  }

  com::ComPtr<com::IDispatch> NewMail() { return registry_.CreateObject("MailBee.SMTP"); }

  // A mail object aimed at `server`, with a sender, a recipient and a text.
  com::ComPtr<com::IDispatch> Letter(const LoopbackSmtpServer& server, int sslMode) {
    auto m = NewMail();
    com::Put(m, "ServerName", std::string("127.0.0.1"));
    com::Put(m, "PortNumber", server.port());
    // As the tests use it, 0 is an unencrypted connection, 1 is STARTTLS and 2 is TLS from the
    // first byte.
    com::Put(m, "SSLMode", sslMode);
    com::Put(m, "FromAddr", std::string("Benivo Office <office@example.org>"));
    com::Put(m, "ToAddr", std::string("anna@example.org"));
    com::Put(m, "Subject", std::string("Thank you"));
    com::Put(m, "BodyText", std::string("Dear Anna"));
    return m;
  }

  // A server with `certs`' certificate (STARTTLS or TLS from the start), taking a login when given one.
  static SmtpScript Tls(const TestCertificates& certs, bool startTls, std::string user = {}, std::string password = {}) {
    return SmtpScript::WithTls(certs.certPem, certs.keyPem, startTls, std::move(user), std::move(password));
  }

  // A failed send comes back as false with the reason in ErrDesc, not as an exception; a refused
  // property value, by contrast, throws from Put.
  static bool Send(const com::ComPtr<com::IDispatch>& m) { return com::Call(m, "Send").ToBool(); }
  static std::string ErrDesc(const com::ComPtr<com::IDispatch>& m) { return com::Get(m, "ErrDesc").ToString(); }

  // Owned by the suite: set in SetUpTestSuite and deleted in TearDownTestSuite, with the tests
  // only reading them in between.
  static inline TestCertificates* trusted_ = nullptr;
  static inline TestCertificates* stranger_ = nullptr;
  fs::path folder_;
  com::ClassRegistry registry_;
};

TEST_F(SmtpTest, EachCreationIsANewUnconfiguredObject) {
  auto a = NewMail();
  com::Put(a, "ServerName", std::string("mail.example.org"));
  auto b = NewMail();
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(com::Get(b, "ServerName").ToString(), "");
  EXPECT_EQ(com::Get(b, "ToAddr").ToString(), "");
  // STARTTLS is the default, so a mail object nobody configured asks for encryption.
  EXPECT_EQ(com::Get(b, "SSLMode").ToInt32(), 1);
  EXPECT_EQ(com::Get(b, "ErrDesc").ToString(), "");
}

TEST_F(SmtpTest, TheLibraryInTheProgramsFolderRegistersTheMailObject) {
  fs::create_directories(folder_ / "app");
  fs::create_symlink(MAIL_LIBRARY, folder_ / "app" / fs::path(MAIL_LIBRARY).filename());
  // A registry of its own, since registry_ already knows the mail classes from SetUp and would
  // create the object without loading the library.
  com::ClassRegistry loaded;
  ASSERT_EQ(loaded.LoadLibraries(folder_ / "app"), com::S_OK);
  auto m = loaded.CreateObject("MailBee.SMTP");
  ASSERT_TRUE(m);
  EXPECT_EQ(com::Get(m, "ErrDesc").ToString(), "");
}

TEST_F(SmtpTest, PlainDelivery) {
  LoopbackSmtpServer server(SmtpScript{});
  auto m = Letter(server, 0);
  com::Put(m, "CcAddr", std::string("board@example.org"));
  com::Put(m, "BccAddr", std::string("archive@example.org"));
  // A line of one dot, even after a bare line feed, does not end the message early.
  com::Put(m, "BodyText", std::string("Dear Anna\r\n.\r\n..and more\n.\nthe end"));
  ASSERT_TRUE(Send(m)) << ErrDesc(m);
  EXPECT_EQ(ErrDesc(m), "");
  const auto sessions = server.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  const auto& s = sessions[0];
  EXPECT_TRUE(s.delivered);
  EXPECT_FALSE(s.tls);
  EXPECT_EQ(s.mailFrom, "<office@example.org>");
  // The envelope names the blind copy along with the others, while the search at the end of this
  // test shows that the message itself does not.
  EXPECT_EQ(s.recipients, (std::vector<std::string>{"<anna@example.org>", "<board@example.org>", "<archive@example.org>"}));
  const auto top = mailtest::ReadMime(s.data);
  EXPECT_EQ(top.Header("subject"), "Thank you");
  // The two bare line feeds arrive as CR LF, and "..and more" still has exactly two dots, so the
  // doubling of dots for the transfer leaves no trace in the text.
  EXPECT_EQ(top.body, "Dear Anna\r\n.\r\n..and more\r\n.\r\nthe end");
  EXPECT_EQ(s.data.find("archive@"), std::string::npos);
}

TEST_F(SmtpTest, StartTlsWithALoginAndTheTestAuthority) {
  SmtpScript script = Tls(*trusted_, true, "office", "s3cret pass");
  LoopbackSmtpServer server(script);
  auto m = Letter(server, 1);
  com::Put(m, "UserName", std::string("office"));
  com::Put(m, "Password", std::string("s3cret pass"));
  ASSERT_TRUE(Send(m)) << ErrDesc(m);
  const auto s = server.Sessions().at(0);
  EXPECT_TRUE(s.tls);
  EXPECT_TRUE(s.authenticated);
  EXPECT_TRUE(s.delivered);
  // STARTTLS came before the login.
  const auto tls = std::find(s.commands.begin(), s.commands.end(), "STARTTLS");
  // If STARTTLS were missing, tls would be end() and the comparison below would fail. AUTH is
  // known to be present from the check of authenticated above.
  const auto auth = std::find(s.commands.begin(), s.commands.end(), "AUTH");
  EXPECT_LT(tls, auth);
  // The password cannot be read back.
  EXPECT_THROW(com::Get(m, "Password"), com::ComError);
}

TEST_F(SmtpTest, TlsFromTheStart) {
  LoopbackSmtpServer server(Tls(*trusted_, false));
  auto m = Letter(server, 2);
  ASSERT_TRUE(Send(m)) << ErrDesc(m);
  EXPECT_TRUE(server.Sessions().at(0).tls);
}

TEST_F(SmtpTest, FailuresAreReportedAndNothingIsSent) {
  struct Case {
    const char* name;
    SmtpScript script;
    int sslMode;
    std::string user, password;
    // Pieces that must all appear in ErrDesc. For replies from the server these are both its code
    // and its text, so the user sees the server's own reason.
    std::vector<std::string> inErrDesc;
  };
  SmtpScript login = Tls(*trusted_, true, "office", "right");
  // A default script offers neither TLS nor a login, so this one differs from a plain server only
  // in the recipient it refuses.
  SmtpScript refusing;
  refusing.refuseRecipient = "anna@example.org";
  // The fourth case shows that mode 1 does not fall back to an unencrypted connection when the
  // server offers no STARTTLS.
  const Case cases[] = {
      {"a certificate of another authority (STARTTLS)", Tls(*stranger_, true), 1, "", "", {"certificate"}},
      {"a certificate of another authority (TLS)", Tls(*stranger_, false), 2, "", "", {"certificate"}},
      {"a refused login", login, 1, "office", "wrong", {"535", "Authentication credentials invalid"}},
      {"a server without STARTTLS", SmtpScript{}, 1, "", "", {"STARTTLS"}},
      {"a refused recipient", refusing, 0, "", "", {"550", "Recipient address rejected"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackSmtpServer server(c.script);
    auto m = Letter(server, c.sslMode);
    if (!c.user.empty()) {
      com::Put(m, "UserName", c.user);
      com::Put(m, "Password", c.password);
    }
    EXPECT_FALSE(Send(m));
    const std::string err = ErrDesc(m);
    for (const std::string& part : c.inErrDesc) EXPECT_NE(err.find(part), std::string::npos) << err;
    // Holds as well when no session was recorded; what counts is that none of them ended in a
    // delivery.
    for (const auto& s : server.Sessions()) EXPECT_FALSE(s.delivered);
  }
}

TEST_F(SmtpTest, AServerThatNeverAnswersTimesOut) {
  int port = 0;
  const int silent = testsupport::LoopbackServer::BindLoopback(&port);
  // The system completes connections from the backlog without an accept, so the client connects
  // and then waits for a greeting that does not come.
  listen(silent, 1);  // connections are taken, never answered
  auto m = NewMail();
  com::Put(m, "ServerName", std::string("127.0.0.1"));
  com::Put(m, "PortNumber", port);
  com::Put(m, "SSLMode", 0);
  com::Put(m, "Timeout", 1);
  com::Put(m, "FromAddr", std::string("office@example.org"));
  com::Put(m, "ToAddr", std::string("anna@example.org"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Send(m));
  // The limit only has to tell a timeout from a hang, so it lies far above the Timeout of 1 and
  // leaves a slow machine enough room.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(ErrDesc(m).find("timed out"), std::string::npos) << ErrDesc(m);
  close(silent);
}

TEST_F(SmtpTest, ALoginIsNeverSentInTheClear) {
  LoopbackSmtpServer server(SmtpScript{});
  auto m = Letter(server, 0);
  com::Put(m, "UserName", std::string("office"));
  com::Put(m, "Password", std::string("secret"));
  EXPECT_FALSE(Send(m));
  EXPECT_NE(ErrDesc(m).find("encrypted"), std::string::npos);
  // No session at all: the login is refused before a connection is opened, not after the server
  // has shown that it lacks encryption.
  EXPECT_TRUE(server.Sessions().empty());
}

TEST_F(SmtpTest, AttachmentAndNonAsciiTextArrive) {
  LoopbackSmtpServer server(SmtpScript{});
  auto m = Letter(server, 0);
  const std::string subject = "Spendenbestätigung — merci à Zoë";
  com::Put(m, "Subject", subject);
  // Format 1 makes BodyText the HTML; AltBodyText then becomes the plain alternative.
  com::Put(m, "BodyFormat", 1);
  com::Put(m, "BodyText", std::string("<p>Liebe Zoë, vielen Dank!</p>"));
  com::Put(m, "AltBodyText", std::string("Liebe Zoë, vielen Dank!"));
  std::string pdf = "%PDF-1.4\n";
  // The bytes count from 0 to 250 and start over, so CR, LF and NUL are among them. Since 251 is
  // prime, the pattern does not line up with base64 groups or lines, and a lost or repeated block
  // would show.
  for (int i = 0; i < 3000; ++i) pdf += static_cast<char>(i % 251);
  // The unnamed stream closes at the end of this statement, so the file is complete before it is
  // attached.
  std::ofstream(folder_ / "receipt.pdf", std::ios::binary) << pdf;
  EXPECT_TRUE(com::Call(m, "AddAttachment", (folder_ / "receipt.pdf").string()).ToBool());
  // A file that cannot be read returns false and sets ErrDesc, but leaves the list as it was: the
  // count stays 1 and the mail can still be sent.
  EXPECT_FALSE(com::Call(m, "AddAttachment", (folder_ / "missing.pdf").string()).ToBool());
  EXPECT_NE(ErrDesc(m).find("cannot be read"), std::string::npos);
  EXPECT_EQ(com::Get(m, "AttachmentCount").ToInt32(), 1);
  ASSERT_TRUE(Send(m)) << ErrDesc(m);

  const auto top = mailtest::ReadMime(server.Sessions().at(0).data);
  EXPECT_EQ(mail::DecodeHeaderText(top.Header("subject")), subject);
  // The outer parts are the two forms of the text, as one nested multipart, and the attachment.
  // Both sizes are asserted because the lines below index into them.
  ASSERT_EQ(top.parts.size(), 2u);
  ASSERT_EQ(top.parts[0].parts.size(), 2u);
  EXPECT_EQ(top.parts[0].parts[0].body, "Liebe Zoë, vielen Dank!");
  EXPECT_EQ(top.parts[0].parts[1].body, "<p>Liebe Zoë, vielen Dank!</p>");
  EXPECT_EQ(top.parts[1].Param("content-disposition", "filename"), "receipt.pdf");
  EXPECT_EQ(top.parts[1].Header("content-type").rfind("application/pdf", 0), 0u);
  EXPECT_EQ(top.parts[1].body, pdf);
}

TEST_F(SmtpTest, LineBreaksInAddressesAndHeadersAreRefused) {
  LoopbackSmtpServer server(SmtpScript{});
  auto m = Letter(server, 0);
  // Covers CR LF, a lone LF and a lone CR, in the middle of a value and at its end. A break at the
  // end counts too, even with nothing behind it.
  const std::pair<const char*, std::string> puts[] = {
      {"ToAddr", "anna@example.org\r\nBcc: everyone@example.org"},
      {"CcAddr", "board@example.org\n"},
      {"BccAddr", "x@example.org\rRCPT TO:<y@example.org>"},
      {"FromAddr", "office@example.org\r\n"},
      {"ReplyToAddr", "a@example.org\nb"},
      {"FromName", "Office\r\nX-Spam: no"},
      {"Subject", "Hello\r\nBcc: everyone@example.org"},
      {"UserName", "office\r\nx"},
  };
  for (const auto& [member, value] : puts) {
    SCOPED_TRACE(member);
    // The refusal comes when the value is set, before Send, and is reported both as an exception
    // and in ErrDesc.
    EXPECT_THROW(com::Put(m, member, value), com::ComError);
    EXPECT_NE(ErrDesc(m).find("line break"), std::string::npos) << ErrDesc(m);
  }
  // The refused values were not taken: the letter goes to its first recipient only.
  ASSERT_TRUE(Send(m)) << ErrDesc(m);
  const auto s = server.Sessions().at(0);
  // Letter set only this recipient, so a Cc or Bcc value kept in spite of its refusal would appear
  // here as a second one.
  EXPECT_EQ(s.recipients, std::vector<std::string>{"<anna@example.org>"});
  EXPECT_EQ(s.data.find("everyone"), std::string::npos);
}

TEST_F(SmtpTest, TheStoredAccountSendsWithAPasswordNoPageHolds) {
  SmtpScript script = Tls(*trusted_, true, "office", "stored secret");
  LoopbackSmtpServer server(script);
  // Sealed with the default key file, the same one StoredServer opens it with; a different key
  // would make UseStoredAccount fail.
  const std::string sealed = crypto::SecretProtector(crypto::SecretProtector::DefaultKeyFile()).Protect("stored secret");
  mail::SetStoredAccountSource([&] {
    return std::optional(mail::StoredAccount{"127.0.0.1", server.port(), mail::Security::StartTls, "office", sealed,
                                             "Gala Office", "gala@example.org"});
  });
  auto m = NewMail();
  ASSERT_TRUE(com::Call(m, "UseStoredAccount").ToBool()) << ErrDesc(m);
  EXPECT_EQ(com::Get(m, "ServerName").ToString(), "127.0.0.1");
  EXPECT_EQ(com::Get(m, "UserName").ToString(), "office");
  // The account's sender stands in until the caller gives one.
  EXPECT_EQ(com::Get(m, "FromAddr").ToString(), "gala@example.org");
  EXPECT_EQ(com::Get(m, "FromName").ToString(), "Gala Office");
  // A sender given after UseStoredAccount replaces the one from the account.
  com::Put(m, "FromAddr", std::string("office@example.org"));
  com::Put(m, "ToAddr", std::string("anna@example.org"));
  com::Put(m, "BodyText", std::string("x"));
  ASSERT_TRUE(Send(m)) << ErrDesc(m);
  EXPECT_TRUE(server.Sessions().at(0).authenticated);

  // Aimed at another server, the stored password stays behind.
  SmtpScript otherScript = Tls(*trusted_, true, "office", "another");
  LoopbackSmtpServer other(otherScript);
  // Only the port changes; host, user name and security stay the same. That alone makes it another
  // server, for which the stored password may not be used.
  com::Put(m, "PortNumber", other.port());
  EXPECT_FALSE(Send(m));
  // The connection was made and recorded, so the empty password below shows that it was withheld,
  // not that the server was never reached.
  ASSERT_EQ(other.Sessions().size(), 1u);
  EXPECT_EQ(other.Sessions()[0].authPassword, "");

  // A password sealed under another key, and no account at all.
  mail::SetStoredAccountSource([&] {
    // StoredServer words both of its password failures with "cannot be read", so the check below
    // holds whether opening the value throws or yields nothing.
    return std::optional(mail::StoredAccount{"127.0.0.1", 25, mail::Security::StartTls, "office", "bvsec1:AAAA", "", ""});
  });
  EXPECT_FALSE(com::Call(m, "UseStoredAccount").ToBool());
  EXPECT_NE(ErrDesc(m).find("cannot be read"), std::string::npos);
  // An empty source counts as no account, which UseStoredAccount reports by returning false.
  mail::SetStoredAccountSource({});
  EXPECT_FALSE(com::Call(NewMail(), "UseStoredAccount").ToBool());
}

TEST_F(SmtpTest, SendingNeedsAServerASenderAndARecipient) {
  auto m = NewMail();
  EXPECT_FALSE(Send(m));
  EXPECT_FALSE(ErrDesc(m).empty());
  com::Put(m, "ServerName", std::string("127.0.0.1"));
  com::Put(m, "FromAddr", std::string("office@example.org"));
  // With the server and the sender in place, the recipient is the one thing still missing, and the
  // message has to name it.
  EXPECT_FALSE(Send(m));
  EXPECT_NE(ErrDesc(m).find("no recipient"), std::string::npos);
  EXPECT_THROW(com::Put(m, "ServerName", std::string("smtp.example.org/x")), com::ComError);
  // A refused value leaves the earlier one standing.
  EXPECT_EQ(com::Get(m, "ServerName").ToString(), "127.0.0.1");
  // 3 is the first number past the modes 0 to 2 used above, as 2 is just past the HTML format 1 in
  // the next line.
  EXPECT_THROW(com::Put(m, "SSLMode", 3), com::ComError);
  EXPECT_THROW(com::Put(m, "BodyFormat", 2), com::ComError);
  EXPECT_THROW(com::Put(m, "ToAddr", std::string("not an address")), com::ComError);
}

}  // namespace
