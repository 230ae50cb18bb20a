// MIME assembly (see message.h): headers, the body as one part or text and HTML alternatives,
// attachments in a mixed multipart; boundaries random and checked against 7-bit content.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "com/strings.h"
#include "crypto/base64.h"
#include "mail/message.h"
#include "text.h"

namespace mail {
namespace {

constexpr std::size_t kLine = 78;      // the longest header line, folded
constexpr std::size_t kWordLine = 76;  // the longest line that holds an encoded word
constexpr std::size_t kWordFrame = 12; // "=?UTF-8?B?" and "?="

std::mt19937_64& Random() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

std::string RandomHex(std::size_t digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(digits);
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (i % 16 == 0) bits = Random()();
    out += kHex[bits & 15];
    bits >>= 4;
  }
  return out;
}

bool NeedsEncoding(std::string_view text) {
  return !detail::IsPrintableAscii(text) || text.find("=?") != std::string_view::npos || text.size() > 900;
}

// One header value written piece by piece, folded before a piece that would make the line
// longer than 78 characters (76 with an encoded word). The first piece follows a space.
class HeaderWriter {
 public:
  HeaderWriter(std::string& out, std::size_t column, bool lead) : out_(out), column_(column), lead_(lead) {}

  // A piece that is never broken (a fold goes only before it); an empty one is a space.
  void Piece(std::string_view piece) {
    const std::size_t limit = wordOnLine_ ? kWordLine : kLine;
    if (!piece.empty() && column_ > 1 && column_ + lead_ + piece.size() > limit) Fold();
    Put(piece);
  }

  // A display name outside ASCII: its plain words as they are, the runs of others as encoded
  // words. Readers drop the white space between two encoded words and keep it beside a plain
  // one, so a run is split only when it is longer than a word can carry.
  void Phrase(std::string_view text) {
    auto plain = [](std::string_view word) {
      return !word.empty() && word.find("=?") == std::string_view::npos &&
             std::all_of(word.begin(), word.end(), [](char c) { return detail::IsAtext(c); });
    };
    std::string run;
    bool inRun = false;
    auto flush = [&] {
      if (inRun) Encoded(run);
      run.clear();
      inRun = false;
    };
    for (std::size_t at = 0;;) {
      const std::size_t space = text.find(' ', at);
      const std::string_view word = text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
      if (plain(word)) {
        flush();
        Piece(word);
      } else {
        if (inRun) run += ' ';
        run += word;
        inRun = true;
      }
      if (space == std::string_view::npos) break;
      at = space + 1;
    }
    flush();
  }

  // Unstructured text: as it is, folded at its spaces, when it is printable ASCII; otherwise as
  // encoded words, each as long as its line allows, a character's bytes never split.
  void Text(std::string_view text) {
    if (!NeedsEncoding(text)) {
      for (std::size_t at = 0;;) {
        const std::size_t space = text.find(' ', at);
        Piece(text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at));
        if (space == std::string_view::npos) return;
        at = space + 1;
      }
    }
    Encoded(text);
  }

  // `text` as encoded words, each as long as its line allows, a character's bytes never split.
  void Encoded(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
      std::size_t n = WordBytes();
      const std::size_t first = CharacterBytes(text[at]);
      if (n < first) {
        Fold();
        n = WordBytes();
      }
      n = std::min(n, text.size() - at);
      // Never split a character: back off from a continuation byte.
      while (n > first && at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
      Put("=?UTF-8?B?" + crypto::Base64(text.substr(at, n)) + "?=");
      wordOnLine_ = true;
      at += n;
    }
  }

