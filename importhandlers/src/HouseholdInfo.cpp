#include "importhandlers/HouseholdInfo.h"

#include <initializer_list>

#include "com/strings.h"

namespace bvhandler {

namespace {

bool Has(const std::string& s) { return !s.empty(); }

// The present parts, one blank between.
std::string BlankJoin(std::initializer_list<const std::string*> parts) {
  std::string out;
  for (const std::string* p : parts) {
    if (p->empty()) continue;
    if (!out.empty()) out += ' ';
    out += *p;
  }
  return out;
}

std::string PairJoin(const std::string& a, const std::string& b) {
  if (!a.empty() && !b.empty()) return a + " and " + b;
  return a.empty() ? b : a;
}

std::string MiddleInsert(const std::string& middle) { return middle.empty() ? std::string() : " " + middle; }

struct Household {
  const cParseName& n;
  bool sameLast() const { return com::ToLower(n.Last) == com::ToLower(n.Last2); }
  bool titlePair() const {
    const std::string a = com::ToLower(n.Prefix), b = com::ToLower(n.Prefix2);
    return (a == "mr" || a == "mr." || a == "dr" || a == "dr.") && (b == "mrs" || b == "mrs.");
  }
  std::string couple() const {
    return sameLast() ? n.Prefix + " and " + n.Prefix2 + " " + n.Last2
                      : n.Prefix + " " + n.Last + " and " + n.Prefix2 + " " + n.Last2;
  }
  bool allTitlesAndLasts() const { return Has(n.Prefix) && Has(n.Prefix2) && Has(n.Last) && Has(n.Last2); }
  std::string sharedNameJoin() const {
    static const std::string none;
    const bool merge = Has(n.Last) && Has(n.Last2) && sameLast();
    return PairJoin(BlankJoin({&n.Prefix, &n.First, merge ? &none : &n.Last}), BlankJoin({&n.Prefix2, &n.First2, &n.Last2}));
  }

  std::string FormalSalutation() const {
    if (allTitlesAndLasts()) return couple();
    if (Has(n.First) && Has(n.First2)) return n.First + " and " + n.First2;
    return PairJoin(BlankJoin({&n.Prefix, &n.First}), BlankJoin({&n.Prefix2, &n.First2}));
  }
  std::string InformalSalutation() const {
    if (Has(n.First) && Has(n.First2)) return n.First + " and " + n.First2;
    if (allTitlesAndLasts()) return couple();
    return sharedNameJoin();
  }
  std::string FormalAddressee() const {
    const std::string m1 = MiddleInsert(n.Middle), m2 = MiddleInsert(n.Middle2);
    const bool allNames = Has(n.First) && Has(n.First2) && Has(n.Last) && Has(n.Last2);
    const bool bothTitles = Has(n.Prefix) && Has(n.Prefix2);
    if (allNames && bothTitles && titlePair()) {
      if (sameLast()) return n.Prefix + " and " + n.Prefix2 + " " + n.First + m1 + " and " + n.First2 + m2 + " " + n.Last2;
      return n.Prefix + " and " + n.Prefix2 + " " + n.First + m1 + " " + n.Last + " and " + n.First2 + m2 + " " + n.Last2;
    }
    if (allNames && bothTitles)
      return n.Prefix + " " + n.First + m1 + " " + n.Last + " and " + n.Prefix2 + " " + n.First2 + m2 + " " + n.Last2;
    if (allNames) {
      const std::string a = BlankJoin({&n.Prefix, &n.First}) + m1, b = BlankJoin({&n.Prefix2, &n.First2}) + m2;
      return sameLast() ? a + " and " + b + " " + n.Last2 : a + " " + n.Last + " and " + b + " " + n.Last2;
    }
    if (allTitlesAndLasts()) {
      const bool onlyFirst = Has(n.First) && !Has(n.First2), onlySecond = Has(n.First2) && !Has(n.First);
      if (onlyFirst && titlePair()) {
        if (sameLast()) return n.Prefix + " and " + n.Prefix2 + " " + n.First + m1 + " " + n.Last2;
        return n.Prefix + " " + n.First + m1 + " " + n.Last + " and " + n.Prefix2 + m2 + " " + n.Last2;
      }
      if (onlySecond && titlePair()) {
        if (sameLast()) return n.Prefix + " and " + n.Prefix2 + m1 + " " + n.Last2;
        return n.Prefix + m1 + " " + n.Last + " and " + n.Prefix2 + " " + n.First2 + m2 + " " + n.Last2;
      }
      if (onlyFirst || onlySecond)  // no title pair: each person's own title and names
        return BlankJoin({&n.Prefix, &n.First}) + m1 + " " + n.Last + " and " + BlankJoin({&n.Prefix2, &n.First2}) + m2 +
               " " + n.Last2;
      return couple();
    }
    return PairJoin(BlankJoin({&n.Prefix, &n.First, &n.Last}), BlankJoin({&n.Prefix2, &n.First2, &n.Last2}));
  }
  std::string InformalAddressee() const {
    if (Has(n.First) && Has(n.First2) && Has(n.Last) && Has(n.Last2))
      return sameLast() ? n.First + " and " + n.First2 + " " + n.Last2
                        : n.First + " " + n.Last + " and " + n.First2 + " " + n.Last2;
    if (!Has(n.First) && !Has(n.First2) && allTitlesAndLasts()) return couple();
    if (Has(n.Prefix) && Has(n.Prefix2) && Has(n.Last)) return n.Prefix + " and " + n.Prefix2 + " " + n.Last;
    if (Has(n.Prefix) && Has(n.Prefix2) && Has(n.Last2)) return n.Prefix + " and " + n.Prefix2 + " " + n.Last2;
    return sharedNameJoin();
  }
};

// The single-person texts of one person's parts.
std::string Person(std::int16_t kind, const std::string& prefix, const std::string& first, const std::string& middle,
                   const std::string& last, const std::string& suffix) {
  switch (kind) {
    case 0:  // formal salutation
      if (Has(prefix) && Has(last)) return prefix + " " + last;
      if (Has(first)) return first;
      return Has(prefix) ? std::string() : last;
    case 1:  // informal salutation
      if (Has(first)) return first;
      if (Has(prefix) && Has(last)) return prefix + " " + last;
      return Has(prefix) ? std::string() : last;
    case 2: return BlankJoin({&prefix, &first, &middle, &last, &suffix});
    default: return BlankJoin({&first, &last, &suffix});
  }
}

}  // namespace

std::string GetHouseholdInfo(const cParseName& name, std::int16_t info) {
  const Household h{name};
  switch (info) {
    case 1: return h.FormalSalutation();
    case 2: return h.InformalSalutation();
    case 3: return h.FormalAddressee();
    case 4: return h.InformalAddressee();
    case 5:
    case 6:
    case 7:
    case 8: return Person(static_cast<std::int16_t>(info - 5), name.Prefix, name.First, name.Middle, name.Last, name.Suffix);
    case 9:
    case 10:
    case 11:
    case 12:
      return Person(static_cast<std::int16_t>(info - 9), name.Prefix2, name.First2, name.Middle2, name.Last2, name.Suffix2);
    default: return {};
  }
}

}  // namespace bvhandler
