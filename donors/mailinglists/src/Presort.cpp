// Presort trays, their groups and the tray collection (see Presort.h).
#include "mailinglists/Presort.h"

#include <algorithm>

#include "ContactHost.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/guid.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "procedures/value_reading.h"

namespace donors::mailinglists {

using com::Variant;

namespace {

// Null counts as given here, although Text below turns it into an empty string.
bool Given(const Variant& v) {
  const Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty();
}

// Missing, Empty and Null all read as an empty string, so callers need just one test, empty(), for
// "no key", "no group" or "no position".
std::string Text(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsMissing() || d.IsEmpty() || d.IsNull() ? std::string() : d.ToDisplayString();
}

// A letter's Info value: a merge item directly, any other object by name.
std::string InfoOf(const Variant& letter, const char* key) {
  const Variant& d = letter.Deref();
  if (auto* item = d.IsObject() ? dynamic_cast<benivo::ListItem*>(d.RawDispatch()) : nullptr)
    return item->Info(Variant(key));
  return Text(com::Get(d, "Info", std::string(key)));
}

// The lists made here are keyed by text, such as a letter's group value, so each is told to accept
// such keys before anything is added. SortLetters must also get its new list from here.
com::ComPtr<benivo::ListItems> NamedItems() {
  auto items = com::MakeObject<benivo::ListItems>();
  items->AcceptTextKeys();
  return items;
}

// With sortEntry left at false the item goes in without a sort entry; SortLetters is the caller
// that asks for one. The key and the flag are passed as local copies, so the caller's own key is
// not the variable handed to the list.
void AddWithoutSortEntry(benivo::ListItems& items, const Variant& item, const Variant& key, bool sortEntry = false) {
  Variant k = key.Deref(), sort(sortEntry);
  items.Add(item.Deref(), k, sort);
}

// Null means "not this class" and is no error: callers then reach the object by name or, with
// groups, treat it as not found.
MailingProcessTray* AsTray(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() ? dynamic_cast<MailingProcessTray*>(d.RawDispatch()) : nullptr;
}

MailingProcessTrayGroup* AsGroup(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() ? dynamic_cast<MailingProcessTrayGroup*>(d.RawDispatch()) : nullptr;
}

// A tray's property as text: the class's own fields directly, any other object by name.
std::string TrayText(const Variant& tray, const std::string& name) {
  // The three fields SortByTrayLevel reads are taken without a call by name. Names match in any
  // letter case, and any other property, even of this class, goes through com::Get.
  if (MailingProcessTray* t = AsTray(tray)) {
    if (com::EqualsNoCase(name, "DestinationLineZip")) return t->destinationLineZip;
    if (com::EqualsNoCase(name, "TrayLevel")) return t->trayLevel;
    if (com::EqualsNoCase(name, "Key")) return t->key;
  }
  return Text(com::Get(tray.Deref(), name));
}

void Trace(const char* line) {
  com::Call(com::Get(donors::contact::App(), "Shell"), "Trace", std::string("MAILING"), std::string(line));
}

}  // namespace

// The rank is the level's place in kTrayLevels, 0 to 5, and the match is case-sensitive.
// SortByTrayLevel relies on -1 for a level that is not in the table, so that value must stay
// outside the range.
int TrayLevelRank(const std::string& level) {
  for (int i = 0; i < 6; ++i)
    if (level == kTrayLevels[i]) return i;
  return -1;
}

// ---- a group ----

MailingProcessTrayGroup::MailingProcessTrayGroup() : letters_(NamedItems()) {}

// The tray passes the key it uses in its own list, which lets MailingProcessTray::RemoveLetter
// take the letter out of both lists with one key.
void MailingProcessTrayGroup::AddLetter(const Variant& Letter, const Variant& Key) {
  AddWithoutSortEntry(*letters_, Letter, Key);
}

void MailingProcessTrayGroup::RemoveLetter(const Variant& Key) { letters_->RemoveByKey(Key.Deref(), Variant(false)); }

namespace {
// Adds accessors and no data of its own. The base class has plain fields, while the dispatch table
// needs member functions to bind as Key and rategroup.
class GroupMembers : public MailingProcessTrayGroup {
 public:
  std::string GetKey() const { return key; }
  void SetKey(const std::string& v) { key = v; }
  std::string GetRateGroup() const { return rategroup; }
  void SetRateGroup(const std::string& v) { rategroup = v; }
};
}  // namespace

const com::DispatchTable& MailingProcessTrayGroup::Table() const {
  using G = GroupMembers;
  static const auto t = com::DispatchTable::Build<G>("MailingProcessTrayGroup")
                            .Property("Key", &G::GetKey, &G::SetKey)
                            .Property("rategroup", &G::GetRateGroup, &G::SetRateGroup)
                            .Get("Letters", &G::Letters)
                            .Method("AddLetter", &G::AddLetter)
                            .Method("RemoveLetter", &G::RemoveLetter)
                            .Method("LetterCount", &G::LetterCount)
                            .Done();
  return t;
}

// ---- a tray ----

MailingProcessTray::MailingProcessTray()
    : optionItems(com::MakeObject<com::Collection>()), letters_(NamedItems()), groups_(NamedItems()) {}

// The letter goes into the tray's own list first and then into the group named by its "group"
// info; without one it is in the tray alone. An error from the first step reaches the caller, one
// from the grouping does not.
void MailingProcessTray::AddLetter(const Variant& Letter, const Variant& Key) {
  AddWithoutSortEntry(*letters_, Letter, Key);
  const std::string group = InfoOf(Letter, "group");
  if (group.empty()) return;
  try {
    // The first letter of a group finds nothing here, so the group is made and filed under its
    // name; later letters with the same name join it.
    Variant found = groups_->ItemByKey(Variant(group));
    MailingProcessTrayGroup* g = AsGroup(found);
    if (!g) {
      auto made = com::MakeObject<MailingProcessTrayGroup>();
      made->key = group;
      AddWithoutSortEntry(*groups_, Variant(made), Variant(group));
      // The raw pointer outlives `made` because groups_ now holds a reference to the group.
      g = made.get();
    }
    g->AddLetter(Letter, Key);
  } catch (const com::ComError&) {
    // The letter stays in the tray without a group.
  }
}

// The group comes from groupkey if that has text, otherwise from the letter's own info. The
// letter's key always comes from the letter.
void MailingProcessTray::RemoveLetter(const Variant& Letter, const Variant& groupkey) {
  std::string group = Text(groupkey);
  const std::string key = InfoOf(Letter, "key");
  if (group.empty()) group = InfoOf(Letter, "group");
  if (!group.empty()) {
    Variant found = groups_->ItemByKey(Variant(group));
    MailingProcessTrayGroup* g = AsGroup(found);
    // Raised before either list is changed, so a wrong group name leaves the letter where it was.
    if (!g) com::Raise(91, std::string(ErrorSource()), "Object variable or With block variable not set");
    g->RemoveLetter(Variant(key));
    // A group goes with its last letter, so LetterGroups does not keep an empty group after a
    // removal.
    if (g->Letters()->Count() == 0) groups_->RemoveByKey(Variant(group), Variant(false));
  }
  letters_->RemoveByKey(Variant(key), Variant(false));
}

// Groups are sorted by their key, and the letters inside each group by recipientzip and key. The
// tray's own list is not touched; SortLetters carries the new order over to it.
void MailingProcessTray::SortGroups() {
  Variant none, byKey("key"), text(false);
  groups_->SortCollection(none, byKey, none, text);
  Variant nothing, keyField("key");
  com::ForEach(Variant(groups_), [&](const Variant& g) {
    if (MailingProcessTrayGroup* group = AsGroup(g)) {
      Variant property;
      group->Letters()->SortCollection(Variant("recipientzip"), property, keyField, text);
    }
  });
}

// Rebuilds the tray's list by walking the groups and the letters within each. It sorts nothing
// itself, so SortGroups has to run first for the result to be in sorted order.
void MailingProcessTray::SortLetters() {
  // This reference keeps the old list alive after letters_ is replaced, since the entries are
  // looked up in it while the new list fills.
  const com::ComPtr<benivo::ListItems> before = letters_;
  letters_ = NamedItems();
  com::ForEach(Variant(groups_), [&](const Variant& g) {
    MailingProcessTrayGroup* group = AsGroup(g);
    if (!group) return;
    com::ForEach(Variant(group->Letters()), [&](const Variant& letter) {
      const Variant key(InfoOf(letter, "key"));
      Variant own = before->ItemByKey(key);
      // The tray's own entry for the key is preferred, and the group's letter serves when the old
      // list has none. Unlike in AddLetter, a sort entry is asked for.
      AddWithoutSortEntry(*letters_, own.IsEmpty() ? letter : own, key, true);
    });
  });
}

namespace {
// Like GroupMembers, this only puts accessors over the fields of the base class so that the
// dispatch table can bind them.
class TrayMembers : public MailingProcessTray {
 public:
// Makes the getter and setter pair for one text field. The macro is undefined after the list, so a
// new text property needs its line inside it and an entry in Table.
#define BV_TRAY_TEXT(Name, field)                       \
  std::string Get##Name() const { return field; }       \
  void Set##Name(const std::string& v) { field = v; }
  BV_TRAY_TEXT(Key, key)
  BV_TRAY_TEXT(Display, display)
  BV_TRAY_TEXT(DestinationLine, destinationLine)
  BV_TRAY_TEXT(DestinationLineZip, destinationLineZip)
  BV_TRAY_TEXT(ContentLine, contentLine)
  BV_TRAY_TEXT(OriginLine, originLine)
  BV_TRAY_TEXT(Barcode, barcode)
  BV_TRAY_TEXT(OptionFilename, optionFilename)
  BV_TRAY_TEXT(TrayLevel, trayLevel)
  BV_TRAY_TEXT(TrayZip, trayZip)
  BV_TRAY_TEXT(TrayPriceCategory, trayPriceCategory)
#undef BV_TRAY_TEXT
  std::int32_t GetMinimum() const { return minimum; }
  void SetMinimum(std::int32_t v) { minimum = v; }
  std::int32_t GetMaximum() const { return maximum; }
  void SetMaximum(std::int32_t v) { maximum = v; }
  std::int32_t GetTrayNumber() const { return trayNumber; }
  void SetTrayNumber(std::int32_t v) { trayNumber = v; }
  std::int16_t GetTrayType() const { return trayType; }
  void SetTrayType(std::int16_t v) { trayType = v; }
  std::int16_t GetTraySize() const { return traySize; }
  void SetTraySize(std::int16_t v) { traySize = v; }
  Variant GetOptionItems() const { return optionItems; }
  void SetOptionItems(const Variant& v) {
    // Checked before the assignment, so a refused value leaves the present option items in place.
    if (!v.Deref().IsObject()) com::RaiseTypeMismatch("MailingProcessTray");
    optionItems = v.Deref();
  }
};
}  // namespace

const com::DispatchTable& MailingProcessTray::Table() const {
  using T = TrayMembers;
  // OptionItems is bound as a Get and a PutRef because it holds an object, which is assigned by
  // reference and not as a plain value.
  static const auto t = com::DispatchTable::Build<T>("MailingProcessTray")
                            .Property("Key", &T::GetKey, &T::SetKey)
                            .Property("Display", &T::GetDisplay, &T::SetDisplay)
                            .Property("DestinationLine", &T::GetDestinationLine, &T::SetDestinationLine)
                            .Property("DestinationLineZip", &T::GetDestinationLineZip, &T::SetDestinationLineZip)
                            .Property("ContentLine", &T::GetContentLine, &T::SetContentLine)
                            .Property("OriginLine", &T::GetOriginLine, &T::SetOriginLine)
                            .Property("Barcode", &T::GetBarcode, &T::SetBarcode)
                            .Property("Minimum", &T::GetMinimum, &T::SetMinimum)
                            .Property("Maximum", &T::GetMaximum, &T::SetMaximum)
                            .Get("OptionItems", &T::GetOptionItems)
                            .PutRef("OptionItems", &T::SetOptionItems)
                            .Property("OptionFilename", &T::GetOptionFilename, &T::SetOptionFilename)
                            .Property("TrayType", &T::GetTrayType, &T::SetTrayType)
                            .Property("TrayNumber", &T::GetTrayNumber, &T::SetTrayNumber)
                            .Property("TrayLevel", &T::GetTrayLevel, &T::SetTrayLevel)
                            .Property("TraySize", &T::GetTraySize, &T::SetTraySize)
                            .Property("TrayZip", &T::GetTrayZip, &T::SetTrayZip)
                            .Property("TrayPriceCategory", &T::GetTrayPriceCategory, &T::SetTrayPriceCategory)
                            .Get("Letters", &T::Letters)
                            .Get("LetterGroups", &T::LetterGroups)
                            .Method("AddLetter", &T::AddLetter)
                            .Method("RemoveLetter", &T::RemoveLetter)
                            .Method("LetterCount", &T::LetterCount)
                            .Method("SortLetters", &T::SortLetters)
                            .Method("SortGroups", &T::SortGroups)
                            .Done();
  return t;
}

// ---- the tray collection ----

MailingProcessTrays::MailingProcessTrays()
    : items_(com::MakeObject<com::Collection>()), deleted_(com::MakeObject<com::Collection>()) {}

// Positions count from 1, and without a before or after key the tray goes to the end. With trays
// A, B and C, before B gives position 2 and after B gives 3. If both keys are given, beforekey
// wins.
void MailingProcessTrays::Add(const Variant& oObject, Variant& sKey, const Variant& CreateSortArray,
                              const Variant& beforekey, const Variant& afterkey) {
  const std::string key = Text(sKey);
  std::size_t position = items_->Count() + 1;
  const std::string before = Text(beforekey), after = Text(afterkey);
  if (!before.empty()) {
    items_->Item(std::string_view(before));  // an absent key: the collection's error
    position = items_->IndexOf(before);
  } else if (!after.empty()) {
    items_->Item(std::string_view(after));
    position = items_->IndexOf(after) + 1;
  }
  items_->Insert(position, oObject.Deref(), std::string_view(key));
  // Leaving the flag out means true, while an explicit Empty means false. With false the tray is
  // in the collection but gets no slot in sorted_.
  if (!benivo::OptionalFlag(CreateSortArray, true)) return;
  const std::size_t count = items_->Count();
  // Slot 0 stays unused, so the slots match a count from 1. The first tray sizes the array to 102,
  // enough up to slot 101; the 102nd tray enlarges it to 203. Growing in steps spares a resize for
  // each tray.
  if (count == 1 || count + 1 > sorted_.size()) sorted_.resize(count + 101);
  // The slot follows the count and not the position: a tray inserted in front of two others still
  // goes into slot 3.
  sorted_[count] = oObject.Deref();
}

Variant MailingProcessTrays::Item(const Variant& vntIndex) const { return items_->Lookup(vntIndex.Deref()); }

// The key is always read as text, so the number 2 looks for the key "2" and not for the second
// tray. An absent key gives Empty instead of an error.
Variant MailingProcessTrays::ItemByKey(const Variant& vntKey) const {
  const Variant* found = items_->Find(Text(vntKey));
  return found ? *found : Variant();
}

// The array includes the unused slot 0 and the spare slots behind the trays, so a reader must test
// each element for an object, as Sort does.
Variant MailingProcessTrays::SortedItems() const { return Variant(com::SafeArray::FromVector(sorted_)); }

void MailingProcessTrays::Remove(const Variant& vntIndexKey, const Variant& AddToDeleted) {
  // The tray is fetched before the removal, because deleted_ may need it afterwards.
  Variant item = items_->Lookup(vntIndexKey.Deref());
  const Variant& index = vntIndexKey.Deref();
  // A string is a key and anything else a position from 1: "2" removes the tray with that key, 2
  // removes the second tray.
  const std::size_t position =
      index.IsString() ? items_->IndexOf(index.RawString()) : static_cast<std::size_t>(index.ToInt32());
  items_->Remove(position);
  if (benivo::OptionalFlag(AddToDeleted, true)) deleted_->Add(std::move(item));
}

// Turning the key into text makes Remove take its key branch, so a numeric key is not mistaken for
// a position.
void MailingProcessTrays::RemoveByKey(const Variant& vntKey, const Variant& AddToDeleted) {
  Remove(Variant(Text(vntKey)), AddToDeleted);
}

// Takes the first tray until none is left, so the trays reach DeletedItems in their present order.
void MailingProcessTrays::RemoveAll() {
  while (items_->Count() > 0) Remove(Variant(std::int32_t{1}), Variant(true));
}

// Reorders sorted_ only; the order of items_, which NumberTrays and Keys follow, stays as it is.
// Columns left out are skipped, so one, two or three may be given.
void MailingProcessTrays::Sort(const Variant& SortColumn, const Variant& SortColumn2, const Variant& SortColumn3) {
  std::vector<std::string> columns;
  for (const Variant* c : {&SortColumn, &SortColumn2, &SortColumn3})
    if (Given(*c)) columns.push_back(Text(*c));
  // The column values are read once for each tray, so the comparisons need no property calls.
  struct Row {
    Variant tray;
    std::vector<std::string> values;
  };
  std::vector<Row> rows;
  for (std::size_t i = 1; i < sorted_.size(); ++i) {
    if (!sorted_[i].IsObject()) continue;
    Row row{sorted_[i], {}};
    for (const std::string& c : columns) row.values.push_back(TrayText(sorted_[i], c));
    rows.push_back(std::move(row));
  }
  // The first column that differs decides, and trays equal in all of them keep their order. Values
  // compare as text, so "10" comes before "9".
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    for (std::size_t c = 0; c < a.values.size(); ++c)
      if (int r = com::CompareBinary(a.values[c], b.values[c])) return r < 0;
    return false;
  });
  // The same slots are tested for an object as when the rows were gathered, so each finds a row.
  // Slot starts at 1, which makes rows[0] the first to be placed.
  std::size_t slot = 1;
  for (std::size_t i = 1; i < sorted_.size(); ++i)
    if (sorted_[i].IsObject()) sorted_[i] = std::move(rows[slot++ - 1].tray);
}

