// The mailing manager of the donors module and its records: letter templates (a row of
// donor_mailing_templates) with their collection, the exclusion list the mailing pages keep
// across the steps of a run, and `MailingManage` itself: templates and the default template of a
// content type, mailing-list membership (donor_mailing_lists, one row per member and list GUID),
// the other donors sharing a primary e-mail address, the letters' field definitions, and the
// mail object made by ProgID.
//
// Only an entity that is in the list under no GUID yet is checked: a donor list bound to an e-mail
// service then refuses a donor without a primary address. Adding and removing run in
// one transaction each, with the donors' aggregate texts of donor lists; removing members of the
// acknowledgement lists (2 donations, 4 pledges) clears their flags, one member or all.
// The template members ask for no right (their pages do). A collection's save clears IsNew and
// IsDirty of each template it stored.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"
#include "mailinglists/KeyedCollection.h"
#include "com/strings.h"
#include "procedures/CollectionTemplate.h"

namespace donors::mailing {

class MailingTemplate : public com::Object {
 public:
  bool isNew = false, isDirty = false, historyRecord = true, visible = false;
  std::int32_t id = 0, contentType = 0, listId = 0, order = 0, fkCategory = 0;
  std::string name, content, textContent;

  bool GetIsNew() const { return isNew; }
  void SetIsNew(bool v) { isNew = v; }
  bool GetIsDirty() const { return isDirty; }
  void SetIsDirty(bool v) { isDirty = v; }
  std::int32_t GetId() const { return id; }
  void SetId(std::int32_t v) { id = v; }
  std::string GetName() const { return name; }
  void SetName(const std::string& v) { name = v, isDirty = true; }
  bool GetVisible() const { return visible; }
  void SetVisible(bool v) { visible = v, isDirty = true; }
  std::string GetContent() const { return content; }
  void SetContent(const std::string& v) { content = v, isDirty = true; }
  bool GetHistoryRecord() const { return historyRecord; }
  void SetHistoryRecord(bool v) { historyRecord = v; }
  com::Variant HistoryEntry();
  std::string GetTextContent() const { return textContent; }
  void SetTextContent(const std::string& v) { textContent = v, isDirty = true; }
  std::int32_t GetContentType() const { return contentType; }
  void SetContentType(std::int32_t v) { contentType = v, isDirty = true; }
  std::int32_t GetListId() const { return listId; }
  void SetListId(std::int32_t v) { listId = v, isDirty = true; }
  std::int32_t GetOrder() const { return order; }
  void SetOrder(std::int32_t v) { order = v, isDirty = true; }
  std::int32_t GetFKCategory() const { return fkCategory; }
  void SetFKCategory(std::int32_t v) { fkCategory = v, isDirty = true; }
  // Order as fifteen characters with leading zeros (a minus sign stays inside them).
  std::string SortOrder() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingTemplate"; }

 private:
  com::Variant historyEntry_;
};

// The templates keyed by id, forwarding to the core's collection template.
class MailingTemplates : public mailinglists::KeyedCollection {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingTemplates"; }
};

// Text values under text keys (no regard to case) that the mailing pages keep during a run.
class MailingExcludeList : public com::Object {
 public:
  com::Variant initialized = com::Variant(false), filled = com::Variant(false);
  com::Variant GetInitialized() const { return initialized; }
  void SetInitialized(const com::Variant& v) { initialized = v; }
  com::Variant GetFilled() const { return filled; }
  void SetFilled(const com::Variant& v) { filled = v; }
  void Add(const com::Variant& pKey, const com::Variant& pValue);
  com::Variant GetValue(const com::Variant& pKey) const;
  void Update(const com::Variant& pKey, const com::Variant& pValue);
  void Clear();
  std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingExcludeList"; }

