// The mailing job, its validation and its progress window (see MailingProcess.h).
#include "mailing/MailingProcess.h"

#include <cctype>

#include "ContactHost.h"
#include "Sources.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "donorsmodule/modCommon.h"
#include "procedures/ListItems.h"
#include "procedures/accessors.h"
#include "procedures/text.h"
#include "procedures/win_functions.h"

namespace donors::mailing {

using com::Variant;
namespace host = donors::contact;

namespace {

MailingProcess::Preparer& PreparerFor(bool sqlServer) {
  static MailingProcess::Preparer jet, server;
  return sqlServer ? server : jet;
}

void Trace(const std::string& line) {
  com::Call(com::Get(host::App(), "Shell"), "Trace", std::string("MAILING"), line);
}

bool Given(const Variant& v) {
  const Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty();
}

std::string Info(benivo::ListItem& item, const char* key) { return item.Info(Variant(key)); }

// A preference, do-not or status value: a whole number, the empty text counting as 0 (none).
// The recipient's loaders store nothing for a Null column, so a donor without a preference or
// status reads as the empty text; taken as a conversion failure it would stop every run of
// the mailing's validation at that one recipient.
std::int32_t Code(benivo::ListItem& item, const char* key) {
  const std::string text = benivo::TrimBlanks(Info(item, key));
  return text.empty() ? 0 : Variant(text).ToInt32();
}

std::int32_t PreferenceRank(std::int32_t preference) {
  switch (preference) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    default: return 0;
  }
}

// The ZIP as the discount asks for it, or the empty text when it does not qualify.
std::string QualifiedZip(const std::string& zip, std::int32_t discount) {
  if (discount != discountFiveDigit && discount != discountZipPlusFour) return zip;
  int digits = 0;
  for (char c : zip) digits += std::isdigit(static_cast<unsigned char>(c)) ? 1 : 0;
  const std::string first = zip.substr(0, 5);
  const bool leading = first.size() == 5 && com::IsNumeric(Variant(first)) && zip.compare(0, 3, "000") != 0;
  const bool enough = discount == discountFiveDigit ? digits >= 5 : digits == 9;
  return leading && enough ? zip : std::string();
}

const char* const kListPaths[6] = {"/lists/mailing-schemeCS.xml", "/lists/mailing-L002A.xml", "/lists/mailing-L002B2.xml",
                                   "/lists/mailing-L002C.xml",    "/lists/mailing-L801B.xml", "/lists/mailing-L011A.xml"};

// Whether the progress window in the host's dialog is the one ShowProgressDialog opened.
bool g_progressOpen = false;

}  // namespace

// ---- the template ----

namespace {
class TemplateMembers : public MailingProcessTemplate {
 public:
  std::int32_t GetId() const { return id; }
  void SetId(std::int32_t v) { id = v; }
  std::string GetName() const { return name; }
  void SetName(const std::string& v) { name = v; }
  std::string GetContent() const { return content; }
  void SetContent(const std::string& v) { content = v; }
  std::int32_t GetContentType() const { return contentType; }
  void SetContentType(std::int32_t v) { contentType = v; }
  std::int32_t GetListId() const { return listId; }
  void SetListId(std::int32_t v) { listId = v; }
  bool GetIsModified() const { return isModified; }
  void SetIsModified(bool v) { isModified = v; }
};
}  // namespace

const com::DispatchTable& MailingProcessTemplate::Table() const {
  using T = TemplateMembers;
  static const auto t = com::DispatchTable::Build<T>("MailingProcessTemplate")
                            .Property("id", &T::GetId, &T::SetId)
                            .Property("Name", &T::GetName, &T::SetName)
                            .Property("Content", &T::GetContent, &T::SetContent)
                            .Property("ContentType", &T::GetContentType, &T::SetContentType)
                            .Property("ListId", &T::GetListId, &T::SetListId)
                            .Property("IsModified", &T::GetIsModified, &T::SetIsModified)
                            .Done();
  return t;
}

// ---- the job ----

MailingProcess::MailingProcess() : processGuid(benivo::modWinFunctions::CreateGuidString()) {}

MailingProcess::~MailingProcess() { ReleaseRunData(); }

void MailingProcess::ReleaseRunData() {
  auto drop = [](const std::string& what, const std::string& sql) {
    try {
      host::Execute(sql);
    } catch (const com::ComError& e) {
      try {
        Trace("The mailing's " + what + " could not be removed: " + e.description());
      } catch (const com::ComError&) {
        // no host left to tell (the program is closing)
      }
    }
  };
  if (!customTable.empty()) drop("recipients table " + customTable, "DROP TABLE " + customTable), customTable.clear();
}