// Reorders items_ itself, by level and then by destination ZIP, and leaves sorted_ alone.
// NumberTrays numbers by this order, so it belongs after this call.
void MailingProcessTrays::SortByTrayLevel() {
  Trace("SortByTrayLevel()");
  Trace("SortByTrayLevel() SortCollectionByDestinationZip");
  struct Row {
    Variant tray;
    std::string zip, key;
    int rank;
  };
  std::vector<Row> rows;
  rows.reserve(items_->Count());
  for (const Variant& tray : items_->Items())
    rows.push_back({tray, TrayText(tray, "DestinationLineZip"), TrayText(tray, "Key"), TrayLevelRank(TrayText(tray, "TrayLevel"))});
  // The lesser key is sorted first. Trays of rank 2 with ZIP 55301, rank 0 with 90001 and rank 2
  // with 04609 become 04609, 55301, 90001 here; the sort by level then gives 90001, 04609, 55301.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return com::CompareBinary(a.zip, b.zip) < 0; });
  {
    // The ZIP order holds every tray under "FK=" and its Key, those of no known level too: two
    // trays of one Key fail here (457), before the level passes, and the trays stay as they were.
    auto byZip = com::MakeObject<com::Collection>();
    for (const Row& row : rows) byZip->Add(row.tray, "FK=" + row.key);
  }
  Trace("SortByTrayLevel() SortByTrayLevel");
  // The six passes, one per level, keep the ZIP order within a level: a stable sort by level.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    // As unsigned, the rank -1 becomes the largest value, so trays of no known level fall behind
    // rank 5.
    return static_cast<unsigned>(a.rank) < static_cast<unsigned>(b.rank);
  });
  // Built aside and swapped in at the end, so an error while adding leaves items_ whole. Each tray
  // is now filed under its Key property, even if it was added under another key. Trays without a
  // rank are not carried over.
  auto rebuilt = com::MakeObject<com::Collection>();
  for (Row& row : rows)
    if (row.rank >= 0) rebuilt->Add(std::move(row.tray), row.key);
  items_ = rebuilt;
}

