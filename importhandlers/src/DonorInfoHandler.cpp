/*
 * Builds a donor's display name, salutation, addressee or display line for one imported record.
 * GetValue splits the handler text into parts and hands them to Compute, which resolves the name
 * elements against the source record and then branches on the upper-cased key in part 16. A
 * profile number steers the wording; it is worked out from the names or read from a stored row,
 * depending on key and import mode. The wording itself comes from the functions of DonorTexts. A
 * blank result falls to the default rule, while an exception is noted and ends in an Empty value.
 */
#include "importhandlers/DonorInfoHandler.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/DonorTexts.h"
#include "importhandlers/Procedures.h"
#include "procedures/accessors.h"
#include "procedures/money_text.h"
#include "procedures/text.h"

namespace bvhandler {

namespace {

constexpr const char* kStatic = "|STATIC|";

// A blank list is replaced, not extended, so no comma is put before the first item: "" and "Ann"
// give "Ann", and adding "Acme" then gives "Ann, Acme".
void AppendToList(std::string& list, const std::string& item) {
  list = benivo::TrimBlanks(list).empty() ? item : list + ", " + item;
}

// Empty pieces are kept and at least one piece comes back: "a;;;;b" cut at ";;" gives "a", "" and
// "b". The separator must not be empty, or the search would never move on.
std::vector<std::string> SplitAt(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
    pieces.push_back(text.substr(start, at - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string RemoveStatic(std::string text) {
  // The 8 is the length of kStatic and must change with it.
  for (auto at = text.find(kStatic); at != std::string::npos; at = text.find(kStatic)) text.erase(at, 8);
  return text;
}

// The stored profile of the record's destination table `table`, as text: no row gives "",
// which no conversion takes, so the value fails. The display name reads it as 32 bits, the
// salutation and addressee composers as 16.
com::Variant StoredProfile(const com::Variant& source, const char* table) {
  return com::Variant(benivo::ValueText(LookupHandler(source, table, "profile", "")));
}

}  // namespace

// The tests run in order, so an element that carries both the static marker and ";;PARSE;;" is
// taken as literal text. A parse element reads "column;;PARSE;;part;;style":
// "Name;;PARSE;;first;;x" takes the column Name and hands style "x" and part "first" to ParseName.
std::string cDonorInfoHandler::ResolveElement(const com::Variant& source, const std::string& element) {
  if (element == "?IGNORE?") return {};
  if (element.find(kStatic) != std::string::npos) return RemoveStatic(element);
  if (element.find(";;PARSE;;") != std::string::npos) {
    const std::vector<std::string> pieces = SplitAt(element, ";;");
    if (pieces.size() < 4) com::Raise(9, "BVHandler", "Subscript out of range");
    return ParseName(benivo::ValueText(com::Get(SourceColumn(source, pieces[0]), "Value")), pieces[3], pieces[2]);
  }
  return benivo::ValueText(com::Get(SourceColumn(source, element), "Value"));
}

com::Variant cDonorInfoHandler::GetValue(const com::Variant&, const com::Variant& oSource, const std::string& sHandler,
                                         std::int16_t, std::int16_t, const std::string&, const std::string&,
                                         const std::string&, std::int16_t, const com::Variant& defaultValue) {
  try {
    // Anything thrown while splitting or computing lands in the catch below, so one bad element
    // fails this value and not the caller.
    const com::Variant value = Compute(oSource, SplitHandler(sHandler));
    if (!IsBlank(value)) return value;
    return DefaultRule(benivo::ValueText(defaultValue), false);
  } catch (const std::exception& e) {
    NoteError(e, "cDonorInfoHandler.GetValue");
    return {};
  }
}

com::Variant cDonorInfoHandler::Compute(const com::Variant& source, const std::vector<std::string>& parts) {
  // Part 19 is the highest fixed position read below, hence twenty parts at least; past this test
  // those indexes need no check of their own.
  if (parts.size() < 20) com::Raise(9, "BVHandler", "Subscript out of range");
  DonorName n;
  // The order of these pointers is the order of parts 3 to 14 in the handler text: part 3 fills
  // given, part 9 organisation, part 14 suffix2. Moving an entry would silently swap names.
  std::string* targets[] = {&n.given,   &n.prefix, &n.first,   &n.middle,  &n.last,  &n.suffix,
                            &n.organisation, &n.prefix2, &n.first2, &n.middle2, &n.last2, &n.suffix2};
  for (std::size_t i = 0; i < 12; ++i) *targets[i] = ResolveElement(source, parts[3 + i]);
  // For a membership the part holds two elements around "~|~", not one column name, so it stays
  // raw here and is split and resolved in the MEMBERSHIPDISPLAY branch.
  const std::string amount = parts[15].find("~|~") != std::string::npos ? parts[15] : ResolveElement(source, parts[15]);
  const std::string key = com::ToUpper(parts[16]);
  // The format and both flags are converted before the key is looked at, so one that does not
  // convert fails the value even for a key that makes no use of it.
  const std::int32_t format = com::Variant(parts[17]).ToInt32();
  const std::int16_t orgFlag = com::Variant(parts[18]).ToInt16();
  const std::int16_t householdFlag = com::Variant(parts[19]).ToInt16();
  auto blank = [](const std::string& s) { return benivo::TrimBlanks(s).empty(); };

  if (key == "TRACENAME") {
    // Given "Annie", first "Ann", last "Lee" and organisation "Acme" give "Annie, Ann Lee, Acme";
    // missing ones leave no gap.
    std::string list;
    if (!n.given.empty()) AppendToList(list, n.given);
    if (!n.first.empty() && !n.last.empty()) AppendToList(list, n.first + " " + n.last);
    else if (!n.first.empty()) AppendToList(list, n.first);
    else if (!n.last.empty()) AppendToList(list, n.last);
    if (!n.organisation.empty()) AppendToList(list, n.organisation);
    return com::Variant(list);
  }
  if (key == "FIRSTNAME") {
    // With both first names present the household flag decides between "Ann & Bob" and "Ann"; with
    // one present, that one is used whichever person it belongs to.
    if (!blank(n.first2) && !blank(n.first)) return com::Variant(householdFlag != 0 ? n.first + " & " + n.first2 : n.first);
    return com::Variant(!blank(n.first) ? n.first : !blank(n.first2) ? n.first2 : std::string());
  }
  if (key == "LASTNAME") {
    if (!blank(n.last2) && !blank(n.last)) {
      // A shared last name is given once, and surrounding blanks do not make two names differ:
      // "Lee" and "Lee " give "Lee", while "Lee" and "Kay" with the flag set give "Lee & Kay".
      const bool same = benivo::TrimBlanks(n.last) == benivo::TrimBlanks(n.last2);
      return com::Variant(same || householdFlag == 0 ? n.last : n.last + " & " + n.last2);
    }
    return com::Variant(!blank(n.last) ? n.last : !blank(n.last2) ? n.last2 : std::string());
  }
  const bool formB = key == "DONATIONDISPLAY" || key == "MEMBERSHIPDISPLAY";
  if (key == "DISPLAYNAMETRACE" || key == "DISPLAYNAME" || key == "PROFILE" || formB) {
    std::int32_t profile = ProfileOf(n, formB, orgFlag, householdFlag);
    if (key == "PROFILE") return com::Variant(profile);
    // The same couple test as in ProfileOf; the two must stay in step. ComposeDisplayName names no
    // household whose second last name is empty, so that name is filled from the first person's
    // before composing.
    const bool couple = formB ? (!blank(n.first2) || !blank(n.last2)) && (!blank(n.first) || !blank(n.last))
                              : !blank(n.first2) && !blank(n.first);
    if (couple) DefaultSpouseLast(n);
    // Only DISPLAYNAME in import mode 3 replaces the computed profile by the stored one; PROFILE
    // has already returned the computed number.
    if (key == "DISPLAYNAME" && importMode_ == 3) profile = StoredProfile(source, "donor_donors_persist_profile").ToInt32();
    const std::string display = ComposeDisplayName(profile, format, n);
    if (key == "DONATIONDISPLAY") {
      // An amount that cannot be read as a number is shown as zero money and does not fail the
      // value.
      const auto number = ReadNumber(com::Variant(amount));
      const double value = number ? *number : 0;
      return com::Variant(benivo::MoneyText(com::Variant(value).ToCurrency()) + " - " + display);
    }
    if (key == "MEMBERSHIPDISPLAY") {
      // The level element stands before "~|~" and the status element after it.
      const std::vector<std::string> keys = SplitAt(amount, "~|~");
      if (keys.size() < 2) com::Raise(5, std::string(ErrorSource()), "No membership level and status in " + amount);
      auto app = benivo::RequireApplication();
      const com::Variant session = com::Get(com::Variant(app.get()), "Session");
      // Resolves the element to the record's value and looks that up in the mapping handler kept
      // in the session. A value without a mapping raises an error, so the callers may read
      // properties from the result at once.
      auto record = [&](const char* handlerKey, const std::string& element) {
        const com::Variant handler = com::Get(session, "Value", std::string(handlerKey));
        const com::Variant item = com::Call(handler, "Item", ResolveElement(source, element));
        if (!item.IsObject() || !item.ToDispatch()) com::Raise(91, std::string(ErrorSource()), "No mapping for " + element);
        return item;
      };
      const com::Variant level = record("import-membershiplevelhandler", keys[0]);
      const com::Variant status = record("import-membershiphandler", keys[1]);
      // With status "Active", level other "Annual" and level name "Gold" the text is "Active
      // Annual/Gold - Ann Lee".
      return com::Variant(com::Get(status, "BenivoName").ToString() + " " + com::Get(level, "BenivoOther").ToString() + "/" +
                          com::Get(level, "BenivoName").ToString() + " - " + display);
    }
    return com::Variant(display);
  }
  static const std::pair<const char*, int> kTexts[] = {{"SALUTATIONFORMAL", 0}, {"SALUTATIONINFORMAL", 1},
                                                       {"ADDRESSEEFORMAL", 2},  {"ADDRESSEEINFORMAL", 3}};
  for (const auto& [name, which] : kTexts) {
    // The "-SPOUSE" form changes only the table the profile is read from; the names and the
    // composer are the same.
    const bool plain = key == name, spouse = key == std::string(name) + "-SPOUSE";
    if (!plain && !spouse) continue;
    // The composers compare the two last names to decide whether to write the name once, so a
    // blank second one has to be filled first.
    if (blank(n.last2) && !blank(n.last)) n.last2 = n.last;
    const std::int16_t profile =
        StoredProfile(source, spouse ? "affiliatedonor_spouse_persist_profile" : "donor_donors_persist_profile").ToInt16();
    com::Variant(parts[17]).ToInt16();  // the composers take the format as 16 bits: a wider one fails
    switch (which) {
      case 0: return com::Variant(ComposeFormalSalutation(profile, n));
      case 1: return com::Variant(ComposeInformalSalutation(profile, n));
      case 2: return com::Variant(ComposeFormalAddressee(profile, n, OrganisationAddresseeSettings()));
      default: return com::Variant(ComposeInformalAddressee(profile, n, OrganisationAddresseeSettings()));
    }
  }
  // Any other key: the elements from 3 on, joined by blanks.
  std::string joined;
  // Tells "nothing contributed", which returns Empty, from "only empty texts contributed", which
  // returns an empty text.
  bool any = false;
  auto contribute = [&](const std::string& text) {
    joined = joined.empty() ? text : joined + " " + text;
    any = true;
  };
  for (std::size_t i = 3; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.find(kStatic) != std::string::npos) {
      contribute(com::ToUpper(RemoveStatic(p)));
    } else if (p == "COMMAND") {
      // A command that the text cuts short fails the value.
      if (i + 1 >= parts.size()) com::Raise(9, "BVHandler", "Subscript out of range");
      // STATIC takes the part after it as literal text, and both are skipped. After any other word
      // only COMMAND itself is passed over, and the next turn treats that word as an ordinary
      // element.
      if (com::ToUpper(parts[i + 1]) == "STATIC") {
        if (i + 2 >= parts.size()) com::Raise(9, "BVHandler", "Subscript out of range");
        contribute(parts[i + 2]);
        i += 2;
      }
    } else if (p != "?IGNORE?") {
      const com::Variant value = com::Get(SourceColumn(source, p), "Value");
      if (!value.IsNull()) contribute(benivo::ValueText(value));
    }
  }
  return any ? com::Variant(joined) : com::Variant();
}

const com::DispatchTable& cDonorInfoHandler::Table() const {
  using C = cDonorInfoHandler;
  // Built once and shared by all instances; late-bound callers reach the methods by the names
  // given here.
  static const auto table = com::DispatchTable::Build<C>("cDonorInfoHandler")
                                .Method("DoAction", &C::DoAction)
                                .Method("GetValue", &C::GetValue)
                                .Method("Init", &C::Init)
                                .Done();
  return table;
}

}  // namespace bvhandler
