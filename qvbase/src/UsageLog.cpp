// The usage log: the run read from the host's history, its text, and the message it leaves in.
#include "qvbase/UsageLog.h"

#include <cmath>

#include "com/convert.h"
#include "com/late.h"

namespace qvbase {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at `at` whose code point XML allows, or 0.
std::size_t AllowedSequence(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(at);
  if (b < 0x80) return (b >= 0x20 || b == '\t' || b == '\n' || b == '\r') ? 1 : 0;
  std::size_t length;
  std::uint32_t cp;
  if (b >= 0xC2 && b <= 0xDF) length = 2, cp = b & 0x1Fu;
  else if (b >= 0xE0 && b <= 0xEF) length = 3, cp = b & 0x0Fu;
  else if (b >= 0xF0 && b <= 0xF4) length = 4, cp = b & 0x07u;
  else return 0;
  if (at + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(at + i) & 0x3Fu);
  }
  const bool shortest = (length == 3 && cp >= 0x800) || (length == 4 && cp >= 0x10000) || length == 2;
  const bool allowed = (cp < 0xD800 || (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF));
  return shortest && allowed ? length : 0;
}

// Writes `value` through `special`, which writes the ASCII characters it cares for and answers
// whether it did; everything XML cannot carry becomes U+FFFD.
template <class Special>
void AppendChecked(std::string& out, std::string_view value, Special special) {
  std::size_t i = 0;
  while (i < value.size()) {
    const std::size_t n = AllowedSequence(value, i);
    if (n == 0) {
      out += kReplacement;
      ++i;
    } else if (n == 1 && special(value, i)) {
      ++i;
    } else {
      out.append(value.data() + i, n);
      i += n;
    }
  }
}

std::string DateText(com::Date d) { return com::FormatDate(d); }

void Line(std::string& out, std::string_view text) {
  out += text;
  out += kLineEnd;
}

void CDataElement(std::string& out, std::string_view name, std::string_view value) {
  out += '<';
  out += name;
  out += '>';
  AppendCData(out, value);
  out += "</";
  out += name;
  out += '>';
  out += kLineEnd;
}

com::Date DateOf(const com::Variant& v) { return v.Deref().ToDate(); }

}  // namespace

void AppendCData(std::string& out, std::string_view value) {
  out += "<![CDATA[";
  AppendChecked(out, value, [&](std::string_view s, std::size_t i) {
    if (s[i] == '\r') {  // parsers fold a bare CR inside a section into LF
      out += "]]>&#13;<![CDATA[";
      return true;
    }
    if (s[i] == '>' && i >= 2 && s[i - 1] == ']' && s[i - 2] == ']') {  // "]]>" ends a section
      out += "]]><![CDATA[>";
      return true;
    }
    return false;
  });
  out += "]]>";
}

void AppendAttribute(std::string& out, std::string_view value) {
  AppendChecked(out, value, [&](std::string_view s, std::size_t i) {
    switch (s[i]) {
      case '&': out += "&amp;"; return true;
      case '<': out += "&lt;"; return true;
      case '>': out += "&gt;"; return true;
      case '"': out += "&quot;"; return true;
      // Attribute values have their white space folded unless written as references.
      case '\t': out += "&#9;"; return true;
      case '\n': out += "&#10;"; return true;
      case '\r': out += "&#13;"; return true;
      default: return false;
    }
  });
}

std::string_view TaskTypeName(std::int32_t type) {
  switch (type) {
    case 0: return "general";
    case 1: return "help";
    default: return "none";
  }
}

std::int64_t RunMinutes(com::Date start, com::Date end) {
  // Whole seconds first, so that 10:01:00 stored a hair below the minute still counts it.
  const auto minuteOf = [](com::Date d) {
    const auto seconds = static_cast<std::int64_t>(std::llround(d.days * 86400.0));
    return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
  };
  return minuteOf(end) - minuteOf(start);
}