void MailingProcessTrays::SortTrayContents() {
  // The loop runs over a copy, so a tray's sort methods, which may be another object's code,
  // cannot upset it by changing the collection.
  const std::vector<Variant> trays(items_->begin(), items_->end());
  for (const Variant& tray : trays) {
    if (MailingProcessTray* t = AsTray(tray)) {
      // The order matters: SortLetters copies the order that SortGroups has just made. The calls
      // by name below keep to it too.
      t->SortGroups();
      t->SortLetters();
    } else {
      com::Call(tray, "SortGroups");
      com::Call(tray, "SortLetters");
    }
  }
}

// Numbers run from 1 in the collection's present order and overwrite earlier ones, so they are out
// of date once trays are added, removed or sorted.
void MailingProcessTrays::NumberTrays() {
  std::int32_t number = 0;
  for (const Variant& tray : items_->Items()) {
    ++number;
    if (MailingProcessTray* t = AsTray(tray)) t->trayNumber = number;
    else com::Put(tray, "TrayNumber", number);
  }
}

// These are the trays' own Key properties, which can differ from the keys they were added under.
std::vector<std::string> MailingProcessTrays::Keys() const {
  std::vector<std::string> keys;
  for (const Variant& tray : items_->Items()) keys.push_back(TrayText(tray, "Key"));
  return keys;
}

