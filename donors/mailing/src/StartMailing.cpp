// Starting a mailing (see MailingManage.h): the right for the kind of output, the receipts lock
// and the rebuilt receipts list, the source resolved through the list and conversion dialogs,
// a smart list of donations or pledges converted, the job made and its recipients built, then
// left in the session values with the host moved on. And the dialog-free job of one donor or of
// one smart list's e-mail recipients.
//
// Where this differs from a plain reading of its design, on purpose:
// - the receipts lock counts as held only when the lock object says Locked; a lock that could
//   not be asked for, or was not taken without another user holding it, stops the start; a receipts list picked in the list dialog gets the lock
//   and the selection as the receipts source does; the ids of receipts to reissue are checked
//   before the list is touched, and the list is emptied and refilled in one transaction (an id
//   given twice is written once and its repeat told as the list's duplicate);
// - a conversion into the donation or pledge list runs only when the choice is the list's own
//   type; a conversion of the recipients (and a smart-list job of GetDonorMailingProcess)
//   takes only donors as the target, other targets are refused before any work;
// - a start that takes the receipts lock first lets a previous job go that holds that lock: a
//   receipts start of the same user takes the lock's own row again, and letting the old job go
//   after that would delete the row the new job holds; any other previous job stays in place
//   until the new start's own job replaces it;
// - a letter whose template is gone goes on without one instead of failing on the missing object;
// - a second start while one runs (the window's messages run page scripts) is refused.
#include <algorithm>
#include <vector>

#include "ContactHost.h"
#include "Sources.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "mailing/MailingManage.h"
#include "mailing/MailingProcess.h"
#include "procedures/ListItems.h"
#include "procedures/text.h"
#include "procedures/win_functions.h"

