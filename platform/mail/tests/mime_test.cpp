// MIME assembly: a table of messages assembled and read back part by part, header words,
// addresses, and the refusal of line breaks in headers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "mail/message.h"
#include "mime_reader.h"

namespace {

using mail::Address;
using mail::Attachment;
using mail::SmtpMessage;
using mailtest::Part;
using mailtest::ReadMime;

// Assembles messages with mail::AssembleMime and compares what comes back with what went in, read
// by ReadMime and, for the harder headers, by Python's email package. Most tests start from the
// message Basic gives and change a few fields. Cases lists messages with the parts expected of
// them, and Leaves flattens the part tree so that nested multiparts compare with flat lists.
// Further tests take header words, address lists, refused line breaks and dates on their own.
std::string Bytes(std::size_t n) {
  std::string out;
  // The factor 37 is odd, so the values run 11, 48, 85 and on through all 256 bytes before
  // repeating. A thousand of them therefore include NUL, CR, LF and bytes above 0x7F.
  for (std::size_t i = 0; i < n; ++i) out += static_cast<char>((i * 37 + 11) & 0xFF);
  return out;
}

// leafTypes and leafBodies run in parallel and must be equally long: the test checks the leaf
// count against leafTypes and then indexes both.
struct MessageCase {
  const char* name;
  SmtpMessage message;
  std::string topType;                 // the top Content-Type, before its parameters
  std::vector<std::string> leafTypes;  // every leaf part's type in order
  std::vector<std::string> leafBodies;
};

std::string TypeOf(const Part& p) {
  const std::string t = p.Header("content-type");
  // Without a semicolon find gives npos, and substr then keeps the whole value.
  return t.substr(0, t.find(';'));
}

// Collects depth first, in message order: mixed(alternative(plain, html), pdf) gives plain, html,
// pdf. The pointers lead into p's own tree, so p has to outlive the list.
void Leaves(const Part& p, std::vector<const Part*>& out) {
  if (p.parts.empty()) out.push_back(&p);
  for (const Part& child : p.parts) Leaves(child, out);
}

// The table test expects this sender and recipient word for word, so a case in Cases may change
// the subject and the content but not the addresses.
SmtpMessage Basic() {
  SmtpMessage m;
  m.from = {"Benivo Office", "office@example.org"};
  m.to = {{"", "anna@example.org"}};
  m.subject = "Thank you";
  return m;
}

std::vector<MessageCase> Cases() {
  std::vector<MessageCase> cases;
  {
    SmtpMessage m = Basic();
    m.text = "Dear Anna,\r\nthank you.";
    cases.push_back({"plain text", m, "text/plain", {"text/plain"}, {"Dear Anna,\r\nthank you."}});
  }
  {
    SmtpMessage m = Basic();
    m.subject = "Merci à Zoë — 感謝";
    m.text = "Grüße\nund Dank\r\n";
    // Only the bare line feed changes, to CR LF. The line end that closes the text belongs to the
    // content and has to come back too.
    cases.push_back({"non-ASCII text, bare line feeds", m, "text/plain", {"text/plain"}, {"Grüße\r\nund Dank\r\n"}});
  }
  {
    SmtpMessage m = Basic();
    m.text = ".a line with a dot\r\n.\r\nend";
    // ReadMime does not undouble dots, so this case fails if assembly doubles them; that step
    // belongs to the SMTP transfer.
    cases.push_back({"lines starting with a dot", m, "text/plain", {"text/plain"}, {m.text}});
  }
  {
    SmtpMessage m = Basic();
    m.html = "<p>Dear <b>Anna</b></p>";
    cases.push_back({"HTML only", m, "text/html", {"text/html"}, {m.html}});
  }
  {
    SmtpMessage m = Basic();
    m.html = "<p>Liebe Zoë</p>";
    m.text = "Liebe Zoë";
    // The parts of multipart/alternative go from the plainest to the richest, because a mail
    // reader shows the last one it can; hence the text comes before the HTML.
    cases.push_back({"HTML with its text", m, "multipart/alternative", {"text/plain", "text/html"}, {m.text, m.html}});
  }
  {
    SmtpMessage m = Basic();
    m.text = "See the receipt.";
    // An empty type is worked out from the file name, so receipt.pdf has to come back as
    // application/pdf.
    m.attachments = {{"receipt.pdf", "", Bytes(1000)}, {"notes.txt", "text/plain", "a\r\nb"}};
    cases.push_back({"text with attachments", m, "multipart/mixed",
                     {"text/plain", "application/pdf", "text/plain"}, {m.text, Bytes(1000), "a\r\nb"}});
  }
  {
    SmtpMessage m = Basic();
    m.html = "<p>x</p>";
    m.text = "x";
    // 57 bytes become 76 base64 characters, the longest encoded line MIME allows. 171 bytes thus
    // need no padding and fill three such lines exactly.
    m.attachments = {{"Spendenbestätigung.pdf", "", Bytes(57 * 3)}};
    cases.push_back({"alternative inside mixed", m, "multipart/mixed",
                     {"text/plain", "text/html", "application/pdf"}, {"x", "<p>x</p>", Bytes(57 * 3)}});
  }
  {
    SmtpMessage m = Basic();
    m.text = std::string(1200, 'x');  // a line longer than 7-bit text allows
    cases.push_back({"an overlong line", m, "text/plain", {"text/plain"}, {m.text}});
  }
  return cases;
}

TEST(Mime, MessagesReadBackAsTheyWereWritten) {
  for (const MessageCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string text = mail::AssembleMime(c.message);
    // Every line ends in CR LF and none is longer than the 998 bytes SMTP allows.
    std::size_t from = 0;
    while (from < text.size()) {
      const std::size_t eol = text.find('\n', from);
      ASSERT_NE(eol, std::string::npos);
      // Makes sure that a byte stands before the line feed, so that eol - 1 below stays within
      // this line, even at the start of the text.
      ASSERT_GT(eol, from);
      EXPECT_EQ(text[eol - 1], '\r');
      // The difference counts the CR but not the LF: 998 bytes of content and the CR make 999.
      EXPECT_LE(eol - from, 999u);
      from = eol + 1;
    }
    const Part top = ReadMime(text);
    EXPECT_EQ(top.Header("mime-version"), "1.0");
    // Compared decoded, since a subject outside ASCII travels as encoded words.
    EXPECT_EQ(mail::DecodeHeaderText(top.Header("subject")), c.message.subject);
    EXPECT_EQ(top.Header("from"), "Benivo Office <office@example.org>");
    EXPECT_EQ(top.Header("to"), "anna@example.org");
    EXPECT_FALSE(top.Header("date").empty());
    EXPECT_TRUE(top.Header("message-id").ends_with("@example.org>"));
    EXPECT_EQ(TypeOf(top), c.topType);
    std::vector<const Part*> leaves;
    Leaves(top, leaves);
    // Stops the test here on a mismatch, because the loop below indexes the expected lists by
    // leaf.
    ASSERT_EQ(leaves.size(), c.leafTypes.size());
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      EXPECT_EQ(TypeOf(*leaves[i]), c.leafTypes[i]) << i;
      EXPECT_EQ(leaves[i]->body, c.leafBodies[i]) << i;
    }
  }
}

