// The services object, the dialogs and their controllers, the list builder, browse lists.
#include "sievra/Services.h"

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "modkit/DialogController.h"
#include "procedures/accessors.h"
#include "sievra/Catalogue.h"
#include "sievra/Context.h"
#include "sievra/Schema.h"
#include "sievra/SmartList.h"
#include "host.h"
#include "text.h"
#include "xml/node.h"

namespace sievra {

using namespace text;  // the shared helpers (text.h)


// Hands out the module's working objects (dialogs, list manager, schema and browse list registry),
// each made on first request and then kept by the Services object. A DialogController passes
// itself to a dialog template, which Create and Load run; its two handlers supply the page's input
// and act on its return value. Pages opened through Dialogs get their input from the shell's
// clipboard, which is filled before the page opens and cleared after it. ListBuilder lets one list
// at a time be created or edited, with a single ListBuilderContext carrying the list and the tasks
// to return to from page to page.
std::string GetSmartListTemplate(const std::string& contentType);

namespace {

// The host's objects are looked up anew on each call and not kept, so no code here works with a
// dialog or clipboard from an earlier call.
com::Variant Shell() { return com::Get(host::App(), "Shell"); }
com::Variant Dialog() { return com::Get(Shell(), "Dialog"); }
com::Variant Clip() { return com::Get(Dialog(), "ClipBoard"); }

// Opens a page of the module as a dialog and answers its return value after clearing the clipboard.
com::Variant OpenModuleDialog(const std::string& page, const std::string& title, const com::Variant& width,
                              const com::Variant& height) {
  // Callers put the page's input on the clipboard before they call this. What a page leaves on the
  // clipboard is gone when this returns; the return value is the one result that reaches the
  // caller.
  com::Call(benivo::modQuorvane::GetModuleContext(), "LoadDialog", std::int32_t{1}, page, title, width, height, com::Missing());
  com::Call(Dialog(), "ClearClipboard");
  return com::Get(Dialog(), "ReturnValue");
}

const char* kBuilderBusy = "A list is currently being created/edited";

}  // namespace

// ---- BrowseList ----

const com::DispatchTable& BrowseList::Table() const {
  // The table is a static local: it is built on the first call and then shared by all objects of
  // the class. The other Table methods work the same way.
  static const auto table = com::DispatchTable::Build<BrowseList>("BrowseList")
      .Property("Position", &BrowseList::GetPosition, &BrowseList::SetPosition)
      .Property("Key", &BrowseList::GetKey, &BrowseList::SetKey)
      .Property("ListType", &BrowseList::GetListType, &BrowseList::SetListType)
      .Method("Add", &BrowseList::Add)
      .Method("Remove", &BrowseList::Remove)
      .Get("Item", &BrowseList::Item, com::DISPID_VALUE)
      .Get("Count", &BrowseList::Count)
      .Get("NewEnum", &BrowseList::NewEnum, com::DISPID_NEWENUM)  // by name and for for-each
      .Method("RemoveAll", &BrowseList::RemoveAll)
      .Done();
  return table;
}

// held_ mirrors ids as a set for the duplicate test, so the two must change together. Adding 7, 9
// and 7 again raises error 457 on the third call and leaves ids at 7, 9, because the raise comes
// before push_back.
void BrowseList::Add(const com::Variant& id) {
  const std::int32_t v = id.Deref().ToInt32();
  // Each id is keyed by its decimal text: a second one is the collection's duplicate key, and
  // callers whose rows repeat a record add it once, at its first place.
  if (!held_.insert(v).second) com::Raise(457, "BrowseList");
  ids.push_back(v);
}

// Positions count from 1, and one outside the list is ignored without an error. The id leaves
// held_ first, while its position still finds it in ids; were it left there, the same id could not
// be added again.
void BrowseList::Remove(std::int32_t index) {
  if (index < 1 || index > Count()) return;
  held_.erase(ids[static_cast<std::size_t>(index - 1)]);
  ids.erase(ids.begin() + (index - 1));
}

// A text is taken as an id, a number as a position from 1. With the ids 40, 50, the text "50" and
// the number 2 both answer 50, while the number 50 raises error 5.
com::Variant BrowseList::Item(const com::Variant& index) const {
  const com::Variant& v = index.Deref();
  if (v.IsString()) {
    // The comparison is between texts, so "050" or " 50" does not find the id 50.
    for (std::int32_t id : ids)
      if (std::to_string(id) == v.ToString()) return com::Variant(id);
    com::Raise(5);
  }
  const std::int32_t i = v.ToInt32();
  if (i < 1 || i > Count()) com::Raise(5);
  return com::Variant(ids[static_cast<std::size_t>(i - 1)]);
}

// The enumerator gets its own copy of the ids, so a caller may add or remove entries inside a
// for-each without disturbing the loop.
com::ComPtr<com::IEnumVARIANT> BrowseList::NewEnum() const {
  std::vector<com::Variant> items;
  for (std::int32_t id : ids) items.emplace_back(id);
  return com::MakeSnapshotEnum(std::move(items));
}

const com::DispatchTable& ManageBrowseList::Table() const {
  static const auto table = com::DispatchTable::Build<ManageBrowseList>("ManageBrowseList")
      .Method("GetNewBrowseList", &ManageBrowseList::GetNewBrowseList)
      .Method("GetBrowseList", &ManageBrowseList::GetBrowseList)
      .Method("Browse", &ManageBrowseList::Browse)
      .Done();
  return table;
}

// The new list is not in the registry yet: GetBrowseList finds it only after Browse has been
// called with it.
com::ComPtr<BrowseList> ManageBrowseList::GetNewBrowseList(const com::Variant& key, const com::Variant& type) {
  auto list = com::MakeObject<BrowseList>();
  list->key = key.Deref().ToString();
  list->listType = type.Deref().ToString();
  return list;
}

// Keys match without regard to case. An unknown key raises error 5 and does not answer an empty
// list, so callers must be ready for the error.
com::ComPtr<BrowseList> ManageBrowseList::GetBrowseList(const com::Variant& key) {
  const std::string k = key.Deref().ToString();
  for (const auto& l : registry_)
    if (com::EqualsNoCase(l->key, k)) return l;
  com::Raise(5);
}

// Registers the list under its key, then navigates to the page. An argument that is no BrowseList
// is replaced by a new, empty one.
void ManageBrowseList::Browse(const com::Variant& listArg, const com::Variant& position, const std::string& url) {
  com::ComPtr<BrowseList> list(dynamic_cast<BrowseList*>(listArg.Deref().RawDispatch()));
  if (!list) list = com::MakeObject<BrowseList>();
  // A 32-bit position: lists longer than 32,767 rows browse as well.
  list->position = position.Deref().ToInt32();
  // An earlier list of the same key goes first, so the registry holds at most one list per key and
  // GetBrowseList cannot answer an outdated one. The loop must stop after the erase, which
  // invalidates the iterator.
  for (auto it = registry_.begin(); it != registry_.end(); ++it)
    if (com::EqualsNoCase((*it)->key, list->key)) {
      registry_.erase(it);
      break;
    }
  registry_.push_back(list);
  // Navigation comes last, so that the page can already find the list and its position by key.
  com::Call(Shell(), "Navigate", url);
}

// ---- dialog controllers ----

DialogController::DialogController(Kind kind) : kind_(kind), template_(com::MakeObject<modkit::DialogTemplate>(this)) {
  // The report dialog has one fixed page, set here; the other kinds set theirs in
  // OnHandleInputValues.
  if (kind_ == Kind::ReportOpen) template_->SetContentFile("dialog-reportopen.htm");
}

// The source name used in errors follows the kind, as this one class stands for three dialog
// classes.
std::string_view DialogController::ErrorSource() const {
  switch (kind_) {
    case Kind::Copy: return "DialogSmartListCopy";
    case Kind::ReportOpen: return "DialogReportOpen";
    default: return "DialogViewSmartlistCriteria";
  }
}

// Each dialog class has its own members, in the order its pages know them.
const com::DispatchTable& DialogController::Table() const {
  using D = DialogController;
  // The members the copy and the criteria dialogs share, in their order.
  static const auto named = com::DispatchTable::Build<D>("DialogViewSmartlistCriteria")
      .Property("Title", &D::GetTitle, &D::SetTitle)
      .PutRef("Title", &D::SetTitle)
      .Property("Heading", &D::GetHeading, &D::SetHeading)
      .PutRef("Heading", &D::SetHeading)
      .Property("FromName", &D::GetFromName, &D::SetFromName)
      .PutRef("FromName", &D::SetFromName)
      .Property("FromId", &D::GetFromId, &D::SetFromId)
      .PutRef("FromId", &D::SetFromId)
      .Method("Create", &D::Create)
      .Method("Load", &D::Load)
      .Done();
  // The copy dialog takes over the shared members and adds NewListId, so the shared table has to
  // be built before this one.
  static const auto copy = com::DispatchTable::Build<D>("DialogSmartListCopy")
      .Inherit(named)
      .Get("NewListId", &D::GetNewListId)
      .Done();
  static const auto reportOpen = com::DispatchTable::Build<D>("DialogReportOpen")
      .Property("IsList", &D::GetIsList, &D::SetIsList)
      .PutRef("IsList", &D::SetIsList)
      .Property("ReportIdType", &D::GetReportIdType, &D::SetReportIdType)
      .PutRef("ReportIdType", &D::SetReportIdType)
      .Property("ReportId", &D::GetReportId, &D::SetReportId)
      .PutRef("ReportId", &D::SetReportId)
      .Property("ListId", &D::GetListId, &D::SetListId)
      .PutRef("ListId", &D::SetListId)
      .Method("Create", &D::Create)
      .Method("Load", &D::Load)
      .Done();
  switch (kind_) {
    case Kind::Copy: return copy;
    case Kind::ReportOpen: return reportOpen;
    default: return named;
  }
}

// Runs the template for a fresh dialog: not recursive and without a cookie. The controller passes
// itself as the parent.
com::Variant DialogController::Create() {
  com::Variant parent(com::ComPtr<com::IDispatch>(this)), recursive(false), cookie = com::Missing(), h = com::Missing(),
      w = com::Missing();
  return template_->Invoke(parent, recursive, cookie, h, w);
}

// Differs from Create in two arguments: recursive is true, and the caller's cookie is handed on.
com::Variant DialogController::Load(const com::Variant& cookieArg) {
  com::Variant parent(com::ComPtr<com::IDispatch>(this)), recursive(true), cookie = cookieArg.Deref(), h = com::Missing(),
      w = com::Missing();
  return template_->Invoke(parent, recursive, cookie, h, w);
}

// Ties each member to the page's name for it and says whether it is required. The report dialog
// accepts all four of its values as optional; the copy and criteria dialogs require the name and
// id of the list they start from.
void DialogController::OnHandleInputValues() {
  auto input = [&](com::Variant& value, const char* name, const char* page, bool required) {
    com::Variant n(name), p(page), r(required);
    template_->SetInputValue(value, n, p, r);
  };
  if (kind_ == Kind::ReportOpen) {
    input(listId, "ListId", "list-id", false);
    input(isList, "IsList", "is-list", false);
    input(reportIdType, "ReportIdType", "reportid-type", false);
    input(reportId, "ReportId", "report-id", false);
    return;
  }
  template_->SetContentFile(kind_ == Kind::Copy ? "dialog-smartlist-copyname.htm" : "dialog-smartlist-viewcriteria.htm");
  input(title, "Title", "title", false);
  input(heading, "Heading", "heading", false);
  input(fromName, "FromName", "fromname", true);
  input(fromId, "FromId", "fromid", true);
}

// Only a return value that equals True goes on: another number, a text or nothing changes nothing.
void DialogController::OnHandleReturnValue(com::Variant& returnValue) {
  if (!modkit::IsTrueReturn(returnValue) || kind_ == Kind::ReportOpen) return;
  if (kind_ == Kind::Copy) {
    // A copy that fails leaves the id of an earlier one as it was.
    com::Variant clip = Clip();
    // The new name, description and category are read from the clipboard, where the page has to
    // have left them; the source list is the controller's own fromId.
    com::Variant id = com::Call(com::Get(host::Services(), "ListManager"), "CopyList", fromId,
                                com::Get(clip, "Value", "newlistname"), com::Missing(),
                                com::Get(clip, "Value", "newlistdescription"), com::Get(clip, "Value", "newlistcategory"));
    // The conversion runs before newListId is assigned, so an answer that is no number also raises
    // without touching the old id.
    const std::int32_t made = id.ToInt32();
    com::Call(Shell(), "DoEvents");
    newListId = com::Variant(made);
  } else {
    com::Call(Shell(), "DoEvents");
  }
}

// ---- Dialogs ----

const com::DispatchTable& Dialogs::Table() const {
  static const auto table = com::DispatchTable::Build<Dialogs>("Dialogs")
      .Method("NewDialog", &Dialogs::NewDialog)
      .Method("DeletePersonalList", &Dialogs::DeletePersonalList)
      .Method("RenamePersonalList", &Dialogs::RenamePersonalList)
      .Method("CustomizeListFavorites", &Dialogs::CustomizeListFavorites)
      .Done();
  return table;
}

// The class name is trimmed and lowered first, so " OpenReport " gives the report dialog. An
// unknown name answers an empty value and raises nothing.
com::Variant Dialogs::NewDialog(const std::string& dialogClass) {
  const std::string key = Lower(Trim(dialogClass));
  DialogController::Kind kind;
  if (key == "copysmartlist") kind = DialogController::Kind::Copy;
  else if (key == "openreport") kind = DialogController::Kind::ReportOpen;
  else if (key == "viewcriteria") kind = DialogController::Kind::ViewCriteria;
  else return {};
  return com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<DialogController>(kind)));
}