namespace donors::mailing {

using com::Variant;
namespace host = donors::contact;

namespace {

constexpr const char* kJob = "mailing-process-list";
constexpr const char* kReceiptsTitle = "Donation Receipts Mailing";
constexpr const char* kConversionError = "There was an error converting this list.";

bool Given(const Variant& v) {
  const Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty();
}
std::string TextArg(const Variant& v) {
  const Variant& d = v.Deref();
  return !Given(d) || d.IsNull() ? std::string() : d.ToDisplayString();
}
std::int32_t Whole(const Variant& v) {
  const Variant& d = v.Deref();
  if (d.IsMissing()) com::Raise(449, "MailingManage", "Argument not optional");
  return d.ToInt32();
}
Variant Shell() { return com::Get(host::App(), "Shell"); }
Variant Session() { return com::Get(host::App(), "Session"); }
Variant Modules() { return com::Get(host::App(), "Modules"); }
bool Truthy(const Variant& v) { return Given(v) && !v.Deref().IsNull() && v.Deref().ToBool(); }

// The ids of receipts to reissue: the parts between "|" that are not blank, each converted to a
// 32-bit whole number as any number given as text is. All are converted before the list is
// touched, so a part that is no number ends the start with list 3 as it was.
std::vector<std::int32_t> ReissueIds(const std::string& text) {
  std::vector<std::int32_t> ids;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find('|', start);
    const std::string part = benivo::TrimBlanks(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (!part.empty()) ids.push_back(Variant(part).ToInt32());
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return ids;
}

// The receipts lock, or Empty after the message that tells why the start stops. The lock
// service tells a lock held by another user through the host's last error (code 1000 and the
// message with the holder's name filled in); an error of the request itself does not end the
// start here. A lock the service could not take for another reason stops the start as well.
Variant TakeReceiptsLock() {
  const Variant lastError = com::Get(Shell(), "LastError");
  com::Put(lastError, "Code", std::int32_t{0});
  Variant lock;
  std::string failure;
  try {
    lock = com::Call(host::Document(), "GetLock", std::string("mailing"), std::int32_t{3},
                     std::string("Receipts may only be managed by one user at a time.  <<LOCKUSER>> is currently managing receipts."));
  } catch (const com::ComError& e) {
    failure = e.description();
  }
  if (com::Get(lastError, "Code").ToInt32() > 0) {
    com::Put(lastError, "Code", std::int32_t{0});
    host::MsgBox(com::Get(lastError, "Message").ToDisplayString(), kReceiptsTitle);
    return Variant();
  }
  if (failure.empty() && lock.IsObject() && !lock.IsNothing() && com::Get(lock, "Locked").ToBool()) return lock;
  host::MsgBox("The receipts could not be locked for this mailing" + (failure.empty() ? std::string(".") : ": " + failure),
               kReceiptsTitle);
  return Variant();
}

// The payments the user picks for the receipts list; Empty when the dialog was cancelled.
std::vector<std::int32_t> ChosenReceipts(bool& chosen) {
  chosen = false;
  const Variant dialog = com::Call(com::Get(com::Get(Modules(), "Donation"), "Dialogs"), "NewDialog", std::string("receiptmailing"));
  com::Put(dialog, "Title", std::string(kReceiptsTitle));
  com::Put(dialog, "Heading", std::string("Select Donations To Include"));
  std::vector<std::int32_t> ids;
  if (!Truthy(com::Call(dialog, "Create"))) return ids;
  chosen = true;
  ado::RowReader rows(com::Get(dialog, "DonationsRecordSet"));
  for (; !rows.AtEnd(); rows.MoveNext())
    if (Variant id = rows.Value("id"); !id.IsNull()) ids.push_back(id.ToInt32());
  return ids;
}

// List 3 emptied of its own rows and filled with `ids`, in one transaction. An id given again is
// added once and told as the list's duplicate, after the list is written.
void RebuildReceiptsList(std::vector<std::int32_t> ids) {
  std::sort(ids.begin(), ids.end());
  const auto last = std::unique(ids.begin(), ids.end());
  const auto repeats = static_cast<std::size_t>(ids.end() - last);
  ids.erase(last, ids.end());
  host::InTransaction([&] {
    host::Execute("DELETE FROM donor_mailing_lists WHERE FKListId = 3 AND ListGuid = ''");
    for (std::size_t at = 0; at < ids.size(); at += 500) {
      std::string sql = "INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES ";
      for (std::size_t i = at; i < ids.size() && i < at + 500; ++i)
        sql += std::string(i == at ? "" : ", ") + "(3, " + std::to_string(ids[i]) + ", '')";
      host::Execute(sql);
    }
  });
  for (std::size_t i = 0; i < repeats; ++i)
    host::MsgBox("This donor/donation is already in the mailing list you have selected", "Add to Mailing List");
}

std::int32_t TemplateId(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsEmpty() || d.IsNull() || !com::IsNumeric(d) ? 0 : d.ToInt32();
}

// A field name the smart-list registry gave, used as a column of the list's statement.
std::string ColumnName(const std::string& name) {
  if (!benivo::IsColumnName(name)) com::Raise(5, "MailingManage", "The record id field \"" + name + "\" of the pledges lists is not a column name.");
  return name;
}

// The job of the last start in the session values goes (with its lock and its run's rows) when
// it holds the receipts lock; any other job stays until a new job replaces it.
void ReleaseSessionJobWithReceiptsLock() {
  const Variant held = com::Get(Session(), "Value", std::string(kJob));
  const auto* job = held.IsObject() && !held.IsNothing() ? dynamic_cast<MailingProcess*>(held.RawDispatch()) : nullptr;
  if (job && job->HoldsLock()) com::Put(Session(), "Value", std::string(kJob), Variant());
}

struct Start {
  std::int32_t source = 0, function = 0, sourceId = 0, templateId = 0;
  bool haveId = false, progress = true;
  std::string content, listName, sourceName, listGuid;
  std::string noItems = "There are currently no items for this mailing.";
  Variant smartList, lock;
  bool receipts = false;
  std::vector<std::int32_t> receiptIds;
};

}  // namespace

Variant MailingManage::StartMailingProcess(const Variant& MailingFunction, const Variant& MailingSource,
                                           const Variant& SourceId, const Variant& ConvertToType,
                                           const Variant& PromptForConversion, const Variant& ReceiptReissuePaymentIds,
                                           const Variant& MailingCallerUrl, const Variant& SelectionFromDate,
                                           const Variant& SelectionToDate, const Variant& pOriginalSourceTypeDescription,
                                           const Variant& pOriginalSourceName, const Variant& ListGuid) {
  StartGuard guard;
  if (!guard.Entered()) {
    host::MsgBox("A mailing is being started already.  Please wait until it is ready.", "Mailing");
    return Variant::Nothing();
  }
  Start s;
  try {
    // 1–3: the numbers, the page to come back to, the right.
    s.source = Whole(MailingSource);
    s.function = Whole(MailingFunction);
    const std::string caller = TextArg(MailingCallerUrl);
    com::Put(Session(), "Value", std::string("mailing-caller"),
             caller.empty() ? com::Get(com::Get(com::Get(Shell(), "History"), "CurrentTask"), "Url") : Variant(caller));
    const std::string reissueText = TextArg(ReceiptReissuePaymentIds);
    const bool reissue = !reissueText.empty();
    switch (s.function) {
      case mailFunctionLabels:
        if (!host::CheckRight("mailings/printlabels", "print labels", "Print Labels")) return Variant::Nothing();
        break;
      case mailFunctionEnvelopes:
        if (!host::CheckRight("mailings/printenvelopes", "print envelopes", "Print Envelopes")) return Variant::Nothing();
        break;
      case mailFunctionSend:
        if (reissue) {
          const bool edit = host::IsAllowed("donations/edit"), send = host::IsAllowed("mailings/send");
          if (!edit || !send) {
            host::MsgBox("Based on your current security settings, you are not authorized to reissue a receipt.  "
                         "Contact your database administrator",
                         "Not Authorized To Reissue Receipt");
            return Variant::Nothing();
          }
        } else if (!host::CheckRight("mailings/send", "send mail", "Send Mail")) {
          return Variant::Nothing();
        }
        break;
      default:  // no right to ask: the job is built without its merge data and the host stays
        break;
    }
    // Checked before anything is locked or written.
    if (reissue) s.receiptIds = ReissueIds(reissueText);
    s.haveId = Given(SourceId);
    if (s.haveId) s.sourceId = SourceId.Deref().ToInt32();
    s.listGuid = TextArg(ListGuid);

    // 4–5: the receipts lock, the source, the receipt selection.
    auto receiptsSource = [&] { return s.source == mailSourceMailingList && s.haveId && s.sourceId == 3; };
    auto takeReceipts = [&]() -> bool {
      ReleaseSessionJobWithReceiptsLock();
      s.lock = TakeReceiptsLock();
      if (s.lock.IsEmpty()) return false;
      s.receipts = true;
      if (!reissue) {
        bool chosen = false;
        s.receiptIds = ChosenReceipts(chosen);
        if (!chosen) return false;
      }
      return true;
    };
    if (receiptsSource() && !takeReceipts()) return Variant::Nothing();
    switch (s.source) {
      case mailSourceSelectList: {
        const Variant dialog = com::Call(host::ServicesMember("Dialogs"), "NewDialog", std::string("selectlist"));
        com::Put(dialog, "Title", std::string("Send Mail"));
        com::Put(dialog, "Heading", std::string("SELECT LIST"));
        com::Put(dialog, "ListContentType", std::string());
        if (!Truthy(com::Call(dialog, "Create"))) return Variant::Nothing();
        s.sourceId = com::Get(dialog, "ListId").ToInt32();
        s.source = com::Get(dialog, "ListType").ToInt32();
        s.haveId = true;
        // The shared receipts list is never rebuilt without its lock.
        if (receiptsSource() && !takeReceipts()) return Variant::Nothing();
        break;
      }
      case mailSourceDonor: s.content = "-1"; break;
      case mailSourcePledge: s.content = "4"; break;
      case mailSourceDonation: s.content = "2"; break;
      case mailSourceReceipt: s.content = "2"; break;
      case mailSourceSoftCredits: s.content = "5"; break;
      case mailSourceDonorDonations: s.content = "2"; break;
      case mailSourceDonorPledges: s.content = "4"; break;
      default: break;
    }
    // 6–8: the progress window, the list's details, the original source.
    if (s.source == mailSourceDonor || s.source == mailSourcePledge || s.source == mailSourceDonation ||
        s.source == mailSourceReceipt)
      s.progress = false;
    const std::string originalName = TextArg(pOriginalSourceName);
    if (s.source == mailSourceSmartList) {
      s.smartList = com::Call(com::Get(com::Get(Modules(), "sievra"), "ListManager"), "GetList", s.sourceId);
      s.listName = com::Get(s.smartList, "Name").ToDisplayString();
      s.content = std::to_string(GetMailingContentType(com::Get(s.smartList, "ContentType").ToDisplayString()));
      s.sourceName = s.listName;
    } else if (s.source == mailSourceMailingList) {
      const Variant list = com::Call(host::ServicesMember("ListManage"), "GetMailingList", s.sourceId);
      s.listName = com::Get(list, "Name").ToDisplayString();
      s.content = com::Get(list, "ContentType").ToDisplayString();
      s.templateId = TemplateId(com::Get(list, "FKtemplate"));
      s.sourceName = originalName.empty() ? s.listName : originalName;
    }
    const std::string originalSourceType = std::to_string(s.source);

    // 9: a smart list of donations or pledges taken over into list 7 or 8.
    const std::int32_t contentNumber = com::IsNumeric(Variant(s.content)) ? Variant(s.content).ToInt32() : 0x7fffffff;
    Variant convertTo = Given(ConvertToType) ? ConvertToType.Deref() : Variant();
    auto intoList = [&](std::int32_t type) -> bool {
      if (s.source != mailSourceSmartList) return true;  // only a smart list has records to take over
      // The rows of this run stay in list 7 or 8 under its own tag, after the job too.
      s.listGuid = benivo::modWinFunctions::CreateGuidString();
      if (type == contentDonations) {
        Variant declined(false);
        if (!Truthy(LoadDonationMailingListFromSmartList(s.smartList, Variant(std::int32_t{7}), Variant(false),
                                                         declined, Variant(s.listGuid))) ||
            Truthy(declined))
          return false;
        s.sourceId = 7;
      } else {
        const std::string field = ColumnName(
            com::Get(com::Call(com::Get(com::Get(com::Get(Modules(), "Benivo"), "Sievra"), "Types"), "Item",
                               std::string("pledges")),
                     "RecordIdField")
                .ToDisplayString());
        // The smart list offers each of its records to the mailing manager, all in one transaction.
        Variant unused;
        com::Call(s.smartList, "AddToMailingList", std::int32_t{8}, field, com::Missing(), Variant::ByRef(unused),
                  Variant(s.listGuid));
        s.sourceId = 8;
      }
      s.source = mailSourceMailingList;
      return true;
    };
    auto stop = [&] {
      CloseProgressDialog();
      return Variant::Nothing();
    };
    const bool prompt = Truthy(PromptForConversion);
    if (prompt || Given(convertTo)) {
      if (prompt && (contentNumber == contentDonations || contentNumber == contentPledges)) {
        const Variant dialog = com::Call(host::ServicesMember("Dialogs"), "NewDialog", std::string("mailingconversiondialog"));
        com::Put(dialog, "Title", std::string("Choose Mailing Type"));
        com::Put(dialog, "Heading", std::string("MAILING TYPE"));
        com::Put(dialog, "SmartListType", s.content);
        if (!Truthy(com::Call(dialog, "Create"))) return stop();
        if (s.progress) ShowProgressDialog(Variant(""));
        convertTo = com::Get(dialog, "MailingContentType");
      } else if (!prompt && (contentNumber == contentDonations || contentNumber == contentPledges) && s.progress &&
                 com::IsNumeric(convertTo) && convertTo.ToInt32() == contentNumber) {
        ShowProgressDialog(Variant(""));
      }
      if (com::IsNumeric(convertTo) && convertTo.ToInt32() == contentNumber &&
          (contentNumber == contentDonations || contentNumber == contentPledges) && !intoList(contentNumber))
        return stop();
      if (s.source == mailSourceMailingList)
        s.templateId = TemplateId(com::Get(com::Call(host::ServicesMember("ListManage"), "GetMailingList", s.sourceId),
                                           "FKtemplate"));
    }
    // 10–11: the progress window; honorarium, soft credits, the receipts list.
    if (s.progress) ShowProgressDialog(Variant(""));
    if (s.source == mailSourceHonorarium) {
      const Variant honorarium =
          com::Call(com::Get(com::Get(Modules(), "Donation"), "AttributeManage"), "GetHonorarium", s.sourceId);
      s.listName = s.sourceName = com::Get(honorarium, "Title").ToDisplayString();
      s.content = com::Get(honorarium, "ContentType").ToDisplayString();
      s.noItems = "There are no donors to notify for this honorarium/memorial.  You may add donors to notify by editing "
                  "the honorarium/memorial in the Settings area";
    } else if (s.source == mailSourceSoftCredits) {
      s.listName = s.sourceName = "Soft-Credit Thank You Letters";
      s.content = "5";
    } else if (s.receipts) {
      RebuildReceiptsList(s.receiptIds);
    }
    // 12–13: the template and the job.
    if (s.source != mailSourceMailingList) s.templateId = TemplateId(GetDefaultTemplate(Variant(s.content), Variant(true)));
    auto job = com::MakeObject<MailingProcess>();
    job->listGuid = s.listGuid;
    job->sourceId = s.sourceId;
    job->sourceType = s.source;
    if (reissue) job->name = s.sourceName = "Reissue Receipt";
    else job->name = originalName.empty() ? s.listName : originalName;
    if (const std::string d = TextArg(pOriginalSourceTypeDescription); !d.empty()) job->originalSourceTypeDescription = d;
    job->contentType = com::IsNumeric(Variant(s.content)) ? Variant(s.content).ToInt32() : 0;
    job->Template()->id = s.templateId;
    job->functionType = s.function;
    if (s.source == mailSourceHonorarium || s.source == mailSourceDonorDonations || s.source == mailSourceDonorPledges) {
      if (Given(SelectionFromDate)) job->selectionFromDate = SelectionFromDate.Deref().ToDate();
      if (Given(SelectionToDate)) job->selectionToDate = SelectionToDate.Deref().ToDate();
    }
    if (s.receipts) job->SetMailingLock(s.lock);
    s.lock = Variant();
    if (s.source == mailSourceDonation) job->consolidation = 0;
    if (s.source == mailSourceReceipt) job->consolidation = 2;

    // 14: the recipients converted to donors.
    if (Given(convertTo)) {
      const std::int32_t target = convertTo.ToInt32();
      if ((job->contentType == contentDonations || job->contentType == contentPledges) && job->contentType != target) {
        if (!ConvertList(*job)) {
          host::MsgBox(kConversionError, "Error Converting");
          CloseProgressDialog();
          return Variant::Nothing();
        }
        job->sourceType = mailSourceCustomList;
        job->contentType = target;
        job->Template()->id = TemplateId(GetDefaultTemplate(Variant(target), Variant(true)));
      }
    }
    // 15–17: the recipients.
    if (!GetMailingInfo(*job)) {
      CloseProgressDialog();
      return Variant::Nothing();
    }
    job->SetSettings(Variant("original-source-type"), Variant(originalSourceType));
    const bool named = s.source == mailSourceDonor || s.source == mailSourcePledge || s.source == mailSourceDonation ||
                       s.source == mailSourceReceipt || s.source == mailSourceDonorDonations ||
                       s.source == mailSourceDonorPledges;
    job->SetSettings(Variant("original-source-name"), Variant(named ? job->name : s.sourceName));
    const std::int32_t count = com::Get(job->Items(), "Count").ToInt32();
    job->activeCount = count;
    CloseProgressDialog();
    if (count < 1) {
      host::MsgBox(s.noItems, "Mailing");
      return Variant::Nothing();
    }
    // 18–20: the session values and the page where the mailing goes on.
    com::PutRef(Session(), "Value", std::string(kJob), Variant(job));
    switch (s.function) {
      case mailFunctionLabels: com::Call(Shell(), "Navigate", std::string("quorvane://donor/mailing-labels")); break;
      case mailFunctionEnvelopes: com::Call(Shell(), "Navigate", std::string("quorvane://donor/mailing-envelopes")); break;
      case mailFunctionSend:
        if (job->Template()->id > 0) {
          const Variant t = GetMailingTemplate(job->Template()->id);
          if (t.IsObject() && !t.IsNothing()) {
            job->Template()->id = com::Get(t, "id").ToInt32();
            job->Template()->content = com::Get(t, "Content").ToDisplayString();
            job->Template()->name = com::Get(t, "Name").ToDisplayString();
          }
          host::DoEvents();  // once, whenever the last breath was
        }
        com::Call(Shell(), "Navigate", std::string("quorvane://donor/mailing-edit-options"));
        break;
      default: break;
    }
    return Variant(job);
  } catch (const com::ComError& e) {
    CloseProgressDialog();
    host::ReportUnexpected(host::SourceMessage("StartMailingProcess", e));
    return Variant::Nothing();
  }
}

Variant MailingManage::GetDonorMailingProcess(const Variant& MailingFunction, const Variant& MailingSource,
                                              const Variant& SourceId, const Variant& ConvertToType) {
  try {
    const std::int32_t function = Whole(MailingFunction), source = Whole(MailingSource);
    if (!host::CheckRight("mailings/send", "send mail", "Send Mail")) return Variant::Nothing();
    const std::int32_t donorTemplate = TemplateId(GetDefaultTemplate(Variant("-1"), Variant(true)));
    auto job = com::MakeObject<MailingProcess>();
    auto items = com::MakeObject<benivo::ListItems>();
    auto add = [&](std::int32_t listId, const Variant& donor) {
      auto item = com::MakeObject<benivo::ListItem>();
      item->SetFKListId(listId);
      item->SetFKEntityId(donor.ToInt32());
      item->SetInfo(Variant("guid"), donor);
      item->SetActive(true);
      item->SetVisible(false);
      item->SetIsDirty(false);
      Variant key(std::to_string(donor.ToInt32())), sortArray(true);
      items->Add(Variant(item), key, sortArray);
    };
    auto trace = [](const std::string& line) {
      com::Call(Shell(), "Trace", std::string("MAILING"), line);
    };
    if (source == mailSourceDonor) {
      job->sourceId = Whole(SourceId);
      job->sourceType = mailSourceDonor;
      job->contentType = contentDonors;
      job->Template()->id = donorTemplate;
      job->functionType = function;
      {
        const Variant donor = com::Call(host::ServicesMember("DonorManage"), "GetDonor", job->sourceId);
        if (!donor.IsObject() || donor.IsNothing())
          com::Raise(91, "MailingManage", "Object variable or With block variable not set");
        job->name = com::Get(donor, "Display").ToDisplayString();
      }
      add(job->sourceId, Variant(job->sourceId));
      Variant collection(items), flags, show(false);
      // Merge data that failed to load (the failure was reported) gives no job: a job without
      // them would go on as ready and mail a letter with empty fields.
      if (!PopulateMailingInfo(Variant(contentDonors), collection, flags, show).ToBool()) return Variant::Nothing();
      job->SetItems(collection);
    } else if (source == mailSourceSmartList) {
      // The list's rows are donors: they are mailed as donors and nothing else.
      if (Given(ConvertToType) && ConvertToType.Deref().ToInt32() != contentDonors) {
        host::MsgBox(kConversionError, "Error Converting");
        return Variant::Nothing();
      }
      job->sourceId = Whole(SourceId);
      job->sourceType = mailSourceSmartList;
      job->contentType = contentDonors;
      const Variant list = com::Call(com::Get(com::Get(Modules(), "sievra"), "ListManager"), "CreateList");
      com::Call(list, "Load", job->sourceId);
      job->name = com::Get(list, "Name").ToDisplayString();
      com::Put(list, "SelectXML",
               std::string("<select>    <field key=\"donor_queryid\" />    <field key=\"donor_email\" /></select>"));
      const Variant itemList = com::Get(list, "ItemList");
      if (itemList.IsObject() && !itemList.IsNothing()) {
        com::Put(itemList, "BaseSort", std::string("donor_queryid"));
        ado::RowReader rows(com::Get(itemList, "Recordset"));
        if (!rows.AtEnd()) {
          const std::size_t idColumn = rows.Column("donor_queryid"), emailColumn = rows.Column("donor_email");
          std::int64_t last = -1;
          for (; !rows.AtEnd(); rows.MoveNext()) {
            Breathe();
            const Variant email = rows.Value(emailColumn), donor = rows.Value(idColumn);
            if (email.IsNull() || email.ToDisplayString().empty() || donor.IsNull() || donor.ToInt32() == last) continue;
            last = donor.ToInt32();
            add(job->sourceId, donor);
          }
        }
      }
      job->SetItems(Variant(items));
      trace("Preparing for Smartlist");
      job->Template()->id = TemplateId(GetDefaultTemplate(Variant(job->contentType), Variant(true)));
      job->functionType = function;
      for (const auto& [label, value] :
           std::vector<std::pair<const char*, std::string>>{{"SourceId", std::to_string(job->sourceId)},
                                                            {"SourceType", std::to_string(job->sourceType)},
                                                            {"Name", job->name},
                                                            {"ContentType", std::to_string(job->contentType)},
                                                            {"Template.id", std::to_string(job->Template()->id)},
                                                            {"FunctionType", std::to_string(job->functionType)},
                                                            {"SourceId", std::to_string(job->sourceId)},
                                                            {"Count", std::to_string(items->Count())}})
        trace(std::string("MailingProcess ") + label + ": " + value);
    }
    job->SetSettings(Variant("original-source-type"), Variant(std::to_string(source)));
    job->SetSettings(Variant("original-source-name"), Variant(job->name));
    job->activeCount = com::Get(job->Items(), "Count").ToInt32();
    return Variant(job);
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetDonorMailingProcess", e));
    return Variant::Nothing();
  }
}

}  // namespace donors::mailing