  // The parameter `key` of a header, in as many pieces as it needs: quoted when printable
  // ASCII, otherwise in RFC 2231's UTF-8 form (never an encoded word, which has no place in a
  // quoted text); a value too long for a line goes in numbered continuations.
  void Parameter(std::string_view key, std::string_view value, bool last) {
    const bool ascii = detail::IsPrintableAscii(value);
    std::vector<std::string> units;  // the value's quoted or percent-encoded characters
    for (std::size_t i = 0; i < value.size();) {
      const std::size_t n = ascii ? 1 : std::min(CharacterBytes(value[i]), value.size() - i);
      std::string unit;
      for (char c : value.substr(i, n)) unit += ascii ? Quoted(c) : Percent(c);
      units.push_back(std::move(unit));
      i += n;
    }
    const std::string end = last ? "" : ";";
    const std::string whole = ascii ? std::string(key) + "=\"" + Join(units, 0, units.size()) + "\"" + end
                                    : std::string(key) + "*=UTF-8''" + Join(units, 0, units.size()) + end;
    if (1 + whole.size() <= kLine) return Piece(whole);
    std::size_t at = 0;
    for (int section = 0; at < units.size(); ++section) {
      std::string head = std::string(key) + "*" + std::to_string(section) + (ascii ? "=\"" : "*=");
      if (!ascii && section == 0) head += "UTF-8''";
      std::size_t size = 1 + head.size() + (ascii ? 1 : 0) + 1;
      std::size_t to = at;
      while (to < units.size() && (to == at || size + units[to].size() <= kLine)) size += units[to++].size();
      Piece(head + Join(units, at, to) + (ascii ? "\"" : "") + (to == units.size() ? end : ";"));
      at = to;
    }
  }

 private:
  void Fold() {
    out_ += "\r\n";
    column_ = 0;
    lead_ = true;
    wordOnLine_ = false;
  }
  void Put(std::string_view piece) {
    if (lead_) out_ += ' ';
    out_ += piece;
    column_ += lead_ + piece.size();
    lead_ = true;
  }
  // The bytes an encoded word can carry on the current line.
  std::size_t WordBytes() const {
    const std::size_t used = column_ + lead_ + kWordFrame;
    return used >= kWordLine ? 0 : (kWordLine - used) / 4 * 3;
  }
  static std::size_t CharacterBytes(char lead) {
    const auto u = static_cast<unsigned char>(lead);
    return u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
  }
  static std::string Quoted(char c) { return c == '"' || c == '\\' ? std::string{'\\', c} : std::string(1, c); }
  static std::string Percent(char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto u = static_cast<unsigned char>(c);
    const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                      std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos;
    return keep ? std::string(1, c) : std::string{'%', kHex[u >> 4], kHex[u & 15]};
  }
  static std::string Join(const std::vector<std::string>& units, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += units[i];
    return out;
  }

  std::string& out_;
  std::size_t column_;
  bool lead_;
  bool wordOnLine_ = false;
};

// Whether `body` can go as 7-bit text: ASCII without NUL, lines of at most 998 bytes.
bool Is7Bit(std::string_view body) {
  std::size_t line = 0;
  for (char c : body) {
    const auto u = static_cast<unsigned char>(c);
    if (u == 0 || u >= 0x80) return false;
    line = (c == '\n' || c == '\r') ? 0 : line + 1;
    if (line > 998) return false;
  }
  return true;
}

// `body` with every line ending (CR LF, lone LF, lone CR) as CR LF.
void AppendCrLf(std::string& out, std::string_view body) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c != '\r' && c != '\n') continue;
    out.append(body.data() + from, i - from);
    out += "\r\n";
    if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
    from = i + 1;
  }
  out.append(body.data() + from, body.size() - from);
}

void AppendBase64Body(std::string& out, std::string_view bytes) {
  crypto::AppendBase64Lines(out, bytes);
  if (out.ends_with("\r\n")) out.resize(out.size() - 2);  // the delimiter's CR LF follows
}

// A text part: headers and content, without the line end that ends it.
void AppendTextPart(std::string& out, std::string_view subtype, std::string_view body) {
  out += "Content-Type: text/";
  out += subtype;
  out += "; charset=utf-8\r\n";
  if (Is7Bit(body)) {
    out += "Content-Transfer-Encoding: 7bit\r\n\r\n";
    AppendCrLf(out, body);
  } else {
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    std::string normalised;
    normalised.reserve(body.size() + body.size() / 32);
    AppendCrLf(normalised, body);
    AppendBase64Body(out, normalised);
  }
}

std::string BaseName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// A header folded as HeaderWriter folds: `write` adds the value's pieces.
template <class Write>
void FoldedHeader(std::string& out, std::string_view name, Write&& write) {
  out += name;
  out += ':';
  HeaderWriter value(out, name.size() + 1, true);
  write(value);
  out += "\r\n";
}

void Header(std::string& out, std::string_view name, std::string_view value) {
  FoldedHeader(out, name, [&](HeaderWriter& w) { w.Piece(value); });
}

// A text type says its character set: UTF-8 unless it names one.
bool NeedsCharset(std::string_view type) {
  std::string lower(type);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower.starts_with("text/") && lower.find("charset=") == std::string::npos;
}