// With an id, the id goes onto the clipboard and the "2" page opens, which works on that list;
// without one, the plain page opens and no id is passed.
com::Variant Dialogs::DeletePersonalList(const com::Variant& listId) {
  const bool named = !listId.Deref().IsMissing();
  if (named) com::Put(Clip(), "Value", "ListId", listId.Deref());
  com::Variant answer = OpenModuleDialog(named ? "list-dialog-delete-personal2.htm" : "list-dialog-delete-personal.htm",
                                         "Delete a SmartList", com::Variant(std::int32_t{550}), com::Variant(std::int32_t{468}));
  // The current document is refreshed only after a true answer; a cancelled dialog leaves it
  // alone.
  if (AsBool(answer)) com::Call(host::Document(), "ForceUpdate");
  return answer;
}

// Chooses its page by the id as DeletePersonalList does, but never refreshes the document: a
// caller that shows the name has to act on the answer.
com::Variant Dialogs::RenamePersonalList(const com::Variant& listId) {
  const bool named = !listId.Deref().IsMissing();
  if (named) com::Put(Clip(), "Value", "ListId", listId.Deref());
  return OpenModuleDialog(named ? "list-dialog-rename-personal2.htm" : "list-dialog-rename-personal.htm", "Rename a SmartList",
                          com::Missing(), com::Missing());
}