TEST(Mime, AttachmentsCarryTheirNames) {
  SmtpMessage m = Basic();
  m.text = "x";
  // The first name is a Windows path with quotes in it, and the second is outside ASCII, so the
  // two need different parameter forms.
  m.attachments = {{"C:\\letters\\Bericht \"2026\".pdf", "", "1"}, {"Bestätigung.pdf", "", "2"}};
  const Part top = ReadMime(mail::AssembleMime(m));
  ASSERT_EQ(top.parts.size(), 3u);
  // Only what follows the last backslash of the path is kept; Param undoes the escaping of the
  // quotes inside the name.
  EXPECT_EQ(top.parts[1].Param("content-disposition", "filename"), "Bericht \"2026\".pdf");
  EXPECT_EQ(top.parts[1].Header("content-disposition").rfind("attachment;", 0), 0u);
  // The extended form of RFC 2231: the charset, an empty language between the apostrophes, then
  // the percent-encoded UTF-8 bytes, with ä as C3 A4.
  EXPECT_EQ(top.parts[2].Param("content-disposition", "filename*"), "UTF-8''Best%C3%A4tigung.pdf");
  EXPECT_EQ(top.parts[2].Param("content-type", "name*"), "UTF-8''Best%C3%A4tigung.pdf");
  // Param looks for "name=", which "name*=" does not match, so an empty result shows that no plain
  // name stands beside the extended one.
  EXPECT_EQ(top.parts[2].Param("content-type", "name"), "");
}

