// The naming rules of donor_names.h. "Empty" is tested exactly (a part of blanks is present)
// except where a rule trims first; last names compare exactly in the display names,
// salutations and addressees, and without regard to case in the name forms of two people.
//
// Two results of the rules as first written are plainly wrong, and are built soundly here:
// the plain couple form merged two people with different last names under one ("Mr. and Mrs.
// Smith" for Mr. John Smith and Mrs. Jones), and the full couple form was empty for titles that
// do not pair with one first name missing; they now keep both names.
#include "procedures/donor_names.h"

#include "com/strings.h"
#include "procedures/text.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <vector>

namespace donors::names {

namespace {

const std::string kCrLf = "\r\n";

// Strips blanks at both ends but no tabs or line breaks. A string of nothing but blanks gives the
// empty string.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Letters beyond ASCII fold too: "MÜLLER" and "Müller" are the same last name.
std::string Lower(const std::string& s) { return com::ToLower(s); }

// The first character (a whole UTF-8 sequence).
std::string FirstChar(const std::string& s) {
  if (s.empty()) return "";
  // The lead byte tells the length of the sequence: "É" starts with 0xC3, so two bytes are taken.
  std::size_t n = 1;
  const unsigned char c = static_cast<unsigned char>(s[0]);
  if (c >= 0xF0) n = 4;
  else if (c >= 0xE0) n = 3;
  else if (c >= 0xC0) n = 2;
  // The min keeps a sequence that is cut short from claiming more bytes than the string has.
  return s.substr(0, std::min(n, s.size()));
}

// Brings its own blanks on both sides, so callers add none around it: "John" + " Q. " + "Adams"
// gives "John Q. Adams". An empty middle name adds nothing, not even a blank.
std::string MiddleInitial(const std::string& middle) {
  return middle.empty() ? "" : " " + FirstChar(middle) + ". ";
}
std::string SuffixPart(const std::string& suffix) { return suffix.empty() ? "" : " " + suffix; }

// A household without both first names and the last name is greeted as one person.
std::int16_t AfterFallback(std::int16_t format, const NameParts& p) {
  // After this call a household is certain to have both first names and the first person's last
  // name. The household branches below rely on that and test just the spouse's last name and the
  // prefixes.
  if (format == kHousehold && (p.last.empty() || p.first.empty() || p.spouseFirst.empty())) return kIndividual;
  return format;
}

// Null and empty parts are skipped together with their blank, so no double blanks arise. DonorInfo
// passes a null pointer to leave out a shared last name.
std::string Join(std::initializer_list<const std::string*> parts) {
  std::string out;
  for (const auto* part : parts) {
    if (!part || part->empty()) continue;
    if (!out.empty()) out += ' ';
    out += *part;
  }
  return out;
}

// With one side empty, a + b is simply the other side, so no stray "and" appears.
std::string Pair(const std::string& a, const std::string& b) {
  return (!a.empty() && !b.empty()) ? a + " and " + b : a + b;
}

std::optional<std::string> IndividualDisplay(std::int16_t format, const NameParts& p, std::int32_t order) {
  const std::string f = Trim(p.first), m = Trim(p.middle), l = Trim(p.last), c = Trim(p.company);
  const std::string natural = Join({&f, &m, &l});
  std::string inverted = natural;
  // With "John" and "Smith" this gives "Smith, John", the Trim dropping the blank left by the
  // empty middle name. A lone "Smith" has no blank in its natural form and stays as it is.
  if (!l.empty() && natural.find(' ') != std::string::npos) inverted = Trim(l + ", " + f + " " + m);
  // Comes before the order test, so an organization with a company name gets it under any order
  // value.
  if (format == kOrganization && !c.empty()) return CapitalizeWords(p.company);
  if (order != 1 && order != 2) return std::nullopt;
  const std::string& name = order == 1 ? natural : inverted;
  if (!name.empty()) return CapitalizeWords(name);
  // A person without any name part is shown by the company, if there is one.
  if (!c.empty()) return CapitalizeWords(p.company);
  return std::nullopt;
}

}  // namespace

// The whole string must be one number: "1" gives 1, while "", "1x" and a number too large for the
// type give 2. Another valid number, such as "7", is returned unchanged, and DisplayName then
// builds no person's or couple's name from it.
std::int32_t DisplayNameOrder(const std::string& stored) {
  std::int32_t order = 0;
  const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), order);
  return ec == std::errc() && end == stored.data() + stored.size() ? order : 2;
}

