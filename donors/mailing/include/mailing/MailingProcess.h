// The mailing job: one run of a mailing from its start until the pages have produced the
// letters, e-mails, labels or envelopes. It carries what the mailing is (function, source,
// content, output and discount types), its template and text-keyed settings, the recipients as
// merge items, the counts, the presort trays and the postal labelling lists, and the state of
// the run (prepared, validated, the record lock held for it).
//
// `Validate` ranks every recipient, switches off those whose e-mail address is not valid for an
// e-mail mailing and sets the job's seven problem flags; an empty preference or status counts as
// none, and `ActiveCount` is counted from the items at its end. The progress window of a
// mailing (`ShowProgressDialog`, `CloseProgressDialog`) is the `MailingDialog` controller on
// "mailing-progress.htm"; only the window this code opened is closed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"
#include "mailinglists/Presort.h"

namespace donors::mailing {

// Source, function, content, output and discount types of a job, as the mailing code names them.
enum MailingSources : std::int32_t {
  mailSourceSelectList = 0,
  mailSourceSmartList = 1,
  mailSourceMailingList = 2,
  mailSourceDonor = 3,
  mailSourcePledge = 4,
  mailSourceDonation = 5,
  mailSourceHonorarium = 6,
  mailSourceCustomList = 7,
  mailSourceReceipt = 8,
  mailSourceSoftCredits = 9,
  mailSourceDonorDonations = 10,
  mailSourceDonorPledges = 11,
};
enum MailingFunctions : std::int32_t { mailFunctionSend = 1, mailFunctionLabels = 2, mailFunctionEnvelopes = 3 };
enum MailingContentTypes : std::int32_t {
  contentDonors = -1,
  contentUnknown = 0,
  contentDonations = 2,
  contentPledges = 4,
  contentSoftCredits = 5,
};
// Every output type but e-mail is printed output.
enum MailingOutputTypes : std::int32_t { outputEmail = 4 };
// The postal discount the ZIP check follows: none, presorted mail on five digits, or ZIP+4.
enum MailingDiscountTypes : std::int32_t { discountNone = 0, discountFiveDigit = 1, discountZipPlusFour = 2 };

class MailingProcessTemplate : public com::Object {
 public:
  std::int32_t id = 0, contentType = 0, listId = 0;
  std::string name, content;
  bool isModified = false;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingProcessTemplate"; }
};

using mailinglists::MailingProcessTray;
using mailinglists::MailingProcessTrays;

class MailingProcess : public com::Object {
 public:
  MailingProcess();
  // Drops what the run left for this job alone (ReleaseRunData); the record lock goes with it.
  ~MailingProcess() override;

  // The merge-data preparation of each engine (the Jet and the SQL Server one): it fills the
  // items' merge data and ends with SetPrepared(true). Until one is installed, Prepare reports
  // that the preparation is not there.
  using Preparer = std::function<void(MailingProcess&)>;
  static void SetPreparer(bool sqlServer, Preparer preparer);

  com::Variant GetSettings(const com::Variant& vKey) const;
  void SetSettings(const com::Variant& vKey, const com::Variant& value);
  std::string processGuid, name, originalSourceTypeDescription, listGuid, sortKey;
  bool isNew = false, isDirty = false, isQuickMail = false, populateMailingInfo = false;
  std::int32_t sourceId = 0, sourceType = 0, discountType = 0, contentType = 0, outputType = 0, functionType = 0,
               totalCount = 0, activeCount = 0, outputCount = 0, consolidation = 0;
  com::Date selectionFromDate{0}, selectionToDate{0};

  com::ComPtr<MailingProcessTemplate> Template() const { return template_; }
  bool Prepared() const { return prepared_; }
  void SetPrepared(bool v) { prepared_ = v; }
  void SetMailingLock(const com::Variant& lock) { lock_ = lock.Deref(); }
  bool HoldsLock() const { return lock_.IsObject() && !lock_.IsNothing(); }
  // The table of a converted smart list's donors, made by a start for this job alone (read
  // once by the recipients' builder, which empties the name). It goes when the job goes; a
  // failure to drop it is traced, never raised. The run's rows of the conversion lists 7 and 8
  // under `listGuid` stay.
  std::string customTable;
  void ReleaseRunData();
  com::Variant Items();
  void SetItems(const com::Variant& items);
  bool ItemsLoaded() const { return !items_.IsEmpty(); }
  void Prepare(const com::Variant& ShowDialog);
  void ActivateItem(const com::Variant& vKey, const com::Variant& Active);
  void Reset();
  com::ComPtr<MailingProcessTrays> Trays();
  com::Variant GetTray(const com::Variant& Key, const com::Variant& BeforeTray, const com::Variant& AfterTray);
  com::Variant GetNewTrayItem();
  bool HasBeenValidated() const { return validated_; }
  void Validate();
  // The postal labelling lists, each loaded from the cache folder on first read.
  com::Variant LabellingList(int which);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingProcess"; }

 private:
  // A flag written into the settings, as any write of them, marks the job changed.
  void Setting(const char* key, bool value) { SetSettings(com::Variant(key), com::Variant(value ? "True" : "False")); }
  std::map<std::string, std::string, com::NoCaseLess> settings_;
  com::ComPtr<MailingProcessTemplate> template_ = com::MakeObject<MailingProcessTemplate>();
  com::ComPtr<MailingProcessTrays> trays_;
  com::Variant items_, lock_;
  bool prepared_ = false, validated_ = false;
  com::Variant lists_[6];
};

// The progress window: opens it (unless the host's dialog is already in use) with the
// description or the standard wording and waits until its page has loaded, at most a second;
// closing closes whatever window the host's dialog holds (also one still loading that this
// code opened).
void ShowProgressDialog(const com::Variant& description);
void CloseProgressDialog();

// The progress dialog's controller ("savemailing-progress", "printmailing-progress").
class MailingDialog : public com::Object {
 public:
  com::Variant action, description;
  com::Variant GetAction() const { return action; }
  void SetAction(const com::Variant& v) { action = v.Deref(); }
  com::Variant GetDescription() const { return description; }
  void SetDescription(const com::Variant& v) { description = v.Deref(); }
  com::Variant Create();
  void UpdateProgress(const std::string& ProgressMessage);
  void UpdateDescription(const std::string& Desc);
  void ShowCancelButton(bool Show);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingDialog"; }
};

}  // namespace donors::mailing