void MailingProcess::SetPreparer(bool sqlServer, Preparer preparer) { PreparerFor(sqlServer) = std::move(preparer); }

Variant MailingProcess::GetSettings(const Variant& vKey) const {
  auto at = settings_.find(vKey.Deref().ToDisplayString());
  return at == settings_.end() ? Variant() : Variant(at->second);
}

void MailingProcess::SetSettings(const Variant& vKey, const Variant& value) {
  // Both are converted first: a key or value that is no text (a Null) fails and changes nothing.
  std::string key = vKey.Deref().ToString(), text = value.Deref().ToString();
  settings_.erase(key);
  settings_.emplace(std::move(key), std::move(text));
  isDirty = true;
}

Variant MailingProcess::Items() {
  if (items_.IsEmpty()) items_ = Variant(com::MakeObject<benivo::ListItems>());
  return items_;
}

void MailingProcess::SetItems(const Variant& items) {
  const Variant& d = items.Deref();
  auto* list = d.IsObject() ? dynamic_cast<benivo::ListItems*>(d.RawDispatch()) : nullptr;
  if (!list) com::RaiseTypeMismatch("MailingProcess");
  items_ = d;
  totalCount = list->Count();
}

void MailingProcess::Prepare(const Variant& ShowDialog) {
  const bool show = Given(ShowDialog) ? ShowDialog.Deref().ToBool() : true;
  // A run of letters asked with its window closes the host's dialog when it ends (whichever
  // window is open there, also one that was open before the call), and a failed run closes it
  // whether or not it asked; an exception of another kind closes it on its way out.
  struct Window {
    bool asked = false;
    void Close() {
      if (asked) asked = false, CloseProgressDialog();
    }
    ~Window() {
      try {
        Close();
      } catch (...) {
        // the host is gone; there is no window left to close
      }
    }
  } window;
  try {
    Trace("Call to mailingprocess.prepare");
    if (prepared_) return;
    if (functionType == mailFunctionSend && show) {
      window.asked = true;
      ShowProgressDialog(Variant(sourceType == mailSourceDonor || sourceType == mailSourcePledge || sourceType == mailSourceDonation
                                     ? "Please wait while the mailing is prepared"
                                     : "Please wait while the mailing recipients are prepared"));
    }
    Trace("Mailing is being prepared");
    const bool sqlServer = host::IsSqlServer();
    const Preparer& preparer = PreparerFor(sqlServer);
    if (!preparer)
      com::Raise(5, "MailingProcess", "The merge data of a mailing cannot be prepared in this version of the program.");
    preparer(*this);
    window.Close();
  } catch (const com::ComError& e) {
    window.asked = false;
    CloseProgressDialog();
    host::ReportUnexpected("MailingProcess::Prepare::" + e.description());
  }
}

void MailingProcess::ActivateItem(const Variant& vKey, const Variant& Active) {
  const bool active = Given(Active) ? Active.Deref().ToBool() : true;
  // A job without recipients has nothing to switch: the look-up fails without creating them.
  if (items_.IsEmpty()) com::Raise(91, "MailingProcess", "Object variable not set");
  const Variant item = com::Call(items_, "ItemByKey", vKey.Deref());
  if (!item.IsObject() || item.IsNothing()) com::Raise(91, "MailingProcess", "Object variable not set");
  if (com::Get(item, "Active").ToBool() == active) return;
  com::Put(item, "Active", active);
  activeCount += active ? 1 : -1;
}

void MailingProcess::Reset() {
  prepared_ = false;
  validated_ = false;
  trays_ = com::MakeObject<MailingProcessTrays>();
}

com::ComPtr<MailingProcessTrays> MailingProcess::Trays() {
  if (!trays_) trays_ = com::MakeObject<MailingProcessTrays>();
  return trays_;
}

Variant MailingProcess::GetTray(const Variant& Key, const Variant& BeforeTray, const Variant& AfterTray) {
  const std::string key = Key.Deref().ToDisplayString();
  Variant found = Trays()->ItemByKey(Variant(key));
  if (found.IsObject() && !found.IsNothing()) return found;
  auto tray = com::MakeObject<MailingProcessTray>();
  tray->key = key;
  try {
    Variant k(key);
    Trays()->Add(Variant(tray), k, Variant(false), BeforeTray, AfterTray);
  } catch (const com::ComError&) {
    // A tray that cannot be filed is still handed out, as the pages expect.
  }
  return Variant(tray);
}

