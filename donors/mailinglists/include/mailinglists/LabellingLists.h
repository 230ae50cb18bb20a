// The postal labelling lists a presort is built from, and the choice of a letter's tray.
//
// Each of the six lists (lists/mailing-*.xml, installed in the cache's "lists" folder, where
// `MailingProcess.SchemeCS`, `L002A`, … load them) is one level of tray:
//
//   <labellinglist id="L801B" level="AADC" description="…">
//     <row zip="550 551 553" destination="AADC MINNEAPOLIS MN 553" destinationzip="55301"
//          content="FCM LTR AADC AUTO"/>
//   </labellinglist>
//
// `zip` names, separated by blanks, the 5-digit ZIP Codes or 3-digit prefixes the row's tray
// takes, or "*" for every ZIP; `destination` and `content` are the tray label's first two lines
// and `destinationzip` the ZIP by which trays are ordered.
//
// `PresortScheme` ("Donors.PresortScheme") holds the lists: `Load(document)` adds one (a DOM
// document or its path); `FileLetter(Trays, Letter)` puts a letter into the tray of the first
// level, in presort order, whose list takes its Info("recipientzip") — the tray keyed by level and
// destination ZIP, made with its label lines when it is new — and answers that tray, or Nothing
// when no list takes the ZIP (the page names such letters to the user).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/registry.h"
#include "com/variant.h"

namespace donors::mailinglists {

class MailingProcessTrays;

struct LabellingRow {
  std::vector<std::string> zips;  // 5-digit codes, 3-digit prefixes or "*"
  std::string destination, destinationZip, content;
};

struct LabellingList {
  std::string id, level, description;
  std::vector<LabellingRow> rows;
};

// Reads a list from a loaded DOM document; a document without the root element or without a
// level says so (error 5, with the list's id when it has one).
LabellingList ReadLabellingList(const com::Variant& document);

// The tray a ZIP goes to.
struct TrayChoice {
  std::string level, key;
  const LabellingRow* row = nullptr;
};

class PresortScheme : public com::Object {
 public:
  void Add(LabellingList list);
  void Load(const com::Variant& document);
  // The first level, in presort order, whose list takes the ZIP (its first five digits).
  std::optional<TrayChoice> TrayFor(const std::string& zip) const;
  com::Variant FileLetter(const com::Variant& Trays, const com::Variant& Letter);
  std::int32_t ListCount() const { return static_cast<std::int32_t>(lists_.size()); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "PresortScheme"; }

 private:
  std::vector<LabellingList> lists_;
};

void RegisterLabellingClasses(com::ClassRegistry& registry);

}  // namespace donors::mailinglists