// What Python's email package reads in `mime`, as JSON (tests/read_mime.py).
std::string ReadWithPython(const std::string& mime) {
  // The process id keeps test programs that run at the same time from sharing a file.
  const std::string file = ::testing::TempDir() + "mail-" + std::to_string(::getpid()) + ".eml";
  { std::ofstream(file, std::ios::binary) << mime; }
  // With stderr joined to stdout, a Python traceback ends up in the returned text and so in the
  // failure message.
  const std::string cmd = std::string("/usr/bin/python3 ") + MAIL_PY_READER + " < '" + file + "' 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // pclose waits for the reader and gives its exit status, so a script that fails is noticed even
  // if it printed something first.
  EXPECT_EQ(::pclose(p), 0) << out;
  std::remove(file.c_str());
  return out;
}

// The number after `"key": ` in `json`.
long NumberIn(const std::string& json, const std::string& key) {
  // The JSON is searched as text, so the reader has to write exactly one space after the colon.
  const std::size_t at = json.find("\"" + key + "\": ");
  // The 4 covers the two quotes, the colon and the space around the key. A key that is not there
  // gives -1.
  return at == std::string::npos ? -1 : std::stol(json.substr(at + key.size() + 4));
}

// Long subjects, display names and attachment names outside ASCII, long ASCII names and text
// attachments, read back by Python's email package: folded lines (78 at most, 76 with an
// encoded word), no encoded word inside quotes, names read back whole from RFC 2231
// continuations, a charset on UTF-8 text attachments, and no defect found.
TEST(Mime, HeadersReadBackWithAnIndependentParser) {
  SmtpMessage m = Basic();
  m.from = {"Förderverein der Städtischen Musikschule Großenhain — Geschäftsstelle", "office@example.org"};
  m.to = {{"Zoë Brandt", "zoe@example.org"}, {"Smith, Anna", "anna@example.org"}};
  m.subject = "Spendenbestätigung für Ihre großzügige Unterstützung 2026 — 感謝 𝄞";
  m.text = "Grüße";
  const std::string longUnicode = "Spendenbestätigung für Ihre großzügige Unterstützung im Jahr 2026 – 感謝 𝄞.docx";
  const std::string longAscii = "Annual report of the board of trustees for the financial year 2026 (final version).pdf";
  // The literal for latin1.csv is split because \xDFe would be read as one hex escape. Its bytes
  // are not valid UTF-8, so no charset is expected for it, while Grüße.txt gets utf-8 and a
  // charset the caller wrote is kept.
  m.attachments = {{longUnicode, "", "1"},
                   {longAscii, "", "2"},
                   {"Grüße.txt", "", "Grüße aus Bern"},
                   {"latin1.csv", "", "Gr\xFC\xDF" "e"},
                   {"ascii.txt", "text/plain; charset=us-ascii", "plain"}};
  // Holds the checks that apply to both messages below and returns the JSON, so that the caller
  // can look for its own values.
  auto readBack = [](const SmtpMessage& message) {
    const std::string json = ReadWithPython(mail::AssembleMime(message));
    EXPECT_NE(json.find("\"defects\": []"), std::string::npos) << json;
    EXPECT_EQ(NumberIn(json, "quoted_words"), 0) << json;
    EXPECT_LE(NumberIn(json, "longest_header_line"), 78) << json;
    EXPECT_LE(NumberIn(json, "longest_word_line"), 76) << json;
    return json;
  };
  const std::string json = readBack(m);
  // Shows that encoded words were found at all; the limit of 76 would also hold for a message
  // without one.
  EXPECT_GT(NumberIn(json, "longest_word_line"), 0) << json;
  // The values are sought unescaped, so the reader must print letters outside ASCII as they are.
  // Bare literals are wrapped in std::string because the braced list needs a single element type.
  for (const std::string& expected : {
           "\"subject\": \"" + m.subject + "\"",
           "\"from\": \"" + m.from.name + " <office@example.org>\"",
           std::string("\"to\": \"Zoë Brandt <zoe@example.org>, \\\"Smith, Anna\\\" <anna@example.org>\""),
           "\"filename\": \"" + longUnicode + "\", \"name\": \"" + longUnicode + "\"",
           "\"filename\": \"" + longAscii + "\", \"name\": \"" + longAscii + "\"",
           std::string("{\"type\": \"text/plain\", \"charset\": \"utf-8\", \"filename\": \"Grüße.txt\""),
           std::string("{\"type\": \"text/csv\", \"charset\": null, \"filename\": \"latin1.csv\""),
           std::string("{\"type\": \"text/plain\", \"charset\": \"us-ascii\", \"filename\": \"ascii.txt\""),
       })
    EXPECT_NE(json.find(expected), std::string::npos) << expected << "\nin " << json;
  // A long ASCII subject is folded at its spaces, which all stay.
  SmtpMessage plain = Basic();
  // At 97 characters this cannot fit on one line of 78. The two spaces after "series" show whether
  // a run of spaces survives.
  plain.subject = "Thank you for your generous support of the spring concert series  and the youth orchestra in 2026";
  plain.text = "x";
  const std::string plainJson = readBack(plain);
  EXPECT_NE(plainJson.find("\"subject\": \"" + plain.subject + "\""), std::string::npos) << plainJson;
}