Variant MailingProcess::GetNewTrayItem() {
  auto item = com::MakeObject<benivo::ListItem>();
  item->SetActive(true);
  item->SetVisible(true);
  return Variant(item);
}

void MailingProcess::Validate() {
  validated_ = false;
  for (const char* key : {"mailing-data-acknowledged", "mailing-data-invalidaddress", "mailing-data-donotmail",
                          "mailing-data-donotemail", "mailing-data-donotsolicit"})
    Setting(key, false);
  const bool email = outputType == outputEmail;
  const bool acknowledgeable = contentType == contentDonations || contentType == contentPledges;
  std::int32_t switchedOff = 0;
  std::vector<benivo::ListItem*> items;
  com::ForEach(Items(), [&](const Variant& v) {
    auto* item = dynamic_cast<benivo::ListItem*>(v.RawDispatch());
    if (!item) com::RaiseTypeMismatch("MailingProcess");
    items.push_back(item);
  });
  for (benivo::ListItem* item : items) {
    // The item's rank is written as each check sets it, so a run stopped by a value that is not
    // a number leaves the rank the item had reached.
    std::int32_t rank = 0;
    auto setRank = [&](std::int32_t value) {
      rank = value;
      item->SetInfo(Variant("rank"), Variant(std::to_string(rank)));
    };
    setRank(0);
    // A recipient switched off for its e-mail address raises no flag after that.
    auto active = [item] { return item->Active(); };
    if (email) {
      const std::int32_t preference = Code(*item, "donotemail");
      setRank(PreferenceRank(preference));
      if (preference == 2 && active()) Setting("mailing-data-donotemail", true);
      if (Code(*item, "donotSolicit") == 2 && active()) Setting("mailing-data-donotsolicit", true);
      if (!donors::module::modCommon::IsValidEmailAddress(Variant(Info(*item, "emailout")), Variant(";"))) {
        if (active()) {
          Setting("mailing-data-invalidemailaddress", true);
          item->SetActive(false);
          ++switchedOff;
        }
        Reset();
        setRank(6);
      }
      if (Code(*item, "FKStatus") == 10 && active()) Setting("mailing-data-deceased", true);
    } else {
      const std::int32_t preference = Code(*item, "donotmail");
      setRank(PreferenceRank(preference));
      if (Code(*item, "donotSolicit") == 2 && active()) Setting("mailing-data-donotsolicit", true);
      const std::string address = benivo::TrimBlanks(Info(*item, "address")), city = benivo::TrimBlanks(Info(*item, "city")),
                        state = benivo::TrimBlanks(Info(*item, "state"));
      const std::string zip = QualifiedZip(benivo::TrimBlanks(Info(*item, "zip")), discountType);
      if (state.empty() && (discountType == discountFiveDigit || discountType == discountZipPlusFour)) {
        if (active()) Setting("mailing-data-invalidaddress", true);
        setRank(rank | 6);
      }
      if (preference == 2 && active()) Setting("mailing-data-donotmail", true);
      if (address.empty() || city.empty() || zip.empty()) {
        if (active()) Setting("mailing-data-invalidaddress", true);
        setRank(rank | 6);
      }
      if (Code(*item, "FKStatus") == 10 && active()) Setting("mailing-data-deceased", true);
    }
    if (acknowledgeable) {
      // An empty value (a Null column) is a gift not acknowledged, for the reason given at Code.
      const std::string acknowledged = benivo::TrimBlanks(Info(*item, "acknowledged"));
      if (!acknowledged.empty() && Variant(acknowledged).ToBool()) {
        if (active()) Setting("mailing-data-acknowledged", true);
        setRank(rank | 8);
      }
    }
  }
  activeCount -= switchedOff;
  validated_ = true;
}

Variant MailingProcess::LabellingList(int which) {
  Variant& list = lists_[which];
  if (list.IsEmpty()) {
    list = com::Get(com::Get(host::App(), "Utils"), "NewXmlDocument");
    com::Call(list, "Load", com::Get(host::App(), "CacheDir").ToDisplayString() + kListPaths[which]);
  }
  return list;
}

