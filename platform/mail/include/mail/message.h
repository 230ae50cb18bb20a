// An e-mail message and its MIME text: addresses with display names, a plain-text and/or HTML
// body, attachments. The text is UTF-8 throughout; headers outside ASCII go out as RFC 2047
// encoded words, bodies outside 7-bit text and attachments in base64. A line break inside an
// address or a header value is refused, never passed on: it would start a header of its own.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// A message or its sending refused, with a text for the user.
class MailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Address {
  std::string name;     // display name, may be empty; any UTF-8
  std::string address;  // local@domain, ASCII
  bool operator==(const Address&) const = default;
};

// "a@x.org", "Anna Smith <a@x.org>", "\"Smith, Anna\" <a@x.org>"; a list is separated by
// commas or semicolons (outside quotes). Raises MailError for a line break, an empty entry
// between separators is skipped, anything that is not an address is refused naming it.
Address ParseAddress(std::string_view text);
std::vector<Address> ParseAddressList(std::string_view text);
// Raises MailError naming `what` ("The subject") when `value` holds CR or LF.
void RequireSingleLine(std::string_view value, std::string_view what);

struct Attachment {
  std::string fileName;     // the name the recipient sees (no folders)
  std::string contentType;  // empty: from the file name's extension
  std::string data;         // the bytes
};
// The attachment of a file on disk; raises MailError when it cannot be read.
Attachment AttachmentFromFile(const std::filesystem::path& file, std::string fileName = {},
                              std::string contentType = {});
// The content type for a file name's extension; "application/octet-stream" when unknown.
std::string ContentTypeFor(std::string_view fileName);

struct SmtpMessage {
  Address from;
  std::optional<Address> replyTo;
  std::vector<Address> to, cc, bcc;  // bcc: envelope only, never a header
  std::string subject;
  std::string text;  // the plain-text body (or the alternative of an HTML body)
  std::string html;  // the HTML body; empty for a plain-text message
  std::vector<Attachment> attachments;

  // Every recipient's address, To then Cc then Bcc, for the envelope.
  std::vector<std::string> Recipients() const;
};

// Fixed values for reproducible text (tests); empty fields are made up at assembly.
struct MimeOptions {
  std::optional<std::chrono::system_clock::time_point> date;
  std::string messageId;  // without the angle brackets
};

// The message's whole MIME text with CR LF line ends. Raises MailError for a message without
// a sender, with a line break in a header value, or with a bad address.
std::string AssembleMime(const SmtpMessage& message, const MimeOptions& options = {});

// ---- the pieces, also used to read headers back ----

// `text` as one header value: unchanged when it is printable ASCII, otherwise as encoded
// words ("=?UTF-8?B?…?=", at most 75 characters each, folded onto continuation lines, a
// character's bytes never split).
std::string EncodeHeaderText(std::string_view text);
// The inverse for B and Q encoded words in UTF-8 or US-ASCII (the white space between two
// adjacent words dropped); other text unchanged.
std::string DecodeHeaderText(std::string_view text);
// "Name <a@x.org>", the name quoted or encoded as it needs.
std::string FormatAddress(const Address& address);
// RFC 5322 date-time in UTC: "Mon, 28 Dec 2026 04:35:00 +0000".
std::string FormatDate(std::chrono::system_clock::time_point when);

}  // namespace mail