std::optional<std::string> DisplayName(std::int16_t format, const std::string& display, const NameParts& p,
                                       std::int32_t order) {
  // A stored display name that is not blank wins over everything built from the parts.
  if (!Trim(display).empty()) return CapitalizeWords(display);
  format = AfterFallback(format, p);
  if (format == kHousehold) {
    // A second person without a last name gives no couple's name: the caller's own text stands.
    if (p.spouseLast.empty()) return std::nullopt;
    // The last names decide whether one is shared. Order 1 gives "John and Mary Smith" or "John
    // Smith and Mary Jones"; order 2 gives "Smith, John and Mary" or "Smith, John and Jones,
    // Mary". Unlike the individual's name, these are neither trimmed nor capitalized here.
    const bool same = p.spouseLast == p.last;
    if (order == 1)
      return same ? p.first + " and " + p.spouseFirst + " " + p.last
                  : p.first + " " + p.last + " and " + p.spouseFirst + " " + p.spouseLast;
    if (order == 2)
      return same ? p.last + ", " + p.first + " and " + p.spouseFirst
                  : p.last + ", " + p.first + " and " + p.spouseLast + ", " + p.spouseFirst;
    return std::nullopt;
  }
  if (format == kIndividual || format == kOrganization) return IndividualDisplay(format, p, order);
  return std::nullopt;
}

std::string FormalSalutation(std::int16_t format, const std::string& display, const NameParts& p) {
  format = AfterFallback(format, p);
  if (format == kIndividual || format == kOrganization) {
    // The order of these tests carries the rule: after this line a prefix implies that the last
    // name is empty, and from the first-name test on the prefix itself is empty. Moving a line
    // changes which parts the later ones may count on.
    if (!p.prefix.empty() && !p.last.empty()) return p.prefix + " " + p.last;
    if (!p.prefix.empty() && !p.middle.empty())
      return p.prefix + " " + p.first + MiddleInitial(p.middle) + SuffixPart(p.suffix);
    if (!p.prefix.empty()) return p.prefix + " " + p.first + " ";
    if (!p.first.empty()) return p.first;
    if (!p.middle.empty()) return MiddleInitial(p.middle) + p.last;
    if (!p.last.empty()) return p.last;
    return display;
  }
  if (format == kHousehold) {
    // Titles are used as a pair or not at all: with "Mr." but no spouse prefix, John and Mary
    // Smith become "John and Mary Smith".
    const bool prefixes = !p.prefix.empty() && !p.spousePrefix.empty();
    // Without the spouse's last name the greeting names the first person alone, for example "Mr.
    // Smith".
    if (p.spouseLast.empty()) return !p.prefix.empty() ? p.prefix + " " + p.last : p.first;
    if (p.spouseLast == p.last)
      return prefixes ? p.prefix + " and " + p.spousePrefix + " " + p.last
                      : p.first + " and " + p.spouseFirst + " " + p.last;
    return prefixes ? p.prefix + " " + p.last + " and " + p.spousePrefix + " " + p.spouseLast
                    : p.first + " " + p.last + " and " + p.spouseFirst + " " + p.spouseLast;
  }
  return display;
}

std::string InformalSalutation(std::int16_t format, const std::string& display, const NameParts& p) {
  format = AfterFallback(format, p);
  if (format == kIndividual || format == kOrganization) {
    // First name before anything else, with the prefix as a late resort: the reverse of the formal
    // salutation, which starts from prefix and last name.
    if (!p.first.empty()) return p.first;
    if (!p.middle.empty()) return MiddleInitial(p.middle) + p.last;
    if (!p.last.empty()) return p.last;
    if (!p.prefix.empty() && !p.suffix.empty()) return p.prefix + "  ";
    return display;
  }
  // First names need no comparison of last names, but an empty spouse last name still leaves the
  // spouse out.
  if (format == kHousehold) return p.spouseLast.empty() ? p.first : p.first + " and " + p.spouseFirst;
  return display;
}