// The content type is optional. When it is missing, nothing is put under "contenttype".
com::Variant Dialogs::CustomizeListFavorites(const std::string& listName, const com::Variant& contentType) {
  com::Put(Clip(), "Value", "listname", listName);
  if (!contentType.Deref().IsMissing()) com::Put(Clip(), "Value", "contenttype", contentType.Deref());
  return OpenModuleDialog("dialog-customize-listfavorites.htm", "Manage Favorite Sievra", com::Variant(std::int32_t{550}),
                          com::Variant(std::int32_t{350}));
}

// ---- ListBuilder ----

const com::DispatchTable& ListBuilder::Table() const {
  static const auto table = com::DispatchTable::Build<ListBuilder>("ListBuilder")
      .Get("Context", &ListBuilder::Context)
      .Get("InProcess", &ListBuilder::InProcess)
      .Method("CreateList", &ListBuilder::CreateList)
      .Method("CreateNamedList", &ListBuilder::CreateNamedList)
      .Method("EditList", &ListBuilder::EditList)
      .Method("EditNamedList", &ListBuilder::EditNamedList)
      .Done();
  return table;
}

// One context serves the builder for its whole life. It is changed and reset in place, so a
// pointer taken earlier still sees the current state.
com::ComPtr<ListBuilderContext> ListBuilder::Context() {
  if (!context_) context_ = com::MakeObject<ListBuilderContext>();
  return context_;
}