void AppendAttachment(std::string& out, const Attachment& a) {
  const std::string name = BaseName(a.fileName.empty() ? std::string("attachment") : a.fileName);
  const std::string type = a.contentType.empty() ? ContentTypeFor(name) : a.contentType;
  FoldedHeader(out, "Content-Type", [&](HeaderWriter& w) {
    w.Piece(type + ";");
    if (NeedsCharset(type) && com::IsValidUtf8(a.data)) w.Piece("charset=utf-8;");
    w.Parameter("name", name, true);
  });
  FoldedHeader(out, "Content-Disposition", [&](HeaderWriter& w) {
    w.Piece("attachment;");
    w.Parameter("filename", name, true);
  });
  out += "Content-Transfer-Encoding: base64\r\n\r\n";
  AppendBase64Body(out, a.data);
}

// The addresses one to a line: a display name outside ASCII as encoded words.
void AddressHeader(std::string& out, std::string_view name, const std::vector<Address>& list) {
  if (list.empty()) return;
  FoldedHeader(out, name, [&](HeaderWriter& w) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Address& a = list[i];
      const std::string comma = i + 1 < list.size() ? "," : "";
      if (a.name.empty() || detail::IsPrintableAscii(a.name)) {
        w.Piece(FormatAddress(a) + comma);
      } else {
        w.Phrase(a.name);
        w.Piece("<" + a.address + ">" + comma);
      }
    }
  });
}

void CheckAddress(const Address& a) {
  RequireSingleLine(a.name, "A display name");
  // Parsing its own form checks the address and keeps one form of the rules.
  ParseAddress("<" + a.address + ">");
}

// A boundary that no 7-bit text of the message contains.
std::string Boundary(const SmtpMessage& m) {
  for (;;) {
    std::string b = "=_bv_" + RandomHex(24);
    if (m.text.find(b) == std::string::npos && m.html.find(b) == std::string::npos) return b;
  }
}

}  // namespace

std::vector<std::string> SmtpMessage::Recipients() const {
  std::vector<std::string> out;
  for (const auto* list : {&to, &cc, &bcc})
    for (const Address& a : *list) out.push_back(a.address);
  return out;
}

std::string EncodeHeaderText(std::string_view text) {
  if (!NeedsEncoding(text)) return std::string(text);
  // As on a continuation line: each word on a line of its own.
  std::string out;
  HeaderWriter words(out, 1, false);
  words.Text(text);
  return out;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One encoded word at the start of `text`: its decoded bytes and length, or nullopt.
std::optional<std::pair<std::string, std::size_t>> DecodeWord(std::string_view text) {
  if (!text.starts_with("=?")) return std::nullopt;
  const std::size_t q1 = text.find('?', 2);
  if (q1 == std::string_view::npos || q1 + 2 >= text.size() || text[q1 + 2] != '?') return std::nullopt;
  const std::size_t end = text.find("?=", q1 + 3);
  if (end == std::string_view::npos) return std::nullopt;
  std::string charset(text.substr(2, q1 - 2));
  for (char& c : charset) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (charset != "UTF-8" && charset != "US-ASCII") return std::nullopt;
  const char kind = text[q1 + 1];
  const std::string_view payload = text.substr(q1 + 3, end - q1 - 3);
  std::string out;
  if (kind == 'B' || kind == 'b') {
    auto bytes = crypto::FromBase64(payload);
    if (!bytes) return std::nullopt;
    out.assign(bytes->begin(), bytes->end());
  } else if (kind == 'Q' || kind == 'q') {
    for (std::size_t i = 0; i < payload.size(); ++i) {
      if (payload[i] == '_') out += ' ';
      else if (payload[i] == '=' && i + 2 < payload.size() && HexValue(payload[i + 1]) >= 0 && HexValue(payload[i + 2]) >= 0) {
        out += static_cast<char>(HexValue(payload[i + 1]) * 16 + HexValue(payload[i + 2]));
        i += 2;
      } else out += payload[i];
    }
  } else {
    return std::nullopt;
  }
  return std::pair(std::move(out), end + 2);
}

}  // namespace

std::string DecodeHeaderText(std::string_view text) {
  std::string out;
  bool afterWord = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (auto word = DecodeWord(text.substr(i))) {
      out += word->first;
      i += word->second;
      afterWord = true;
      continue;
    }
    if (afterWord && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
      // White space up to the next encoded word is dropped; otherwise it is kept.
      std::size_t j = i;
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) ++j;
      if (DecodeWord(text.substr(j))) { i = j; continue; }
    }
    afterWord = false;
    out += text[i++];
  }
  return out;
}