namespace {

// The middle initial appears just where there is no prefix and the first or last name is missing,
// because the two earlier tests catch the other cases.
std::string IndividualFormalAddressee(const std::string& display, const NameParts& p) {
  if (!p.prefix.empty()) return p.prefix + " " + p.first + " " + p.last + SuffixPart(p.suffix);
  if (!p.first.empty() && !p.last.empty()) return p.first + " " + p.last;
  if (!p.middle.empty()) return p.first + MiddleInitial(p.middle) + p.last;
  if (!p.first.empty()) return p.first;
  if (!p.last.empty()) return p.last;
  return display;
}

// Starts from the names and not from the prefix, so "Mr. John Smith" is addressed as "John Smith".
std::string IndividualInformalAddressee(const std::string& display, const NameParts& p) {
  if (!p.first.empty() && !p.last.empty()) return p.first + " " + p.last;
  if (!p.middle.empty()) return p.first + MiddleInitial(p.middle) + p.last;
  if (!p.first.empty()) return p.first;
  if (!p.last.empty()) return p.last;
  if (!p.prefix.empty() && !p.suffix.empty()) return p.prefix + " " + p.first + " " + p.last;
  return display;
}

// Serves both public addressee functions. Layout and attention matter for an organization that has
// a company name; the other formats ignore them.
std::string Addressee(bool formal, std::int16_t format, const std::string& display, const NameParts& p,
                      const std::string& layout, const std::string& attention) {
  format = AfterFallback(format, p);
  if (format == kIndividual)
    return formal ? IndividualFormalAddressee(display, p) : IndividualInformalAddressee(display, p);
  if (format == kHousehold) {
    const bool prefixes = !p.prefix.empty() && !p.spousePrefix.empty();
    // As in the salutations, a spouse without a last name is left out, and the formal form is that
    // of one person.
    if (p.spouseLast.empty())
      return formal ? IndividualFormalAddressee(display, p) : p.first + " " + p.last;
    if (p.spouseLast == p.last) {
      // The shared formal form writes the first person's first name alone: "Mr. and Mrs. John
      // Smith". Without both prefixes, or informally, both first names appear: "John and Mary
      // Smith".
      if (formal && prefixes) return p.prefix + " and " + p.spousePrefix + " " + p.first + " " + p.last;
      return p.first + " and " + p.spouseFirst + " " + p.last;
    }
    if (formal && prefixes)
      return p.prefix + " " + p.first + " " + p.last + " and " + p.spousePrefix + " " + p.spouseFirst + " " +
             p.spouseLast;
    return p.first + " " + p.last + " and " + p.spouseFirst + " " + p.spouseLast;
  }
  // An unknown format gives an empty addressee here, whereas the salutations fall back to the
  // display name.
  if (format != kOrganization) return "";
  const bool all = !p.prefix.empty() && !p.first.empty() && !p.last.empty();
  if (p.company.empty()) {
    if (all) return p.prefix + " " + p.first + " " + p.last;
    if (!p.first.empty() && !p.last.empty()) return p.first + " " + p.last;
    return display;
  }
  // Layout "5" is the company alone, so it is settled before a contact is built.
  if (layout == "5") return p.company;
  std::string contact;
  if (all) contact = formal ? p.prefix + " " + p.first + " " + p.last : p.first + " " + p.last;
  else if (!p.first.empty() && !p.last.empty()) contact = p.first + " " + p.last;
  else if (p.first.empty() && !p.last.empty() && !p.prefix.empty()) contact = p.prefix + " " + p.last;
  // Without a usable contact each layout shrinks to the company, which avoids an attention line
  // that names nobody.
  if (contact.empty()) return p.company;
  if (layout == "2") return attention + " " + contact + kCrLf + p.company;
  if (layout == "3") return p.company + kCrLf + contact;
  if (layout == "4") return contact + kCrLf + p.company;
  // Any layout value other than "2" to "5", the empty string included, lands here: the company
  // first, then the attention line.
  return p.company + kCrLf + attention + " " + contact;
}

}  // namespace