bool ListBuilder::InProcess() { return Context()->InProcess(); }

// Guards all four ways of starting a list, and must run before any of them touches the context, or
// the list in progress would be lost. The error's source is the same whichever method was called.
void ListBuilder::RefuseWhenBusy() {
  if (InProcess()) com::Raise(17, "ListBuilder.CreateList", kBuilderBusy);
}

// Starts a new list: puts it in the context, asks for the content type in a dialog, then goes to
// the criteria page. Answers false when the dialog was not confirmed.
bool ListBuilder::CreateList() {
  RefuseWhenBusy();
  auto ctx = Context();
  ctx->DetectBatchUpdates();
  // The list is in the context before the dialog opens, which is why a dialog that is not
  // confirmed has to be undone with ResetContext below.
  ctx->SetList(AsSmartList(com::Call(com::Get(host::Services(), "ListManager"), "CreateList")));
  com::Call(benivo::modQuorvane::GetModuleContext(), "LoadDialog", std::int32_t{1}, "list-dialog-content-type.htm",
            std::string(), std::int32_t{550}, std::int32_t{468}, com::Missing());
  const bool answer = AsBool(com::Get(Dialog(), "ReturnValue"));
  if (!answer) {
    ctx->ResetContext();
  } else {
    // A batch update can name the task it came from in the session; that one wins over the current
    // task of the history. Absent, Null and empty values all fall back to the history.
    const com::Variant caller = com::Get(com::Get(host::App(), "Session"), "Value", "batch-updates-caller");
    const std::string callerText = caller.IsEmpty() || caller.IsNull() ? std::string() : caller.ToString();
    ctx->originTask = !callerText.empty()
                          ? callerText
                          : com::Get(com::Get(com::Get(Shell(), "History"), "CurrentTask"), "Url").ToString();
    // A return task that is already set is kept. The origin is read before Navigate, while the
    // current task is still the page the user comes from.
    if (ctx->returnTask.empty()) ctx->returnTask = ctx->originTask;
    com::Call(Shell(), "Navigate", "quorvane://sievra/list-process-builder-add-criteria");
    ctx->editing = false;
  }
  com::Call(Dialog(), "ClearClipboard");
  return answer;
}

