// The labelling lists and the choice of a letter's tray (see LabellingLists.h).
#include "mailinglists/LabellingLists.h"

#include <sstream>

#include "ContactHost.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/guid.h"
#include "com/late.h"
#include "mailinglists/Presort.h"
#include "procedures/ListItems.h"

namespace donors::mailinglists {

using com::Variant;

namespace {

// Gives a missing attribute as empty text, since getAttribute answers null for one that is not
// there; the callers can then join and compare the results without testing for null.
std::string Attribute(const Variant& node, const char* name) {
  const Variant v = com::Call(node, "getAttribute", std::string(name));
  return v.IsNull() || v.IsEmpty() ? std::string() : v.ToDisplayString();
}

// Splits on any run of white space, so "100 101  10234" gives three words. Blank text gives none,
// and a row read that way matches no zip at all.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Skips whatever is not a digit and stops taking after n digits: "12345-6789" with n = 5 gives
// "12345". The result is shorter than n when the text holds too few digits, so callers must check
// its size.
std::string FirstDigits(const std::string& zip, std::size_t n) {
  std::string digits;
  for (char c : zip)
    if (c >= '0' && c <= '9' && digits.size() < n) digits += c;
  return digits;
}

}  // namespace

LabellingList ReadLabellingList(const Variant& document) {
  const Variant root = com::Get(document.Deref(), "documentElement");
  // Checked before any attribute is read, because a document with no root element gives no node to
  // call getAttribute on.
  if (!root.IsObject() || root.IsNothing())
    com::Raise(5, "PresortScheme", "The labelling list has no content: it must be a <labellinglist> document.");
  LabellingList list;
  list.id = Attribute(root, "id");
  list.level = Attribute(root, "level");
  list.description = Attribute(root, "description");
  // TrayFor reaches a list only by comparing its level with the names in kTrayLevels, so a
  // misspelt level would leave the list silently unused. It is refused here instead, while its id
  // can still be named.
  if (TrayLevelRank(list.level) < 0)
    com::Raise(5, "PresortScheme",
               "The labelling list " + list.id + " names the level \"" + list.level +
                   "\"; a list's level must be one of 5DGS, 5DG, 3DGS, 3DG, AADC and MAAD.");
  com::ForEach(com::Call(root, "selectNodes", std::string("row")), [&](const Variant& row) {
    list.rows.push_back({Words(Attribute(row, "zip")), Attribute(row, "destination"), Attribute(row, "destinationzip"),
                         Attribute(row, "content")});
  });
  return list;
}

void PresortScheme::Add(LabellingList list) { lists_.push_back(std::move(list)); }

void PresortScheme::Load(const Variant& document) {
  const Variant& d = document.Deref();
  // An object is taken as a document already parsed; any other value is turned into text and given
  // to a new XML document to load. On either way an error is raised before Add, so a list that
  // fails to read leaves the scheme as it was.
  if (d.IsObject()) return Add(ReadLabellingList(d));
  const Variant doc = com::Get(com::Get(donors::contact::App(), "Utils"), "NewXmlDocument");
  if (!com::Call(doc, "Load", d.ToDisplayString()).ToBool())
    com::Raise(53, "PresortScheme", "The labelling list " + d.ToDisplayString() + " could not be read.");
  Add(ReadLabellingList(doc));
}

// The level decides first, then the order in which lists were loaded, then the order of rows; the
// first match ends the search. The row in the result points into lists_, so the choice must be
// used before another list is added.
std::optional<TrayChoice> PresortScheme::TrayFor(const std::string& zip) const {
  const std::string five = FirstDigits(zip, 5), three = five.substr(0, std::min<std::size_t>(3, five.size()));
  for (const char* level : kTrayLevels)
    for (const LabellingList& list : lists_) {
      if (list.level != level) continue;
      // "*" takes any zip, even an empty one. For "10234-0001" the entries "10234" and "102" both
      // match; for the short zip "102" neither does, as a three-digit entry still needs five
      // digits in the letter's zip. A match on 5DG with destination zip 10234 gets the key "5DG
      // 10234".
      for (const LabellingRow& row : list.rows)
        for (const std::string& z : row.zips)
          if (z == "*" || (z.size() == 5 && z == five) || (z.size() == 3 && five.size() == 5 && z == three))
            return TrayChoice{list.level, list.level + " " + row.destinationZip, &row};
    }
  return std::nullopt;
}

Variant PresortScheme::FileLetter(const Variant& Trays, const Variant& Letter) {
  const Variant& t = Trays.Deref();
  auto* trays = t.IsObject() ? dynamic_cast<MailingProcessTrays*>(t.RawDispatch()) : nullptr;
  const Variant& l = Letter.Deref();
  auto* letter = l.IsObject() ? dynamic_cast<benivo::ListItem*>(l.RawDispatch()) : nullptr;
  if (!trays || !letter) com::RaiseTypeMismatch("PresortScheme");
  const auto choice = TrayFor(letter->Info(Variant("recipientzip")));
  // No row covers the zip: the caller gets Nothing and the trays are left unchanged.
  if (!choice) return Variant::Nothing();
  Variant tray = trays->ItemByKey(Variant(choice->key));
  // The first letter for a key makes the tray from the matching row; later ones find it by that
  // key. Rows of the same level and destination zip therefore share one tray, which keeps the
  // texts of the row that came first.
  if (tray.IsEmpty()) {
    auto made = com::MakeObject<MailingProcessTray>();
    made->key = choice->key;
    made->display = made->destinationLine = choice->row->destination;
    made->destinationLineZip = made->trayZip = choice->row->destinationZip;
    made->contentLine = choice->row->content;
    made->trayLevel = choice->level;
    tray = Variant(made);
    Variant key(choice->key);
    trays->Add(tray, key, Variant(true), Variant(), Variant());
  }
  dynamic_cast<MailingProcessTray*>(tray.RawDispatch())->AddLetter(l, Variant(letter->Info(Variant("key"))));
  return tray;
}

const com::DispatchTable& PresortScheme::Table() const {
  using P = PresortScheme;
  static const auto t = com::DispatchTable::Build<P>("PresortScheme")
                            .Method("Load", &P::Load)
                            .Method("FileLetter", &P::FileLetter)
                            .Get("ListCount", &P::ListCount)
                            .Done();
  return t;
}

void RegisterLabellingClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<PresortScheme>("Donors.PresortScheme.1", com::MakeGuid("6E2C51A8-3D47-4B90-9F16-2A8D0C7E5B04"));
}

}  // namespace donors::mailinglists