 private:
  std::map<std::string, std::string, com::NoCaseLess> entries_;
};

class MailingManage : public com::Object {
 public:
  com::Variant GetNewItem(const std::string& ListType);
  com::Variant GetSmtpMailingObject();
  // The postal barcode utilities (MailingUtils), made on the first read and kept.
  com::Variant Utils();
  void OpenMailingDialog(const com::Variant& Description);
  void CloseMailingDialog();
  com::Variant GetMailingListItems(const com::Variant& ListContentType, const com::Variant& ListId);
  com::Variant GetMailingListItemsComplete(const com::Variant& ListContentType, const com::Variant& ListId,
                                           const com::Variant& PopulateMailingInfo, const com::Variant& PopulateEmail,
                                           const com::Variant& PageNumber, com::Variant& PagingTotalCount,
                                           const com::Variant& ShowMailingProgressDialog);
  com::Variant GetMailingTemplate(std::int32_t id);
  com::Variant GetMailingTemplates(const com::Variant& ListType, const com::Variant& ListId, const com::Variant& showhidden,
                                   const com::Variant& CategoryId);
  bool IsInMailingList(const com::Variant& EntityId, std::int32_t ListId);
  bool IsInEmailServiceMailingList(const com::Variant& DonorId);
  bool UpdateMailingTemplates(const com::Variant& vMailingTemplates);
  std::int32_t InsertMailingTemplate(const com::Variant& oMailingTemplate, const com::Variant& AddHistory);
  bool UpdateMailingTemplate(const com::Variant& oMailingTemplate);
  bool DeleteMailingTemplate(const com::Variant& oMailingTemplate);
  bool AddToMailingList(const com::Variant& EntityId, std::int32_t ListId, const com::Variant& DisplayError,
                        com::Variant& HandleEmailServiceError, const com::Variant& ListGuid);
  bool RemoveFromMailingList(const com::Variant& EntityId, const com::Variant& ListId, const com::Variant& ListGuid);
  com::Variant GetOtherDonorsWithDonorEmail(const com::Variant& DonorId, const com::Variant& Email);
  com::Variant GetDefaultTemplate(const com::Variant& ContentType, const com::Variant& DisplayErrorMessage);
  // Fills the merge items' fields from their records (Recipients.cpp); True when it went through.
  com::Variant PopulateMailingInfo(const com::Variant& ListContentType, com::Variant& vMailingListItems, com::Variant& flags,
                                   com::Variant& ShowMailingProgressDialog);
  // Starting a mailing from any source (StartMailing.cpp): the job, in the session values, with
  // the host moved to the page where the mailing goes on; Nothing when the start stops.
  com::Variant StartMailingProcess(const com::Variant& MailingFunction, const com::Variant& MailingSource,
                                   const com::Variant& SourceId, const com::Variant& ConvertToType,
                                   const com::Variant& PromptForConversion, const com::Variant& ReceiptReissuePaymentIds,
                                   const com::Variant& MailingCallerUrl, const com::Variant& SelectionFromDate,
                                   const com::Variant& SelectionToDate, const com::Variant& pOriginalSourceTypeDescription,
                                   const com::Variant& pOriginalSourceName, const com::Variant& ListGuid);
  // A ready job for one donor or the e-mail recipients of one saved smart list, without dialogs.
  com::Variant GetDonorMailingProcess(const com::Variant& MailingFunction, const com::Variant& MailingSource,
                                      const com::Variant& SourceId, const com::Variant& ConvertToType);
  // The payments due for a receipt and an honorarium's payments (Selections.cpp). An extra
  // condition comes only from the program's own code, one condition and no second statement.
  com::Variant GetDonationReceipts(bool OnlyCount, const std::string& customWhere = {});
  com::Variant GetHonorariumDonations(std::int32_t HonorariumId, bool OnlyCount, const std::string& customWhere = {});
  // Copies a donations smart list's received payments into a mailing list under ListGuid
  // (Conversions.cpp), one statement for all of them.
  com::Variant LoadDonationMailingListFromSmartList(const com::Variant& SmartList, const com::Variant& MailingListId,
                                                    const com::Variant& CloseDialogOnExit, com::Variant& Canceled,
                                                    const com::Variant& ListGuid);
  com::Variant SaveMailingFieldDefinition(const com::Variant& Definition);
  void UpdateMailingFieldDefinition(const com::Variant& id, const com::Variant& Definition);
  std::string GetMailingFieldDefinition(com::Variant& id);
  void DeleteMailingFieldDefinition(const com::Variant& id);

  // A list's member rows under `listGuid` (a saved list's own: empty), with `addedColumns` after
  // the ids and `joins` after the table.
  static std::string ListContentsStatement(std::int32_t listId, const std::string& listGuid,
                                           const std::string& addedColumns = std::string(),
                                           const std::string& joins = std::string());
  // The server's page of rows `first` to `last` of those members in the order of their display
  // names (whose records still exist).
  static std::string ListContentsPage(std::int32_t listId, std::int32_t type, std::int32_t first, std::int32_t last,
                                      const std::string& listGuid = std::string());

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingManage"; }

 private:
  com::Variant DonationReceiptsMember(const com::Variant& OnlyCount, const com::Variant& CustomWhere);
  com::Variant HonorariumDonationsMember(com::Variant& HonorariumId, const com::Variant& OnlyCount,
                                         const com::Variant& CustomWhere);
  com::Variant utils_;
};

}  // namespace donors::mailing
