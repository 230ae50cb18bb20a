// The vCard reader (see vcard.h).
#include "contacts/vcard.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "com/strings.h"

namespace contacts {

namespace {

struct Line {
  std::string name;                 // upper case, group removed
  std::vector<std::string> types;   // TYPE values, upper case (2.1's bare parameters too)
  bool quotedPrintable = false;
  std::string value;
};

// Physical lines joined: a line starting with a blank or tab continues the one before; a 2.1
// quoted-printable line ending in "=" continues on the next.
std::vector<std::string> Unfold(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) lines.back() += line.substr(1);
    else if (!lines.empty() && lines.back().size() > 0 && lines.back().back() == '=' &&
             com::ToUpper(lines.back()).find("QUOTED-PRINTABLE") != std::string::npos)
      lines.back() = lines.back().substr(0, lines.back().size() - 1) + line;
    else lines.push_back(line);
  }
  return lines;
}

std::string DecodeQuotedPrintable(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '=' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

Line Parse(const std::string& raw) {
  Line line;
  // The name and parameters end at the first ":" outside quotes.
  std::size_t colon = std::string::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '"') quoted = !quoted;
    if (raw[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string::npos) return line;
  std::vector<std::string> head;
  std::stringstream ss(raw.substr(0, colon));
  for (std::string part; std::getline(ss, part, ';');) head.push_back(part);
  if (head.empty()) return line;
  line.name = com::ToUpper(head[0].substr(head[0].find('.') == std::string::npos ? 0 : head[0].find('.') + 1));
  for (std::size_t i = 1; i < head.size(); ++i) {
    std::string p = com::ToUpper(head[i]);
    auto eq = p.find('=');
    std::string key = eq == std::string::npos ? "TYPE" : p.substr(0, eq);
    std::string values = eq == std::string::npos ? p : p.substr(eq + 1);
    values.erase(std::remove(values.begin(), values.end(), '"'), values.end());
    if (key == "ENCODING" && values == "QUOTED-PRINTABLE") line.quotedPrintable = true;
    if (key == "QUOTED-PRINTABLE" || values == "QUOTED-PRINTABLE") line.quotedPrintable = true;
    if (key == "TYPE") {
      std::stringstream vs(values);
      for (std::string v; std::getline(vs, v, ',');) line.types.push_back(v);
    }
    if (key == "PREF") line.types.push_back("PREF");
  }
  line.value = raw.substr(colon + 1);
  if (line.quotedPrintable) line.value = DecodeQuotedPrintable(line.value);
  return line;
}

// The components of a structured value split at unescaped ";", each unescaped.
std::vector<std::string> Components(const std::string& value) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      char n = value[++i];
      parts.back() += (n == 'n' || n == 'N') ? '\n' : n;
    } else if (c == ';') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::string Text(const std::string& value) {
  auto parts = Components(value);
  std::string out = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) out += ";" + parts[i];
  // Line breaks inside a value read as the mail client keeps them.
  std::string crlf;
  for (char c : out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

bool Has(const Line& l, const char* type) { return std::find(l.types.begin(), l.types.end(), type) != l.types.end(); }

std::string Part(const std::vector<std::string>& p, std::size_t i) { return i < p.size() ? p[i] : std::string(); }

void SetAddress(Contact& c, const std::string& kind, const std::vector<std::string>& adr) {
  std::string street = Part(adr, 2);
  if (!Part(adr, 1).empty()) street += (street.empty() ? "" : "\n") + Part(adr, 1);
  auto lines = [](const std::string& s) {
    std::string out;
    for (char ch : s) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return out;
  };
  c.properties[kind + "ADDRESSSTREET"] = lines(street);
  c.properties[kind + "ADDRESSPOSTOFFICEBOX"] = Part(adr, 0);
  c.properties[kind + "ADDRESSCITY"] = Part(adr, 3);
  c.properties[kind + "ADDRESSSTATE"] = Part(adr, 4);
  c.properties[kind + "ADDRESSPOSTALCODE"] = Part(adr, 5);
  c.properties[kind + "ADDRESSCOUNTRY"] = Part(adr, 6);
  // The whole address as the mail client composes it: street, "City, ST ZIP", country.
  std::string place = Part(adr, 3);
  if (!Part(adr, 4).empty()) place += (place.empty() ? "" : ", ") + Part(adr, 4);
  if (!Part(adr, 5).empty()) place += (place.empty() ? "" : " ") + Part(adr, 5);
  std::string whole;
  for (const auto& piece : {lines(street), place, Part(adr, 6)})
    if (!piece.empty()) whole += (whole.empty() ? "" : "\r\n") + piece;
  c.properties[kind + "ADDRESS"] = whole;
}

Contact FromLines(const std::vector<Line>& lines) {
  Contact c;
  int emails = 0;
  bool mailingSet = false, mailingPreferred = false;
  std::map<std::string, int> phoneCount;
  for (const auto& l : lines) {
    const auto parts = Components(l.value);
    if (l.name == "N") {
      c.properties["LASTNAME"] = Part(parts, 0);
      c.properties["FIRSTNAME"] = Part(parts, 1);
      c.properties["MIDDLENAME"] = Part(parts, 2);
      c.properties["TITLE"] = Part(parts, 3);
      c.properties["SUFFIX"] = Part(parts, 4);
    } else if (l.name == "FN") {
      c.properties["FULLNAME"] = Text(l.value);
    } else if (l.name == "ORG") {
      c.properties["COMPANYNAME"] = Part(parts, 0);
      c.properties["DEPARTMENT"] = Part(parts, 1);
    } else if (l.name == "TITLE") {
      c.properties["JOBTITLE"] = Text(l.value);
    } else if (l.name == "ROLE") {
      c.properties["PROFESSION"] = Text(l.value);
    } else if (l.name == "EMAIL" && emails < 3) {
      const std::string n = std::to_string(++emails);
      c.properties["EMAIL" + n + "ADDRESS"] = Text(l.value);
      c.properties["EMAIL" + n + "ADDRESSTYPE"] = "SMTP";
    } else if (l.name == "TEL") {
      std::string name = "OTHERTELEPHONENUMBER";
      const bool work = Has(l, "WORK"), home = Has(l, "HOME");
      if (Has(l, "FAX")) name = work ? "BUSINESSFAXNUMBER" : home ? "HOMEFAXNUMBER" : "OTHERFAXNUMBER";
      else if (Has(l, "CELL")) name = "MOBILETELEPHONENUMBER";
      else if (Has(l, "PAGER")) name = "PAGERNUMBER";
      else if (Has(l, "CAR")) name = "CARTELEPHONENUMBER";
      else if (Has(l, "ISDN")) name = "ISDNNUMBER";
      else if (work) name = phoneCount["WORK"]++ ? "BUSINESS2TELEPHONENUMBER" : "BUSINESSTELEPHONENUMBER";
      else if (home) name = phoneCount["HOME"]++ ? "HOME2TELEPHONENUMBER" : "HOMETELEPHONENUMBER";
      if (!c.properties.count(name)) c.properties[name] = Text(l.value);
      if (Has(l, "PREF") && !c.properties.count("PRIMARYTELEPHONENUMBER")) c.properties["PRIMARYTELEPHONENUMBER"] = Text(l.value);
    } else if (l.name == "ADR") {
      const std::string kind = Has(l, "HOME") ? "HOME" : Has(l, "WORK") ? "BUSINESS" : "OTHER";
      SetAddress(c, kind, parts);
      // The preferred address is the mailing address, else the first one.
      if (!mailingSet || (Has(l, "PREF") && !mailingPreferred)) {
        SetAddress(c, "MAILING", parts);
        c.properties["SELECTEDMAILINGADDRESS"] = kind == "HOME" ? "1" : kind == "BUSINESS" ? "2" : "3";
        mailingSet = true;
        mailingPreferred = Has(l, "PREF");
      }
    } else if (l.name == "BDAY") {
      std::string v = l.value;  // 19800102 or 1980-01-02 → 1/2/1980
      v.erase(std::remove(v.begin(), v.end(), '-'), v.end());
      if (v.size() >= 8 && std::all_of(v.begin(), v.begin() + 8, ::isdigit))
        c.properties["BIRTHDAY"] = std::to_string(std::stoi(v.substr(4, 2))) + "/" + std::to_string(std::stoi(v.substr(6, 2))) +
                                   "/" + v.substr(0, 4);
    } else if (l.name == "NOTE") {
      c.properties["BODY"] = Text(l.value);
    } else if (l.name == "CATEGORIES") {
      c.properties["CATEGORIES"] = Text(l.value);
    } else if (l.name == "NICKNAME") {
      c.properties["NICKNAME"] = Text(l.value);
    } else if (l.name == "URL") {
      c.properties[Has(l, "HOME") ? "PERSONALHOMEPAGE" : Has(l, "WORK") ? "BUSINESSHOMEPAGE" : "WEBPAGE"] = Text(l.value);
    } else if (l.name == "CLASS") {
      const std::string v = com::ToUpper(l.value);
      c.properties["SENSITIVITY"] = v == "PRIVATE" ? "2" : v == "CONFIDENTIAL" ? "3" : "0";
    } else if (l.name == "UID") {
      c.properties["ENTRYID"] = Text(l.value);
    } else if (l.name == "X-FILEAS" || l.name == "X-EVOLUTION-FILE-AS") {
      c.properties["FILEAS"] = Text(l.value);
    } else if (l.name == "X-SPOUSE" || l.name == "X-MS-SPOUSE") {
      c.properties["SPOUSE"] = Text(l.value);
    }
  }
  auto& p = c.properties;
  if (!p.count("SENSITIVITY")) p["SENSITIVITY"] = "0";
  if (!p.count("FULLNAME")) {
    std::string full;
    for (const char* k : {"FIRSTNAME", "MIDDLENAME", "LASTNAME"})
      if (!c.Get(k).empty()) full += (full.empty() ? "" : " ") + c.Get(k);
    p["FULLNAME"] = full;
  }
  // Filed as "Last, First" (the mail client's default), else the company or the full name.
  if (!p.count("FILEAS")) {
    const std::string last = c.Get("LASTNAME"), first = c.Get("FIRSTNAME");
    p["FILEAS"] = !last.empty() ? last + (first.empty() ? "" : ", " + first)
                  : !c.Get("COMPANYNAME").empty() ? c.Get("COMPANYNAME") : c.Get("FULLNAME");
  }
  p["MESSAGECLASS"] = c.messageClass;
  return c;
}

void LoadFolder(Folder& folder, const std::filesystem::path& dir) {
  std::error_code ec;
  std::vector<std::filesystem::directory_entry> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) entries.push_back(e);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
  for (const auto& e : entries) {
    if (e.is_directory(ec)) {
      LoadFolder(*folder.Add(e.path().filename().string()), e.path());
    } else if (com::AsciiLower(e.path().extension().string()) == ".vcf") {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      for (auto& card : ReadVCards(text.str())) folder.contacts.push_back(std::make_shared<Contact>(std::move(card)));
    }
  }
}

}  // namespace

std::vector<Contact> ReadVCards(std::string_view text) {
  std::vector<Contact> cards;
  std::vector<Line> lines;
  bool inCard = false;
  for (const auto& raw : Unfold(text)) {
    Line l = Parse(raw);
    if (l.name == "BEGIN" && com::ToUpper(l.value) == "VCARD") {
      inCard = true;
      lines.clear();
    } else if (l.name == "END" && com::ToUpper(l.value) == "VCARD" && inCard) {
      cards.push_back(FromLines(lines));
      inCard = false;
    } else if (inCard && !l.name.empty()) {
      lines.push_back(std::move(l));
    }
  }
  return cards;
}

std::shared_ptr<Store> LoadVCardTree(const std::string& folder) {
  auto store = std::make_shared<Store>();
  LoadFolder(store->root, folder);
  return store;
}

}  // namespace contacts