TEST(Mime, HeadersNameEveryVisibleRecipientButNoBlindCopy) {
  SmtpMessage m = Basic();
  m.to = {{"Smith, Anna", "anna@example.org"}, {"Zoë Brandt", "zoe@example.org"}};
  m.cc = {{"", "board@example.org"}};
  m.bcc = {{"", "archive@example.org"}};
  m.replyTo = Address{"", "replies@example.org"};
  m.text = "x";
  const std::string text = mail::AssembleMime(m);
  const Part top = ReadMime(text);
  // The name with a comma keeps its quotes, or it would read as two addresses; the other name
  // needs none.
  EXPECT_EQ(mail::DecodeHeaderText(top.Header("to")), "\"Smith, Anna\" <anna@example.org>, Zoë Brandt <zoe@example.org>");
  EXPECT_EQ(top.Header("cc"), "board@example.org");
  EXPECT_EQ(top.Header("reply-to"), "replies@example.org");
  // Searches the whole message rather than one header, so the address is found wherever it might
  // have slipped in.
  EXPECT_EQ(text.find("archive@"), std::string::npos);
  // The envelope list is where the blind copy does appear: To, then Cc, then Bcc, as bare
  // addresses.
  EXPECT_EQ(m.Recipients(), (std::vector<std::string>{"anna@example.org", "zoe@example.org", "board@example.org",
                                                      "archive@example.org"}));
}

TEST(Mime, EncodedWordsStayShortAndKeepCharactersWhole) {
  const std::string subject = "Spendenbestätigung für Ihre großzügige Unterstützung 2026 — 感謝 ∑ éèê";
  const std::string encoded = mail::EncodeHeaderText(subject);
  std::size_t from = 0;
  int words = 0;
  while (from < encoded.size()) {
    // Words are parted by CR LF and a space, the three characters skipped at the end of the loop.
    // After the last word from lands past the end, and the loop stops.
    std::size_t end = encoded.find("\r\n ", from);
    if (end == std::string::npos) end = encoded.size();
    const std::string word = encoded.substr(from, end - from);
    EXPECT_LE(word.size(), 75u);
    EXPECT_TRUE(word.starts_with("=?UTF-8?B?") && word.ends_with("?="));
    const std::string alone = mail::DecodeHeaderText(word);
    // UTF-8 continuation bytes have 10 as their top bits. If ä, C3 A4, were cut in two, the next
    // word would begin with A4, and A4 & C0 is 80.
    EXPECT_NE(static_cast<unsigned char>(alone.front()) & 0xC0, 0x80u) << "a character split at " << words;
    ++words;
    from = end + 3;
  }
  // The subject has to be long enough to need a split, or the check for cut characters would prove
  // nothing.
  EXPECT_GT(words, 1);
  EXPECT_EQ(mail::DecodeHeaderText(encoded), subject);
  EXPECT_EQ(mail::EncodeHeaderText("Plain words"), "Plain words");
  // In the Q form an underscore stands for a space and =C3=BC for ü. The space before Bern lies
  // outside the word and is kept.
  EXPECT_EQ(mail::DecodeHeaderText("=?utf-8?q?Gr=C3=BC=C3=9Fe_aus?= Bern"), "Grüße aus Bern");
  // Text that only looks like a word is encoded, so that it reads back as written.
  EXPECT_EQ(mail::DecodeHeaderText(mail::EncodeHeaderText("=?UTF-8?B?eA==?=")), "=?UTF-8?B?eA==?=");
}