std::string BuildUsageLog(const UsageRun& run) {
  std::string out;
  out.reserve(256 + run.tasks.size() * 160);
  Line(out, "<usage version=\"2\">");
  out += "<session start=\"";
  AppendAttribute(out, DateText(run.start));
  out += "\" end=\"";
  AppendAttribute(out, DateText(run.end));
  Line(out, "\">");
  out += "<identity id=\"";
  AppendAttribute(out, run.identity);
  Line(out, "\" />");
  Line(out, "</session>");
  Line(out, "<tasks>");
  std::int32_t sequence = 0;
  for (const UsageTask& task : run.tasks) {
    ++sequence;
    out += "<task type=\"";
    out += TaskTypeName(task.type);
    out += "\" sequence=\"";
    out += std::to_string(sequence);
    out += "\" start=\"";
    AppendAttribute(out, DateText(task.timestamp));
    Line(out, "\">");
    CDataElement(out, "url", task.url);
    if (!task.actions.empty()) {
      Line(out, "<actions>");
      for (const UsageAction& action : task.actions) {
        Line(out, "<action>");
        CDataElement(out, "data", action.data);
        CDataElement(out, "description", action.description);
        Line(out, "</action>");
      }
      Line(out, "</actions>");
    }
    Line(out, "</task>");
  }
  out += "</tasks></usage>";
  return out;
}

std::string UsageSubject(std::int64_t tasks, com::Date start, com::Date end) {
  return std::to_string(tasks) + " task(s) in " + std::to_string(RunMinutes(start, end)) + " minute(s)";
}

std::string UsageSubject(const UsageRun& run) {
  return UsageSubject(static_cast<std::int64_t>(run.tasks.size()), run.start, run.end);
}

const com::DispatchTable& UsageServices::Table() const {
  static const auto table = com::DispatchTable::Build<UsageServices>("UsageServices")
      .Method("OnInitialize", &UsageServices::OnInitialize)
      .Done();
  return table;
}

UsageRun UsageServices::ReadRun() const {
  UsageRun run;
  const com::Variant history = com::Get(com::Get(app_, "Shell"), "History");
  run.start = DateOf(com::Get(history, "StartTime"));
  run.end = com::Date{com::Now()};
  // A host without a current identity fails here, as any host call can: nothing is queued.
  run.identity =
      com::Get(com::Get(com::Get(com::Get(app_, "Preferences"), "Identities"), "Current"), "Id").ToDisplayString();
  const com::Variant usage = com::Get(history, "Usage");
  const std::int32_t count = com::Get(usage, "Count").ToInt32();
  run.tasks.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (std::int32_t i = 1; i <= count; ++i) {
    const com::Variant task = com::Get(usage, "Item", i);
    UsageTask& t = run.tasks.emplace_back();
    t.type = com::Get(task, "Type").ToInt32();
    t.timestamp = DateOf(com::Get(task, "Timestamp"));
    t.url = com::Get(task, "Url").ToDisplayString();
    const com::Variant actions = com::Get(task, "Actions");
    const std::int32_t n = com::Get(actions, "Count").ToInt32();
    for (std::int32_t a = 1; a <= n; ++a) {
      const com::Variant action = com::Get(actions, "Item", a);
      t.actions.push_back({com::Get(action, "Data").ToDisplayString(), com::Get(action, "Description").ToDisplayString()});
    }
  }
  return run;
}

void UsageServices::WriteUsageLog() {
  if (BuildMode()) return;
  const UsageRun run = ReadRun();
  const std::string body = BuildUsageLog(run);
  const com::Variant messages = com::Get(app_, "Messages");
  const com::Variant message = com::Call(messages, "NewMessage");
  com::Put(message, "Body", body);
  com::Put(message, "Category", "Usage");
  // The subject is the history's as it stands once the message is made, ending now.
  const com::Variant history = com::Get(com::Get(app_, "Shell"), "History");
  const std::int32_t tasks = com::Get(com::Get(history, "Usage"), "Count").ToInt32();
  com::Put(message, "Subject", UsageSubject(tasks, DateOf(com::Get(history, "StartTime")), com::Date{com::Now()}));
  com::Call(com::Get(messages, "OutBound"), "Add", message);
  // The host sends only when it is connected; otherwise the message waits for a later exchange.
  com::Call(messages, "SendReceive");
}

}  // namespace qvbase