namespace {
// The members' accessors the table reaches by name.
class ProcessMembers : public MailingProcess {
 public:
  std::string GetGuid() const { return processGuid; }
  void SetGuid(const std::string& v) { processGuid = v; }
  bool GetIsNew() const { return isNew; }
  void SetIsNew(bool v) { isNew = v; }
  bool GetIsDirty() const { return isDirty; }
  void SetIsDirty(bool v) { isDirty = v; }
  bool GetQuick() const { return isQuickMail; }
  void SetQuick(bool v) { isQuickMail = v; }
  std::int32_t GetSourceId() const { return sourceId; }
  void SetSourceId(std::int32_t v) { sourceId = v; }
#define BV_DIRTY_INT(Name, field)                          \
  std::int32_t Get##Name() const { return field; }         \
  void Set##Name(std::int32_t v) { field = v, isDirty = true; }
  BV_DIRTY_INT(SourceType, sourceType)
  BV_DIRTY_INT(DiscountType, discountType)
  BV_DIRTY_INT(ContentType, contentType)
  BV_DIRTY_INT(OutputType, outputType)
  BV_DIRTY_INT(FunctionType, functionType)
  BV_DIRTY_INT(TotalCount, totalCount)
#undef BV_DIRTY_INT
  std::string GetName() const { return name; }
  void SetName(const std::string& v) { name = v, isDirty = true; }
  com::Date GetFrom() const { return selectionFromDate; }
  void SetFrom(com::Date v) { selectionFromDate = v; }
  com::Date GetTo() const { return selectionToDate; }
  void SetTo(com::Date v) { selectionToDate = v; }
  std::string GetOriginal() const { return originalSourceTypeDescription; }
  void SetOriginal(const std::string& v) { originalSourceTypeDescription = v, isDirty = true; }
  std::string GetListGuid() const { return listGuid; }
  void SetListGuid(const std::string& v) { listGuid = v, isDirty = true; }
  std::int32_t GetActive() const { return activeCount; }
  void SetActive(std::int32_t v) { activeCount = v; }
  std::int32_t GetOutput() const { return outputCount; }
  void SetOutput(std::int32_t v) { outputCount = v; }
  bool GetPopulate() const { return populateMailingInfo; }
  void SetPopulate(bool v) { populateMailingInfo = v; }
  std::string GetSortKey() const { return sortKey; }
  void SetSortKey(const std::string& v) { sortKey = v; }
  std::int32_t GetConsolidation() const { return consolidation; }
  void SetConsolidation(std::int32_t v) { consolidation = v; }
  Variant SchemeCS() { return LabellingList(0); }
  Variant L002A() { return LabellingList(1); }
  Variant L002B2() { return LabellingList(2); }
  Variant L002C() { return LabellingList(3); }
  Variant L801B() { return LabellingList(4); }
  Variant L011A() { return LabellingList(5); }
};
}  // namespace

const com::DispatchTable& MailingProcess::Table() const {
  using P = ProcessMembers;
  static const auto t = com::DispatchTable::Build<P>("MailingProcess")
                            .Property("Settings", &P::GetSettings, &P::SetSettings)
                            .Property("ProcessGuid", &P::GetGuid, &P::SetGuid)
                            .Property("IsNew", &P::GetIsNew, &P::SetIsNew)
                            .Property("IsDirty", &P::GetIsDirty, &P::SetIsDirty)
                            .Property("IsQuickMail", &P::GetQuick, &P::SetQuick)
                            .Property("SourceId", &P::GetSourceId, &P::SetSourceId)
                            .Property("SourceType", &P::GetSourceType, &P::SetSourceType)
                            .Property("DiscountType", &P::GetDiscountType, &P::SetDiscountType)
                            .Property("ContentType", &P::GetContentType, &P::SetContentType)
                            .Property("OutputType", &P::GetOutputType, &P::SetOutputType)
                            .Property("FunctionType", &P::GetFunctionType, &P::SetFunctionType)
                            .Property("Name", &P::GetName, &P::SetName)
                            .Get("Template", &P::Template)
                            .Property("SelectionFromDate", &P::GetFrom, &P::SetFrom)
                            .Property("SelectionToDate", &P::GetTo, &P::SetTo)
                            .Property("OriginalSourceTypeDescription", &P::GetOriginal, &P::SetOriginal)
                            .Property("ListGuid", &P::GetListGuid, &P::SetListGuid)
                            .Property("TotalCount", &P::GetTotalCount, &P::SetTotalCount)
                            .Property("ActiveCount", &P::GetActive, &P::SetActive)
                            .Property("OutputCount", &P::GetOutput, &P::SetOutput)
                            .Get("Prepared", &P::Prepared)
                            .Property("PopulateMailingInfo", &P::GetPopulate, &P::SetPopulate)
                            .Property("SortKey", &P::GetSortKey, &P::SetSortKey)
                            .Property("Consolidation", &P::GetConsolidation, &P::SetConsolidation)
                            .PutRef("MailingLock", &P::SetMailingLock)
                            .Get("Items", &P::Items)
                            .PutRef("Items", &P::SetItems)
                            .Get("ItemsLoaded", &P::ItemsLoaded)
                            .Method("Prepare", &P::Prepare)
                            .Method("ActivateItem", &P::ActivateItem)
                            .Method("Reset", &P::Reset)
                            .Get("Trays", &P::Trays)
                            .Method("GetTray", &P::GetTray)
                            .Method("GetNewTrayItem", &P::GetNewTrayItem)
                            .Get("HasBeenValidated", &P::HasBeenValidated)
                            .Method("Validate", &P::Validate)
                            .Get("SchemeCS", &P::SchemeCS)
                            .Get("L002A", &P::L002A)
                            .Get("L002B2", &P::L002B2)
                            .Get("L002C", &P::L002C)
                            .Get("L801B", &P::L801B)
                            .Get("L011A", &P::L011A)
                            .Done();
  return t;
}