// Does what CreateList does, and also files the list in the session, where EditNamedList looks for
// it. The busy test is made here as well, since the identifier of a list in progress would
// otherwise be overwritten before CreateList could refuse.
bool ListBuilder::CreateNamedList(const std::string& identifier) {
  RefuseWhenBusy();
  Context()->identifier = identifier;
  const bool answer = CreateList();
  if (answer) {
    auto list = Context()->Current();
    // The session holds a reference to the list itself, not a copy, so the name and flags set
    // below show there too. The identifier "abc" gives the key "contact-named-list-abc".
    com::PutRef(com::Get(host::App(), "Session"), "Value", "contact-named-list-" + Context()->identifier,
                com::Variant(com::ComPtr<com::IDispatch>(list)));
    list->name = identifier;
    list->shared = false;
    list->published = false;
  } else {
    // Without a list the identifier must not stay behind in the shared context.
    Context()->identifier.clear();
  }
  return answer;
}

// Unlike CreateList, this opens no dialog: the list exists, so the user goes straight to the
// criteria page.
void ListBuilder::EditList(std::int32_t id) {
  RefuseWhenBusy();
  // GetList's failure reaches the caller before the context changes.
  auto list = AsSmartList(com::Call(com::Get(host::Services(), "ListManager"), "GetList", id));
  auto ctx = Context();
  ctx->SetList(list);
  ctx->originTask = com::Get(com::Get(com::Get(Shell(), "History"), "CurrentTask"), "Url").ToString();
  if (ctx->returnTask.empty()) ctx->returnTask = ctx->originTask;
  com::Call(Shell(), "Navigate", "quorvane://sievra/list-process-builder-add-criteria");
  ctx->editing = true;
}