std::string FormatDate(std::chrono::system_clock::time_point when) {
  static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::string ContentTypeFor(std::string_view fileName) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"pdf", "application/pdf"}, {"txt", "text/plain"}, {"htm", "text/html"}, {"html", "text/html"},
      {"csv", "text/csv"}, {"rtf", "application/rtf"}, {"xml", "application/xml"},
      {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
      {"zip", "application/zip"}, {"doc", "application/msword"}, {"xls", "application/vnd.ms-excel"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"ics", "text/calendar"}};
  const std::size_t dot = fileName.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext(fileName.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (const auto& [key, type] : kTypes)
      if (ext == key) return std::string(type);
  }
  return "application/octet-stream";
}

Attachment AttachmentFromFile(const std::filesystem::path& file, std::string fileName, std::string contentType) {
  std::ifstream in(file, std::ios::binary);
  if (!in || std::filesystem::is_directory(file))
    throw MailError("The file " + file.string() + " cannot be read.");
  Attachment a;
  a.data.assign(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) throw MailError("The file " + file.string() + " cannot be read.");
  a.fileName = fileName.empty() ? file.filename().string() : std::move(fileName);
  a.contentType = std::move(contentType);
  RequireSingleLine(a.fileName, "An attachment's name");
  RequireSingleLine(a.contentType, "An attachment's content type");
  return a;
}

std::string AssembleMime(const SmtpMessage& m, const MimeOptions& options) {
  if (m.from.address.empty()) throw MailError("The message has no sender.");
  CheckAddress(m.from);
  if (m.replyTo) CheckAddress(*m.replyTo);
  for (const auto* list : {&m.to, &m.cc, &m.bcc})
    for (const Address& a : *list) CheckAddress(a);
  RequireSingleLine(m.subject, "The subject");
  for (const Attachment& a : m.attachments) {
    RequireSingleLine(a.fileName, "An attachment's name");
    RequireSingleLine(a.contentType, "An attachment's content type");
  }

  std::size_t size = 2048 + m.text.size() * 14 / 10 + m.html.size() * 14 / 10;
  for (const Attachment& a : m.attachments) size += 512 + a.data.size() * 139 / 100;
  std::string out;
  out.reserve(size);

  Header(out, "Date", FormatDate(options.date.value_or(std::chrono::system_clock::now())));
  AddressHeader(out, "From", {m.from});
  if (m.replyTo) AddressHeader(out, "Reply-To", {*m.replyTo});
  AddressHeader(out, "To", m.to);
  AddressHeader(out, "Cc", m.cc);
  FoldedHeader(out, "Subject", [&](HeaderWriter& w) { w.Text(m.subject); });
  const std::string domain = m.from.address.substr(m.from.address.rfind('@') + 1);
  Header(out, "Message-ID", "<" + (options.messageId.empty() ? RandomHex(32) + "@" + domain : options.messageId) + ">");
  Header(out, "MIME-Version", "1.0");

  const bool mixed = !m.attachments.empty();
  const bool alternative = !m.html.empty() && !m.text.empty();
  const std::string outer = mixed || alternative ? Boundary(m) : std::string();
  const std::string inner = mixed && alternative ? Boundary(m) : outer;

  auto appendBody = [&] {
    if (!alternative) return AppendTextPart(out, m.html.empty() ? "plain" : "html", m.html.empty() ? m.text : m.html);
    out += "Content-Type: multipart/alternative; boundary=\"" + inner + "\"\r\n\r\n--" + inner + "\r\n";
    AppendTextPart(out, "plain", m.text);
    out += "\r\n--" + inner + "\r\n";
    AppendTextPart(out, "html", m.html);
    out += "\r\n--" + inner + "--";
  };

  if (!mixed) {
    appendBody();
    out += "\r\n";
    return out;
  }
  out += "Content-Type: multipart/mixed; boundary=\"" + outer + "\"\r\n\r\n--" + outer + "\r\n";
  appendBody();
  for (const Attachment& a : m.attachments) {
    out += "\r\n--" + outer + "\r\n";
    AppendAttachment(out, a);
  }
  out += "\r\n--" + outer + "--\r\n";
  return out;
}

}  // namespace mail