// ---- the progress window ----

void ShowProgressDialog(const Variant& description) {
  const Variant dialog = com::Get(com::Get(host::App(), "Shell"), "Dialog");
  if (com::Get(dialog, "IsOpen").ToBool()) return;
  com::Put(dialog, "WaitForClose", false);
  Variant key("savemailing-progress");
  const Variant progress = com::Call(host::ServicesMember("Dialogs"), "NewDialog", com::Ref(key));
  const std::string text = Given(description) ? description.Deref().ToDisplayString() : std::string();
  com::Put(progress, "Description", text.empty() ? std::string("Please wait while the mailing process is initialized") : text);
  com::Call(progress, "Create");
  g_progressOpen = true;
  try {
    // The window paints before the long work starts: the host runs its events until the page
    // has loaded, at most a second; only then has the page its functions.
    com::Call(dialog, "WaitUntilInitialized", std::int32_t{1000});
    try {
      com::Call(progress, "ShowCancelButton", false);
      com::Call(progress, "UpdateProgress", std::string("<img src='../common/gif/progress-3.gif' border='0'>"));
    } catch (const com::ComError& e) {
      // A window that cannot show its progress yet is no reason to stop the work it stands for.
      Trace("The progress window did not take its progress: " + e.description());
    }
    host::DoEvents();
  } catch (const com::ComError&) {
    CloseProgressDialog();  // the caller's failure path never learns it was opened
    throw;
  }
}

void CloseProgressDialog() {
  const bool ours = g_progressOpen;
  g_progressOpen = false;
  const Variant dialog = com::Get(com::Get(host::App(), "Shell"), "Dialog");
  // Whatever window is open in the dialog's slot is closed. A progress window whose page is
  // still loading is not open yet, but it would come up afterwards and stay: it is closed all
  // the same (the host closes it once loaded).
  if (ours || com::Get(dialog, "IsOpen").ToBool()) com::Call(dialog, "Close");
}

Variant MailingDialog::Create() {
  const Variant dialog = com::Get(com::Get(host::App(), "Shell"), "Dialog");
  com::Put(dialog, "WaitForClose", false);
  const Variant clip = com::Get(dialog, "ClipBoard");
  com::Put(clip, "Value", std::string("Action"), action);
  com::Put(clip, "Value", std::string("Description"), description);
  com::Call(com::Variant(benivo::modQuorvane::GetModuleContext()), "LoadDialog", std::int32_t{1},
            std::string("mailing-progress.htm"), std::string(), std::int32_t{425}, std::int32_t{145});
  return Variant();
}

// The page's functions take their arguments by value: one given by reference reaches a page as a
// reference object, which the window showed as "[object Object]".
void MailingDialog::UpdateProgress(const std::string& ProgressMessage) {
  com::Call(com::Get(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "Script"), "UpdateProgress", ProgressMessage);
}
void MailingDialog::UpdateDescription(const std::string& Desc) {
  com::Call(com::Get(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "Script"), "UpdateDescription", Desc);
}
void MailingDialog::ShowCancelButton(bool Show) {
  com::Call(com::Get(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "Script"), "ShowCancelButton", Show);
}

const com::DispatchTable& MailingDialog::Table() const {
  using D = MailingDialog;
  static const auto t = com::DispatchTable::Build<D>("MailingDialog")
                            .Property("Action", &D::GetAction, &D::SetAction)
                            .Property("Description", &D::GetDescription, &D::SetDescription)
                            .Method("Create", &D::Create)
                            .Method("UpdateProgress", &D::UpdateProgress)
                            .Method("UpdateDescription", &D::UpdateDescription)
                            .Method("ShowCancelButton", &D::ShowCancelButton)
                            .Done();
  return t;
}

}  // namespace donors::mailing