// Takes the list from the session entry that CreateNamedList made, not from the list manager. An
// absent entry raises error 17 before the context is changed.
void ListBuilder::EditNamedList(const std::string& identifier) {
  RefuseWhenBusy();
  com::Variant held = com::Get(com::Get(host::App(), "Session"), "Value", "contact-named-list-" + identifier);
  auto list = AsSmartList(held);
  // No named list: nothing is started.
  if (!list) com::Raise(17, "ListManager.GetNamedList", "The named list does not exist");
  auto ctx = Context();
  // The identifier is set along with the list, as both describe the same editing run.
  ctx->identifier = identifier;
  ctx->SetList(list);
  ctx->originTask = com::Get(com::Get(com::Get(Shell(), "History"), "CurrentTask"), "Url").ToString();
  if (ctx->returnTask.empty()) ctx->returnTask = ctx->originTask;
  com::Call(Shell(), "Navigate", "quorvane://sievra/list-process-builder-add-criteria");
  ctx->editing = true;
}

// ---- Services ----

const com::DispatchTable& Services::Table() const {
  static const auto table = com::DispatchTable::Build<Services>("Services")
      .Get("Dialogs", &Services::GetDialogs)
      .Get("ListManager", &Services::GetListManager)
      .Get("Schema", &Services::GetSchema)
      .Get("ManageBrowseList", &Services::GetManageBrowseList)
      .Method("GetSmartListTemplate", &Services::GetSmartListTemplate)
      .Done();
  return table;
}

com::ComPtr<Dialogs> Services::GetDialogs() {
  if (!dialogs_) dialogs_ = com::MakeObject<Dialogs>();
  return dialogs_;
}
com::ComPtr<ListManager> Services::GetListManager() {
  if (!manager_) manager_ = com::MakeObject<ListManager>();
  return manager_;
}
com::ComPtr<Schema> Services::GetSchema() {
  if (!schema_) schema_ = com::MakeObject<Schema>();
  return schema_;
}
// The same object must be answered each time, since it owns the registry: a new one would know
// none of the lists passed to Browse before.
com::ComPtr<ManageBrowseList> Services::GetManageBrowseList() {
  if (!browse_) browse_ = com::MakeObject<ManageBrowseList>();
  return browse_;
}
// The template's id as text, the empty text when the type has no valid one.
com::Variant Services::GetSmartListTemplate(const com::Variant& type) {
  // The qualified name is needed: inside the class, the plain name would find this member and not
  // the free function.
  return com::Variant(sievra::GetSmartListTemplate(type.Deref().ToString()));
}

}  // namespace sievra
