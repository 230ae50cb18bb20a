// Postal presort trays: the trays a presorted letter mailing is delivered in, the rate groups
// inside each tray and the tray collection of a mailing job. The mailing pages decide which
// letter goes into which tray (from the labelling lists, see LabellingLists.h) and fill the
// model through the job (`MailingProcess.GetTray`, `GetNewTrayItem`); these classes keep the
// letters, order them and number the trays.
//
// - A letter is a merge item (`benivo::ListItem`, or any object answering `Info`); it stands in
//   its tray's `Letters` under its `Info("key")`, and, when its `Info("group")` is not empty, as
//   the same object in the `Letters` of the tray's group of that name (group names compare
//   without regard to case). A group exists only while it holds a letter.
// - `SortGroups` orders the groups by name and each group's letters by `Info("recipientzip")`
//   (ordinal text, stable); `SortLetters` rebuilds the tray's `Letters` from the groups, so a
//   letter without a group does not stay in the sorted tray.
// - `SortByTrayLevel` orders the trays by `DestinationLineZip` (ordinal text, stable) and then
//   by level: "5DGS", "5DG", "3DGS", "3DG", "AADC", "MAAD". A tray of any other level leaves
//   the collection (it is not put among the deleted items). `NumberTrays` numbers the current
//   order 1, 2, 3 …. Because both sorts can leave letters out, the pages compare the letters
//   they filed with those the sorted trays hold, and name every letter left out to the user.
//
// All sorts are stable O(n log n) with the same comparisons as an ordered re-insertion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "com/registry.h"
#include "com/variant.h"
#include "procedures/ListItems.h"

namespace donors::mailinglists {

// The six presort levels in the order the trays go to the post office.
inline constexpr const char* kTrayLevels[6] = {"5DGS", "5DG", "3DGS", "3DG", "AADC", "MAAD"};
// The position of `level` in kTrayLevels (exact, case-sensitive), or -1.
int TrayLevelRank(const std::string& level);

class MailingProcessTrayGroup : public com::Object {
 public:
  MailingProcessTrayGroup();
  std::string key, rategroup;

  com::ComPtr<benivo::ListItems> Letters() const { return letters_; }
  void AddLetter(const com::Variant& Letter, const com::Variant& Key);
  void RemoveLetter(const com::Variant& Key);
  com::Variant LetterCount() const { return com::Variant(letters_->Count()); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingProcessTrayGroup"; }

 private:
  com::ComPtr<benivo::ListItems> letters_;
};

class MailingProcessTray : public com::Object {
 public:
  MailingProcessTray();
  std::string key, display, destinationLine, destinationLineZip, contentLine, originLine, barcode;
  std::int32_t minimum = 0, maximum = 0;
  com::Variant optionItems;  // a keyed collection the pages keep their tray options in
  std::string optionFilename;
  std::int16_t trayType = 1;
  std::int32_t trayNumber = 0;
  std::string trayLevel;
  std::int16_t traySize = 1;
  std::string trayZip, trayPriceCategory;

  com::ComPtr<benivo::ListItems> Letters() const { return letters_; }
  com::ComPtr<benivo::ListItems> LetterGroups() const { return groups_; }
  // Adds the letter under Key, and to the group its Info("group") names (made on first use).
  // A duplicate key fails; nothing after the letter is in the tray fails the call.
  void AddLetter(const com::Variant& Letter, const com::Variant& Key);
  // Removes the letter from its group (the given one, else its own; an emptied group goes) and
  // from the tray, by its Info("key"); a key that is not there fails with the collection's error.
  void RemoveLetter(const com::Variant& Letter, const com::Variant& groupkey);
  com::Variant LetterCount() const { return com::Variant(letters_->Count()); }
  void SortLetters();
  void SortGroups();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingProcessTray"; }

 private:
  com::ComPtr<benivo::ListItems> letters_, groups_;
};

class MailingProcessTrays : public com::Object {
 public:
  MailingProcessTrays();

  // Before the item keyed `beforekey`, else after the one keyed `afterkey`, else at the end;
  // an absent before/after key or a duplicate key fails with the collection's error. The item
  // goes into the sorted items unless CreateSortArray is False (omitted counts as True, an
  // explicit Empty or Null as False).
  void Add(const com::Variant& oObject, com::Variant& sKey, const com::Variant& CreateSortArray,
           const com::Variant& beforekey, const com::Variant& afterkey);
  com::Variant Item(const com::Variant& vntIndex) const;
  com::Variant ItemByKey(const com::Variant& vntKey) const;
  com::Variant SortedItems() const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  // Into the deleted items unless AddToDeleted is False (read as Add reads CreateSortArray).
  void Remove(const com::Variant& vntIndexKey, const com::Variant& AddToDeleted);
  void RemoveByKey(const com::Variant& vntKey, const com::Variant& AddToDeleted);
  void RemoveAll();
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  com::ComPtr<com::Collection> DeletedItems() const { return deleted_; }
  // Orders the sorted-items array by up to three of the trays' properties, read by name as text.
  void Sort(const com::Variant& SortColumn, const com::Variant& SortColumn2, const com::Variant& SortColumn3);
  void SortByTrayLevel();
  void SortTrayContents();
  void NumberTrays();

  // The trays' keys in order.
  std::vector<std::string> Keys() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingProcessTrays"; }

 private:
  com::ComPtr<com::Collection> items_, deleted_;
  std::vector<com::Variant> sorted_;  // the sorted-items array, indexed from 0
};

// The trays' classes by their ProgIDs ("Donors.MailingProcessTray", "Donors.MailingProcessTrayGroup",
// "Donors.MailingProcessTrays"); "Donors.MailingProcessTemplate" is registered with the job's
// classes, where it is defined.
void RegisterPresortClasses(com::ClassRegistry& registry);

}  // namespace donors::mailinglists