const com::DispatchTable& MailingProcessTrays::Table() const {
  using T = MailingProcessTrays;
  // The lambda gives the builder a name, since KeyedListMembers adds the shared list members to an
  // existing builder, and runs once, on the first call.
  static const auto t = [] {
    auto b = com::DispatchTable::Build<T>("MailingProcessTrays");
    // The enumerator answers by the name NewEnum as well as by its DISPID.
    return benivo::KeyedListMembers<T>(b, "NewEnum")
        .Get("DeletedItems", &T::DeletedItems)
        .Method("Sort", &T::Sort)
        .Method("SortByTrayLevel", &T::SortByTrayLevel)
        .Method("SortTrayContents", &T::SortTrayContents)
        .Method("NumberTrays", &T::NumberTrays)
        .Done();
  }();
  return t;
}

// Clients create these classes by ProgID or class identifier, so both must stay the same for a
// class once it is in use.
void RegisterPresortClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<MailingProcessTray>("Donors.MailingProcessTray.1", com::MakeGuid("6E2C51A8-3D47-4B90-9F16-2A8D0C7E5B01"));
  registry.RegisterClass<MailingProcessTrayGroup>("Donors.MailingProcessTrayGroup.1",
                                                  com::MakeGuid("6E2C51A8-3D47-4B90-9F16-2A8D0C7E5B02"));
  registry.RegisterClass<MailingProcessTrays>("Donors.MailingProcessTrays.1", com::MakeGuid("6E2C51A8-3D47-4B90-9F16-2A8D0C7E5B03"));
}

}  // namespace donors::mailinglists