TEST(Mime, AddressesAreParsedOrRefused) {
  struct Case {
    const char* text;
    std::vector<Address> expected;  // empty with `refused`
    bool refused = false;
  };
  // Commas and semicolons both part addresses, except inside quotes, and empty entries are
  // skipped. Letters outside ASCII are taken in a display name but not in an address, and a line
  // break is refused even at the very end.
  const Case cases[] = {
      {"anna@example.org", {{"", "anna@example.org"}}},
      {"Anna Smith <anna@example.org>", {{"Anna Smith", "anna@example.org"}}},
      {"\"Smith, Anna\" <anna@example.org>; bob@x.example.org", {{"Smith, Anna", "anna@example.org"}, {"", "bob@x.example.org"}}},
      {" a@b.org ,, c@d.org ", {{"", "a@b.org"}, {"", "c@d.org"}}},
      {"Zoë <zoe@example.org>", {{"Zoë", "zoe@example.org"}}},
      {"", {}},
      {"anna", {}, true},
      {"anna@", {}, true},
      {"@example.org", {}, true},
      {"an na@example.org", {}, true},
      {"anna@exa..mple.org", {}, true},
      {"Anna <anna@example.org", {}, true},
      {"Anna <anna@example.org> x", {}, true},
      {"anna@example.org\r\nBcc: all@example.org", {}, true},
      {"anna@example.org\n", {}, true},
      {"zoë@example.org", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.refused) {
      EXPECT_THROW(mail::ParseAddressList(c.text), mail::MailError);
    } else {
      EXPECT_EQ(mail::ParseAddressList(c.text), c.expected);
    }
  }
}

TEST(Mime, LineBreaksInHeaderValuesAreRefused) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*spoil)(SmtpMessage&);
  };
  const Case cases[] = {
      {"subject", [](SmtpMessage& m) { m.subject = "Hi\r\nBcc: all@example.org"; }},
      {"subject, a lone line feed", [](SmtpMessage& m) { m.subject = "Hi\nthere"; }},
      {"display name", [](SmtpMessage& m) { m.to[0].name = "Anna\rX"; }},
      {"address", [](SmtpMessage& m) { m.to[0].address = "anna@example.org\r\nX: y"; }},
      {"sender", [](SmtpMessage& m) { m.from.address = "office@example.org\n"; }},
      {"attachment name", [](SmtpMessage& m) { m.attachments = {{"a\r\n.pdf", "", "x"}}; }},
      {"attachment type", [](SmtpMessage& m) { m.attachments = {{"a.pdf", "application/pdf\r\nX: y", "x"}}; }},
      {"no sender", [](SmtpMessage& m) { m.from = {}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh message for each case, so that an earlier spoiled field cannot cause the refusal
    // expected of a later one.
    SmtpMessage m = Basic();
    c.spoil(m);
    EXPECT_THROW(mail::AssembleMime(m), mail::MailError);
  }
}

TEST(Mime, DatesAreInTheInternetForm) {
  using namespace std::chrono;
  // One-digit hours and seconds show the zero padding: 4 and 7 become 04 and 07. System time is
  // UTC, hence the +0000.
  const auto when = sys_days{year{2026} / December / 28} + hours{4} + minutes{35} + seconds{7};
  EXPECT_EQ(mail::FormatDate(when), "Mon, 28 Dec 2026 04:35:07 +0000");
}

}  // namespace
