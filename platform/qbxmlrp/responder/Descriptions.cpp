// The element-description check.
#include "Descriptions.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "xml/node.h"
#include "xml/node_view.h"

namespace qbxmlrp {
namespace {

// Tests the half-open range [from, to). An empty range fails, and so does one running past the end
// of the text, so callers can pass computed bounds without checking the length first.
bool AllDigits(const std::string& s, std::size_t from, std::size_t to) {
  if (from >= to || to > s.size()) return false;
  for (std::size_t i = from; i < to; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// Checks the shape and not the calendar: four, two and two digits with hyphens between, whatever
// month or day they spell.
bool IsDate(const std::string& s) {
  return s.size() == 10 && AllDigits(s, 0, 4) && s[4] == '-' && AllDigits(s, 5, 7) && s[7] == '-' && AllDigits(s, 8, 10);
}

// A signed decimal of `whole` digits at most and, after a point, `fraction` at most (exactly
// `fraction` when `exact`; the point may be left out when `pointOptional`). The empty text
// is the package's "no value" and fits every number form.
bool IsDecimal(const std::string& s, std::size_t whole, std::size_t fraction, bool exact, bool pointOptional) {
  if (s.empty()) return true;
  const std::size_t from = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  const std::size_t dot = s.find('.');
  const std::size_t end = dot == std::string::npos ? s.size() : dot;
  // At least one digit must stand before the point: "-12.50" gives from 1, end 3 and two whole
  // digits, while ".50" fails on its empty range.
  if (!AllDigits(s, from, end) || end - from > whole) return false;
  if (dot == std::string::npos) return pointOptional;
  const std::size_t digits = s.size() - dot - 1;
  // A point needs a digit after it: "5." hands AllDigits an empty range and fails, even where the
  // point itself is optional.
  return AllDigits(s, dot + 1, s.size()) && (exact ? digits == fraction : digits <= fraction);
}

// The package's number forms, which widened at 7.0: an amount has two decimals (which may be
// left out from then on), a price, quantity or percentage up to five.
bool IsAmount(const std::string& s, double version) {
  // Below 7.0 "125" is refused and "125.00" taken; from 7.0 on both fit. "125.5" fits neither
  // version, since the two decimals are exact in both.
  return version < 7.0 ? IsDecimal(s, 8, 2, true, false) : IsDecimal(s, 13, 2, true, true);
}
bool IsPrice(const std::string& s, double version) {
  if (version >= 7.0) return IsDecimal(s, 10, 5, false, true);
  // Two shapes share the older limit: 1234567.12345 fits only the first and 12345678.25 only the
  // second, while 12345678.125 fits neither.
  return IsDecimal(s, 7, 5, false, true) || IsDecimal(s, 8, 2, false, true);
}
bool IsQuantity(const std::string& s, double version) {
  return version < 7.0 ? IsDecimal(s, 7, 5, false, true) : IsDecimal(s, 10, 5, false, true);
}

// Characters, not bytes: the package counts a name's length in characters.
std::size_t Characters(const std::string& s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx; leaving them out counts one per character, so
  // a two-byte letter adds one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

bool Descriptions::Applies(const Rule& r, double version) {
  // The span includes `since` and excludes `until`: with @2.0^7.0 an element is taken at 2.0 and
  // 6.0 but not at 7.0. The 1e-9 keeps rounding in parsed versions from moving either edge.
  return r.since <= version + 1e-9 && (r.until <= 0 || version < r.until - 1e-9);
}

double VersionNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
  // "CA3.0" skips two letters and gives 3.0; a text with no number after its letters gives 0.
  return std::atof(text.c_str() + i);
}

// Specialisations are applied while the rules are built, so a Specialise call affects only
// aggregates defined after it. Defining an aggregate again replaces its earlier description whole.
// Tokens are split at white space, so enum values in a line cannot contain blanks.
void Descriptions::Define(const std::string& aggregate, const std::string& line) {
  std::vector<Place> places;
  std::istringstream in(line);
  std::string token;
  while (in >> token) {
    Place place;
    std::size_t start = 0;
    for (;;) {
      std::size_t bar = token.find('|', start);
      std::string t = token.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      Rule r;
      // Suffixes come off from the right, each cut shortening the text for the next search, so
      // they must be written in the order form, @, ^, #. "Memo:text(40)@2.0^7.0#US" loses US, 7.0,
      // 2.0 and text(40) in turn and leaves Memo. With ^ written ahead of @, the cut at ^ would
      // take the @ part away unread.
      if (auto hash = t.find('#'); hash != std::string::npos) {
        r.edition = t.substr(hash + 1);
        t.resize(hash);
      }
      if (auto caret = t.find('^'); caret != std::string::npos) {
        r.until = std::atof(t.c_str() + caret + 1);
        t.resize(caret);
      }
      if (auto at = t.find('@'); at != std::string::npos) {
        r.since = std::atof(t.c_str() + at + 1);
        t.resize(at);
      }
      if (auto colon = t.find(':'); colon != std::string::npos) {
        r.form = t.substr(colon + 1);
        t.resize(colon);
      }
      while (!t.empty() && (t.back() == '!' || t.back() == '*')) {
        (t.back() == '!' ? r.required : r.repeat) = true;
        t.pop_back();
      }
      r.name = t;
      // Done before the form is taken apart, so a form substituted by name may itself be text(N)
      // or an enum list and is parsed like one written in the line.
      if (auto special = specialised_.find(r.form); special != specialised_.end())
        if (auto named = special->second.find(r.name); named != special->second.end()) r.form = named->second;
      if (r.form.rfind("text(", 0) == 0) {
        r.maxLength = std::strtoul(r.form.c_str() + 5, nullptr, 10);
        r.form = "text";
      } else if (r.form.rfind("enum(", 0) == 0) {
        // Drops the five characters of "enum(" and the closing parenthesis: "enum(A,B)" has nine
        // characters and yields the three of "A,B".
        std::string list = r.form.substr(5, r.form.size() - 6);
        std::istringstream vs(list);
        for (std::string v; std::getline(vs, v, ',');) r.values.push_back(v);
        r.form = "enum";
      }
      // The value forms are told from aggregate names once, not at every element checked.
      for (const char* f : {"text", "bool", "int", "amount", "price", "quantity", "percent", "date", "datetime", "id", "guid", "enum"})
        r.valueForm = r.valueForm || r.form == f;
      // By now text(40) is also reduced to "text"; its nonzero maxLength is what keeps its values
      // from skipping the check.
      r.anyText = r.form == "text" && r.maxLength == 0;
      r.anyContent = r.form == "any";
      place.push_back(std::move(r));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    places.push_back(std::move(place));
  }
  rules_[aggregate] = std::move(places);
}

// Returns "" for a fit. Empty values are judged by form: amounts, prices, quantities and
// percentages take them, while int, date, datetime, id and guid refuse them.
std::string Descriptions::CheckValue(const Rule& r, const std::string& v, double version) const {
  if (r.maxLength && Characters(v) > r.maxLength)
    return "the value of " + r.name + " is longer than " + std::to_string(r.maxLength) + " characters";
  bool ok = true;
  if (r.form == "bool") ok = v == "true" || v == "false" || v == "1" || v == "0";
  else if (r.form == "int") ok = AllDigits(v, (!v.empty() && v[0] == '-') ? 1 : 0, v.size());
  else if (r.form == "amount") ok = IsAmount(v, version);
  else if (r.form == "price") ok = IsPrice(v, version);
  else if (r.form == "quantity" || r.form == "percent") ok = IsQuantity(v, version);
  else if (r.form == "date") ok = IsDate(v);
  else if (r.form == "datetime") ok = IsDate(v.substr(0, 10)) && (v.size() == 10 || (v.size() >= 19 && v[10] == 'T'));
  else if (r.form == "id") ok = !v.empty() && v.size() <= 36;
  else if (r.form == "guid") ok = v == "0" || (v.size() == 38 && v.front() == '{' && v.back() == '}');
  else if (r.form == "enum") {
    ok = false;
    for (auto& e : r.values) ok = ok || e == v;
  }
  return ok ? std::string() : "the value \"" + v + "\" of " + r.name + " is not of the form " + r.form;
}

std::string Descriptions::Check(const xml::Node& element, const std::string& aggregate, double version,
                                const std::string& country) const {
  // An aggregate without a description is a misfit, not a pass, so it must be defined before an
  // element is checked against it.
  auto it = rules_.find(aggregate);
  if (it == rules_.end()) return "no description of " + aggregate;
  return CheckView(xml::NodeView(element), aggregate, it->second, version, country);
}

std::string Descriptions::Check(FlatMessage::View element, const std::string& aggregate, double version,
                                const std::string& country) const {
  auto it = rules_.find(aggregate);
  if (it == rules_.end()) return "no description of " + aggregate;
  return CheckView(element, aggregate, it->second, version, country);
}

template <class View>
std::string Descriptions::CheckView(View element, const std::string& aggregate, const std::vector<Place>& places,
                                    double version, const std::string& country) const {
  // How often each place was used; on the stack for the usual aggregate.
  int onStack[64] = {};
  std::vector<int> onHeap(places.size() > 64 ? places.size() : 0, 0);
  int* counts = places.size() > 64 ? onHeap.data() : onStack;
  // The place of the last accepted child. The search for the next one starts here and never goes
  // back, which enforces the order yet lets the same place match again for repeats and mixed
  // groups.
  std::size_t at = 0;
  for (auto child = element.FirstChild(); child; child = child.Next()) {
    if (child.Type() == xml::NodeType::Text && child.TextIsBlank()) continue;
    if (child.Type() == xml::NodeType::Comment) continue;
    if (child.Type() != xml::NodeType::Element) return aggregate + " holds text where elements belong";
    // An element described more than once (a form or a place that changed with a version) is
    // the first description of this version, else the first one (whose version refuses it).
    const Rule* rule = nullptr;
    const Rule* other = nullptr;
    std::size_t p = at, otherPlace = 0;
    // After a match p still advances once before the condition ends the loop, so it is left one
    // past the matching place. The fallback below sets otherPlace + 1 to agree, and the single
    // decrement then corrects both.
    for (; p < places.size() && !rule; ++p)
      for (const auto& r : places[p])
        if (child.NameIs(r.name)) {
          if (Applies(r, version)) {
            rule = &r;
            break;
          }
          if (!other) {
            other = &r;
            otherPlace = p;
          }
        }
    if (!rule && other) {
      rule = other;
      p = otherPlace + 1;
    }
    if (!rule) return child.Name() + " is not expected here in " + aggregate + " (unknown or out of order)";
    --p;
    // Jumping ahead closes the places in between. With places A!, B!, C and the children A, C, the
    // child C moves p from 0 to 2 and B is reported missing. Places shared by several tokens are
    // passed over here.
    for (std::size_t skipped = at; skipped < p; ++skipped)
      if (counts[skipped] == 0 && places[skipped].size() == 1 && places[skipped][0].required)
        return places[skipped][0].name + " is missing in " + aggregate;
    if (counts[p] > 0 && !rule->repeat) {
      // A place shared by several tokens takes its elements in any number, even those without the
      // repeat mark.
      bool groupRepeats = places[p].size() > 1;
      if (!groupRepeats) return rule->name + " is repeated in " + aggregate;
    }
    // Only the fallback rule can fail these two version tests, as a rule chosen through Applies
    // passes both. Four characters of the printed number are kept, so 13.000000 reads 13.0.
    if (rule->since > version + 1e-9) return rule->name + " needs version " + std::to_string(rule->since).substr(0, 4);
    if (rule->until > 0 && version >= rule->until - 1e-9)
      return rule->name + " is not taken from version " + std::to_string(rule->until).substr(0, 4) + " on";
    if (!rule->edition.empty() && rule->edition != country) return rule->name + " belongs to the " + rule->edition + " edition";
    ++counts[p];
    at = p;
    // The use was counted before this skip, so an element with unchecked content still satisfies a
    // required place.
    if (rule->anyContent) continue;
    if (auto inner = rule->valueForm ? rules_.end() : rules_.find(rule->form); inner != rules_.end()) {
      // The nested aggregate is checked at the same version and edition, and its first misfit ends
      // the whole check.
      if (auto why = CheckView(child, rule->form, inner->second, version, country); !why.empty()) return why;
    } else {
      if (child.HasElementChildren()) return rule->name + " holds elements where a value belongs";
      if (rule->anyText) continue;
      if (auto why = CheckValue(*rule, child.Text(), version); !why.empty()) return why;
    }
  }
  // Catches required elements that belong after the last child, which no later child exposed. For
  // an element without children this is the only test of what is required.
  for (std::size_t p = 0; p < places.size(); ++p)
    if (counts[p] == 0 && places[p].size() == 1 && places[p][0].required)
      return places[p][0].name + " is missing in " + aggregate;
  return {};
}

}  // namespace qbxmlrp