std::string FormalAddressee(std::int16_t format, const std::string& display, const NameParts& p,
                            const std::string& layout, const std::string& attention) {
  return Addressee(true, format, display, p, layout, attention);
}

std::string InformalAddressee(std::int16_t format, const std::string& display, const NameParts& p,
                              const std::string& layout, const std::string& attention) {
  return Addressee(false, format, display, p, layout, attention);
}

// Slots 0 to 3 hold the forms of the first person, 4 to 7 those of the second, and 8 to 11 those
// of the couple. A slot without a value means its person is absent; a person with no name parts
// gives empty strings instead.
std::array<std::optional<std::string>, 13> DonorInfo(const std::optional<Person>& one, const std::optional<Person>& two) {
  std::array<std::optional<std::string>, 13> out;
  auto forms = [&](const Person& x, std::size_t at) {
    const bool t = !x.title.empty(), f = !x.first.empty(), l = !x.last.empty();
    // The first two slots use the same parts in a different order of preference: for Mr. John
    // Smith, "Mr. Smith" here and "John" in the next.
    out[at] = t && l ? x.title + " " + x.last : f ? x.first : x.last;
    out[at + 1] = f ? x.first : t && l ? x.title + " " + x.last : x.last;
    out[at + 2] = Join({&x.title, &x.first, &x.middle, &x.last, &x.suffix});
    out[at + 3] = Join({&x.first, &x.last, &x.suffix});
  };
  if (one) forms(*one, 0);
  if (two) forms(*two, 4);
  // The couple's forms need both people; with one of them the slots from 8 on stay unset, not
  // empty.
  if (!one || !two) return out;
  const Person &a = *one, &b = *two;
  const bool t1 = !a.title.empty(), f1 = !a.first.empty(), m1 = !a.middle.empty(), l1 = !a.last.empty();
  const bool t2 = !b.title.empty(), f2 = !b.first.empty(), m2 = !b.middle.empty(), l2 = !b.last.empty();
  // Two empty last names do not count as the same, so a branch that relies on this flag has a last
  // name to write.
  const bool same = l1 && l2 && Lower(a.last) == Lower(b.last);
  // The leading blank travels with the middle name, so first + M1 has no trailing blank when there
  // is none.
  const std::string M1 = m1 ? " " + a.middle : "", M2 = m2 ? " " + b.middle : "";
  // Built whatever parts are present, so a branch may use it only after testing both titles and
  // both last names. It reads "Mr. and Mrs. Smith" or "Mr. Smith and Mrs. Jones".
  const std::string titled = same ? a.title + " and " + b.title + " " + b.last
                                  : a.title + " " + a.last + " and " + b.title + " " + b.last;  // both titles and last names
  const std::string plain1 = Join({&a.title, &a.first, &a.last}), plain2 = Join({&b.title, &b.first, &b.last});
  // A shared last name is dropped from the first person and left to the second: John Smith and
  // Mrs. Smith become "John and Mrs. Smith".
  const std::string* ownLast1 = same ? nullptr : &a.last;
  const std::string partial1 = Join({&a.title, &a.first, ownLast1});

  // 8: the couple's short formal form.
  if (t1 && t2 && l1 && l2) out[8] = titled;
  else if (f1 && f2) out[8] = a.first + " and " + b.first;
  else out[8] = Pair(Join({&a.title, &a.first}), Join({&b.title, &b.first}));

  // 9: the short informal form.
  if (f1 && f2) out[9] = a.first + " and " + b.first;
  else if (t1 && t2 && l1 && l2) out[9] = titled;
  else if (l1 && l2) out[9] = Pair(partial1, plain2);
  else out[9] = Pair(plain1, plain2);

  // 10: the full form. Only "Mr"/"Dr" before "Mrs" share their titles.
  const std::string lt1 = Lower(a.title), lt2 = Lower(b.title);
  // The order counts: "Mr." with "Mrs." passes, "Mrs." with "Mr." does not. A pair that passes
  // gives "Mr. and Mrs. John and Mary Smith"; two doctors give "Dr. John Smith and Dr. Mary
  // Smith", with the last name repeated even when it is shared.
  const bool titleTest = (lt1 == "mr" || lt1 == "mr." || lt1 == "dr" || lt1 == "dr.") && (lt2 == "mrs" || lt2 == "mrs.");
  const std::string F1M1 = a.first + M1, F2M2 = b.first + M2;
  std::optional<std::string> full;
  if (f1 && f2 && l1 && l2 && (t1 || t2)) {
    if (t1 && t2 && titleTest)
      full = same ? a.title + " and " + b.title + " " + F1M1 + " and " + F2M2 + " " + b.last
                  : a.title + " and " + b.title + " " + F1M1 + " " + a.last + " and " + F2M2 + " " + b.last;
    else if (t1 && t2)
      full = a.title + " " + F1M1 + " " + a.last + " and " + b.title + " " + F2M2 + " " + b.last;
    else if (t1)
      full = same ? a.title + " " + F1M1 + " and " + F2M2 + " " + b.last
                  : a.title + " " + F1M1 + " " + a.last + " and " + F2M2 + " " + b.last;
    else
      full = same ? F1M1 + " and " + b.title + " " + F2M2 + " " + b.last
                  : F1M1 + " " + a.last + " and " + b.title + " " + F2M2 + " " + b.last;
  } else if (t1 && t2 && l1 && l2 && (f1 != f2) && titleTest) {
    // Adds a part together with its leading blank, so the absent first name leaves no gap in the
    // line.
    auto opt = [](bool present, const std::string& v) { return present ? " " + v : std::string(); };
    full = same ? a.title + " and " + b.title + opt(f1, a.first) + opt(m1, a.middle) + " " + b.last
                : a.title + opt(f1, a.first) + opt(m1, a.middle) + " " + a.last + " and " + b.title +
                      opt(f2, b.first) + opt(m2, b.middle) + " " + b.last;
  } else if (t1 && t2 && l1 && l2 && !f1 && !f2) {
    full = titled;
  } else if (f1 && f2 && l1 && l2) {
    // Reached with both full names and no title on either side, since the first branch takes the
    // cases with a title.
    full = same ? F1M1 + " and " + F2M2 + " " + b.last : F1M1 + " " + a.last + " and " + F2M2 + " " + b.last;
  }
  // Titles that do not pair with one first name missing: each person by name, never empty.
  out[10] = full ? *full : Pair(plain1, plain2);

  // 11: the plain form.
  if (f1 && f2 && l1 && l2)
    out[11] = same ? a.first + " and " + b.first + " " + b.last : a.first + " " + a.last + " and " + b.first + " " + b.last;
  else if (!f1 && !f2 && t1 && t2 && l1 && l2) out[11] = titled;
  else if (t1 && t2 && (l1 || l2) && !(l1 && l2 && !same))  // two different last names stay apart
    out[11] = a.title + " and " + b.title + " " + (l1 ? a.last : b.last);
  else if (l1 && l2) out[11] = Pair(partial1, plain2);
  else out[11] = Pair(plain1, plain2);
  return out;
}

// The joint text goes in verbatim and must bring its own blanks: "John", " & " and "Mary" give
// "John & Mary". With one name empty the other stands alone, without the joint. Profiles other
// than these two, and those whose own parts are empty, get the display text.
std::string JoinedName(std::int32_t profile, const std::string& display, const std::string& company,
                       const std::string& a, const std::string& b, const char* joint) {
  if (profile == kOrganization && !benivo::TrimBlanks(company).empty()) return company;
  if (profile == kIndividual && (!a.empty() || !b.empty())) {
    if (b.empty()) return a;
    return a.empty() ? b : a + joint + b;
  }
  return display;
}

}  // namespace donors::names
