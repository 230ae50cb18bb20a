// The dialog object: opening a dialog, its page steps with the handler's say and the queue of
// operations asked for while a page loads, restore points, the clipboard and return value,
// and the members that reach the dialog's page.
#include "windows/Dialog.h"

#include "model/CreateHostObject.h"
#include "base/ArgConvert.h"
#include "windows/DialogWindow.h"
#include "state/HostState.h"
#include "shell/Panels.h"
#include "model/Session.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "state/SplashWindow.h"
#include "tasks/Task.h"
#include "base/TraceLogger.h"
#include "shell/WebPanel.h"
#include "windows/WindowParts.h"
#include "com/late.h"
#include "com/strings.h"
#include "win/window.h"

namespace quorvane {
namespace {

// An optional argument of the dialog: also absent when Empty.
bool Absent(const com::Variant& v) { return v.IsMissing() || v.Deref().IsEmpty(); }


// A bare page name (no scheme, no folder), which a step from the first page joins to its folder.
bool IsPageName(const std::string& url) {
  // "step2.htm" passes; "sub/step2.htm", "C:\step2.htm", "file:step2.htm" and the empty string do
  // not, so GoNext leaves those as they are.
  return !url.empty() && url.find(':') == std::string::npos && url.find('/') == std::string::npos &&
         url.find('\\') == std::string::npos;
}

}  // namespace

// The clipboard lives as long as this object. Neither Load nor Close empties it, so what one
// dialog run stored is still there in the next, until ClearClipboard.
Dialog::Dialog() : clipboard_(com::MakeObject<Session>()) {}

Dialog::~Dialog() = default;

const com::DispatchTable& Dialog::Table() const {
  // Built once, on the first call, and shared by all Dialog objects. The quoted names are the ones
  // callers look members up by, so renaming one breaks the pages and scripts that use it.
  static const auto table = com::DispatchTable::Build<Dialog>("QuorvaneDialog")
      .Get("ClipBoard", &Dialog::ClipBoard)
      .Method("Load", &Dialog::Load)
      .Method("LoadPage", &Dialog::LoadPage)
      .Method("Close", &Dialog::Close)
      .Method("SetPosition", &Dialog::SetPosition)
      .Property("Title", &Dialog::Title, &Dialog::SetTitle)
      .Method("GoNext", &Dialog::GoNext)
      .Method("GoBack", &Dialog::GoBack)
      .Property("NextPage", &Dialog::NextPage, &Dialog::SetNextPage)
      .Property("ReturnValue", &Dialog::ReturnValue, &Dialog::SetReturnValue)
      .Method("ClearClipboard", &Dialog::ClearClipboard)
      .Get("Handler", &Dialog::Handler)
      .PutRef("Handler", &Dialog::SetHandler)
      .Get("CanGoBack", &Dialog::CanGoBack)
      .Get("Page", &Dialog::Page)
      .Get("QueryString", &Dialog::QueryString)
      .Property("WaitForClose", &Dialog::WaitForClose, &Dialog::SetWaitForClose)
      .Method("SetModified", &Dialog::SetModified)
      .Get("Modified", &Dialog::Modified)
      .Get("IsOpen", &Dialog::IsOpen)
      .Method("Refresh", &Dialog::Refresh)
      .Get("Script", &Dialog::Script)
      .Get("WindowHandle", &Dialog::WindowHandle)
      .Get("Document", &Dialog::Document)
      .Method("IsInitialized", &Dialog::IsInitialized)
      .Method("WaitUntilInitialized", &Dialog::WaitUntilInitialized)
      .Method("SetRestorePoint", &Dialog::SetRestorePoint)
      .Method("Restore", &Dialog::Restore)
      .Method("GetRestoreTask", &Dialog::GetRestoreTask)
      .Property("HandleEnterKey", &Dialog::HandleEnterKey, &Dialog::SetHandleEnterKey)
      .Property("IgnoreModifiedCalls", &Dialog::IgnoreModifiedCalls, &Dialog::SetIgnoreModifiedCalls)
      .Property("AllowRedrawing", &Dialog::AllowRedrawing, &Dialog::SetAllowRedrawing)
      .Method("Stop", &Dialog::Stop)
      .Method("Print", &Dialog::Print)
      .Get("Controls", &Dialog::Controls)
      .Done();
  return table;
}

// ---- helpers ----

DialogWindow* Dialog::Current() const {
  // Owning a window is not enough: it must also be the dialog that is open now. Otherwise this
  // gives null, PagePanel does too, and the members that need the page answer E_UNEXPECTED.
  DialogWindow* open = GetOpenDialog();
  return open && open == window_.get() ? open : nullptr;
}

WebPanel* Dialog::PagePanel() const {
  DialogWindow* current = Current();
  return current ? current->Panel() : nullptr;
}

WebPanel* Dialog::OpenPanel() const { return PagePanel(); }

com::WithStatus<com::ComPtr<com::IDispatch>> Dialog::Controls() {
  // Made on first use and then kept, so callers share one list. A failed creation is not kept, and
  // the next call tries again.
  if (!controls_) {
    auto made = CreateControlList(this, false);
    if (com::Failed(made.hr)) return {made.hr, {}};
    controls_ = made.value;
  }
  return {com::S_OK, controls_};
}

com::HRESULT Dialog::ClearControls() {
  auto controls = Controls();
  if (com::Failed(controls.hr)) return controls.hr;
  try {
    // RemoveAll is called late bound and reports failure by throwing. The catch turns that into a
    // status, which the page steps check before they go on.
    com::Call(controls.value, "RemoveAll");
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

// Asks the handler about a step. True means the handler has dealt with it and the caller stops
// there with S_OK; false means the caller carries on. No handler, no such member, or a member that
// throws all count as false. hasMember tells a missing member from one that answered false.
bool Dialog::OfferToHandler(std::string_view member, const std::string& url, bool* hasMember,
                            std::string* changedUrl) {
  if (hasMember) *hasMember = false;
  if (!handler_) return false;
  com::DISPID id = 0;
  if (com::Failed(handler_->GetIDsOfNames(member, id))) return false;
  if (hasMember) *hasMember = true;
  // handled starts as true and is passed by reference, so a handler that never touches it has
  // taken the step over. With an OnDialogNext that leaves it alone, GoNext returns S_OK without
  // navigating; the handler must set it to False to let the page change.
  com::Variant urlArg{url}, handled{true};
  try {
    com::CallId(handler_, id, com::Ref(urlArg), com::Ref(handled));
  } catch (const com::ComError&) {
    return false;  // a failing handler never stops the operation
  }
  // Reached only after a call that did not throw, so a failing handler leaves the caller's url as
  // it was. url is not read after this point, which lets Close pass the same string as url and
  // changedUrl. Empty or Null becomes an empty string.
  if (changedUrl) {
    const com::Variant& left = urlArg.Deref();
    *changedUrl = left.IsString() ? left.RawString() : (left.IsEmpty() || left.IsNull()) ? std::string() : left.ToString();
  }
  // Anything but a Boolean left in handled counts as not handled.
  return handled.Deref().IsBool() ? handled.Deref().RawBool() : false;
}

// Notes a dialog step on the newest usage task. It is best effort: with no task list, an empty one
// or a task without a record it does nothing, and no step fails because of it.
void Dialog::RecordAction(const char* description) {
  auto* usage = dynamic_cast<Tasks*>(Host().tasks.get());
  if (!usage || usage->Count() < 1) return;
  // Items count from 1, so the item at Count() is the last one.
  auto last = usage->Item(usage->Count());
  if (com::Failed(last.hr) || !last.value || !last.value->record()) return;
  TaskPtr pending;
  // The status is not checked; if pending stays null, the action is recorded with an empty url.
  queues_.GetPending(0, pending);
  last.value->record()->actions()->Add(pending ? pending->url() : std::string(), description);
}

// Puts off an operation asked for while a page loads; OnPageLoaded runs it. There is one slot, so
// a later request replaces an earlier one: GoNext followed by Close during the same load only
// closes.
com::Status Dialog::Queue(QueuedOperation operation, const std::string& url, const char* trace) {
  queuedOperation_ = operation;
  queuedUrl_ = url;
  TraceWrite(TRACE_DIALOG, trace, url.c_str());
  // The operation is stored before Stop runs, so it stays queued even when Stop returns an error
  // or throws. The caller gets the status of Stop, not of the operation.
  return Stop();
}

void Dialog::CallPage(std::string_view function) {
  if (WebPanel* panel = PagePanel()) panel->CallScript(function);
}

// Drops this object's hold on the window. Load keeps a reference of its own while Show runs, so
// this may be called from inside that loop.
void Dialog::CleanUp() {
  queryString_.reset();
  window_.reset();
  baseUrl_.clear();
}

// ---- opening and closing ----

com::Status Dialog::Load(const std::string& url, const std::string& title, const com::Variant& width,
                         const com::Variant& height, const com::Variant&) {
  if (window_ && !win::IsNull(GetDialogWindow())) return com::E_UNEXPECTED;  // one dialog at a time
  // A window object is left over but no dialog window exists. Close then finds its window gone and
  // only cleans up, without asking the handler.
  if (window_) Close(com::Variant::Missing());
  com::HRESULT hr = ClearControls();
  if (com::Failed(hr)) return hr;
  // closing_ in particular must be cleared here: Close leaves it set, and while it is set GoNext
  // and Close return S_OK without doing anything.
  modified_ = ignoreModifiedCalls_ = closing_ = loading_ = false;
  queuedOperation_ = queuedNone;
  int w = kDefaultWidth, h = kDefaultHeight;
  // The width decides for both sizes. Without it the height is not read and both defaults apply.
  if (!Absent(width)) {
    if (com::Failed(hr = ConvertInt16(width, w))) return hr;
    if (com::Failed(hr = ConvertInt16(height, h))) return hr;
  }
  Shell* shell = TheShell();
  if (!shell) return com::E_UNEXPECTED;
  // Taken from the shell once, at opening. The dialog's pages read this object through QueryString
  // until Close or CleanUp drops it.
  queryString_ = shell->QueryString();
  nextPage_.clear();
  returnValue_ = com::Variant();
  queues_.ClearBack(0);
  queues_.ClearForward(0);
  TaskPtr task;
  hr = queues_.CreateTask(url, nullptr, task);
  // A success code other than S_OK also means there is no page, so it is turned into E_INVALIDARG
  // instead of being passed on as success.
  if (hr != com::S_OK) {
    // No page to show: no window, and nothing left loading.
    queryString_.reset();
    return com::Failed(hr) ? hr : com::E_INVALIDARG;
  }
  // The task waits here until OnPageLoaded moves it into the history.
  pendingTask_ = task;
  const std::string& first = task->url();
  const auto slash = first.find_last_of("/\\");
  baseUrl_ = slash == std::string::npos ? std::string() : first.substr(0, slash + 1);
  if (baseUrl_.find("://") == std::string::npos) baseUrl_ = "file://" + baseUrl_;
  RecordAction("dialog-open");

  window_ = std::make_shared<DialogWindow>(first, title, w, h);
  window_->modal = waitForClose_;
  SplashWindow::Instance().Close();
  // Must be set before Show: a GoNext or Close from the first page while it loads is then queued
  // instead of run against a half-loaded page.
  loading_ = true;
  TraceWrite(TRACE_DIALOG, "Opening dialog: %s", url.c_str());
  const std::shared_ptr<DialogWindow> keep = window_;  // alive until its loop has returned
  hr = keep->Show(SharedPageHandler());
  // Undo what was set for the load, so that a later Load does not find this window and a page that
  // never came.
  if (com::Failed(hr)) {
    loading_ = false;
    pendingTask_.reset();
    CleanUp();
  }
  return hr;
}

// Closes in a fixed order: a window already gone is only cleaned up, a repeated call is ignored, a
// call during a load is queued, and only then is the handler asked. After that the shell is given
// its next url, if there is one, and the window is asked to close.
com::Status Dialog::Close(const com::Variant& url) {
  if (window_ && !win::IsWindow(window_->Window())) {
    CleanUp();
    return com::S_OK;
  }
  if (closing_) return com::S_OK;
  std::string next;
  if (!Absent(url)) {
    com::HRESULT hr = ConvertArg(url.Deref(), next);
    if (com::Failed(hr)) return hr;
  }
  // The handler is not asked yet; that happens when OnPageLoaded calls Close again with this url.
  if (loading_) return Queue(queuedClose, next, "Close dialog QUEUED: nexturl=%s");
  if (pendingTask_) return com::E_UNEXPECTED;
  TraceWrite(TRACE_DIALOG, "Close dialog: nexturl=%s", next.c_str());
  // A handler that lets the dialog close may name where the shell goes instead.
  if (OfferToHandler("OnDialogClose", next, nullptr, &next)) return com::S_OK;
  // From here on a further Close or GoNext, for example one made by a page during the steps below,
  // returns S_OK at once, and the handler is not asked twice.
  closing_ = true;
  // Load copies this flag into the window's modal. Setting it back to true keeps a false chosen
  // for this dialog from carrying over to the next one.
  waitForClose_ = true;
  if (!next.empty()) {
    Shell* shell = TheShell();
    if (!shell) return com::E_UNEXPECTED;
    // Outside taskGeneral the shell navigates now, and a failure is returned before the window is
    // asked to close. In taskGeneral the url is only left with the shell as its pending one.
    if (shell->GetRunState() != taskGeneral) {
      com::HRESULT hr = shell->Navigate(next, com::Variant());
      if (com::Failed(hr)) return hr;
    } else {
      shell->SetPendingUrl(next);
    }
  }
  restorePoints_.clear();
  // window_ itself is kept. It is released by CleanUp, when a later Close or Load finds the window
  // gone.
  if (window_ && win::IsWindow(window_->Window())) window_->RequestClose();
  handler_.reset();
  queryString_.reset();
  return com::S_OK;
}

// Goes to whichever dialog is open, not just this object's. No handler is asked, nothing is queued
// and the shell gets no next url.
void Dialog::CloseForShutdown() {
  if (DialogWindow* open = GetOpenDialog()) open->RequestClose();
}

// ---- page steps ----

com::Status Dialog::GoNext(const com::Variant& url) {
  if (closing_) return com::S_OK;
  // nextPage_ is the target only when the caller names none; a url given, even an empty string,
  // replaces it.
  std::string next = nextPage_;
  if (!Absent(url)) {
    com::HRESULT hr = ConvertArg(url.Deref(), next);
    if (com::Failed(hr)) return hr;
  }
  if (loading_) return Queue(queuedNext, next, "GoNext dialog QUEUED: nexturl=%s");
  // A task is pending though loading_ is not set, as after LoadPage, which leaves loading_ alone.
  // Such a step is refused, not queued.
  if (pendingTask_) return com::E_UNEXPECTED;
  TraceWrite(TRACE_DIALOG, "GoNext dialog: nexturl=%s", next.c_str());
  com::HRESULT hr = ClearControls();
  if (com::Failed(hr)) return hr;
  // The handler sees the url as the caller gave it, before a bare name is joined to the folder,
  // and the control list is already empty when it runs.
  if (OfferToHandler("OnDialogNext", next)) return com::S_OK;
  WebPanel* panel = PagePanel();
  if (!panel) return com::E_UNEXPECTED;
  if (queues_.IsBackBlocked(0) && IsPageName(next)) next = baseUrl_ + next;
  TaskPtr task;
  hr = queues_.CreateTask(next, nullptr, task);
  if (hr != com::S_OK) return com::Failed(hr) ? hr : com::E_INVALIDARG;  // no page: nothing loads
  loading_ = true;
  // Enter handling, the next page and the return value belong to a single page, so the new one
  // starts with the defaults. This comes after the last check that can refuse the step, so a
  // refused step leaves the old page's values alone.
  panel->SetHandleEnterKey(true);
  nextPage_.clear();
  returnValue_ = com::Variant();
  pendingTask_ = task;
  queues_.ClearForward(0);
  hr = panel->Navigate(task->url());
  RecordAction("dialog-gonext");
  return hr;
}

com::Status Dialog::GoBack() {
  // S_FALSE says there is no earlier page. OnPageLoaded relies on this exact code to tell that
  // case from a step that was made.
  if (queues_.IsBackBlocked(0)) return com::S_FALSE;
  if (closing_) return com::S_OK;
  if (loading_) return Queue(queuedBack, std::string(), "GoBack dialog QUEUED");
  if (pendingTask_) return com::E_UNEXPECTED;
  TaskPtr previous;
  // Only looked at here. The history changes at PopBack, after the handler has had its say, so a
  // step the handler takes over leaves it intact.
  com::HRESULT hr = queues_.PeekBack(0, previous);
  if (com::Failed(hr)) return hr;
  if (com::Failed(hr = ClearControls())) return hr;
  bool hasMember = false;
  if (OfferToHandler("OnDialogBack", previous->url(), &hasMember)) return com::S_OK;
  WebPanel* panel = PagePanel();
  if (!panel) return com::E_UNEXPECTED;
  TaskPtr popped;
  if (com::Failed(hr = queues_.PopBack(0, popped))) return hr;
  loading_ = true;
  pendingTask_ = popped;
  const std::string url = popped->url();
  // When the handler has an OnDialogBack member, the page gets a new task for the same url in
  // place of the one from the history. If none can be made, the popped task serves.
  if (hasMember) {
    TaskPtr fresh;
    if (queues_.CreateTask(url, nullptr, fresh) == com::S_OK) pendingTask_ = fresh;
  }
  panel->SetHandleEnterKey(true);
  returnValue_ = com::Variant();
  hr = panel->Navigate(url);
  RecordAction("dialog-goback");
  return hr;
}

com::Status Dialog::LoadPage(const std::string& url) {
  com::HRESULT hr = ClearControls();
  if (com::Failed(hr)) return hr;
  if (OfferToHandler("OnDialogLoad", url)) return com::S_OK;
  WebPanel* panel = PagePanel();
  if (!panel) return com::E_UNEXPECTED;
  TaskPtr task;
  hr = queues_.CreateTask(url, nullptr, task);
  if (hr != com::S_OK) return com::Failed(hr) ? hr : com::E_INVALIDARG;
  panel->SetHandleEnterKey(true);
  pendingTask_ = task;
  hr = panel->Navigate(task->url());
  RecordAction("dialog-loadpage");
  return hr;
}

com::Status Dialog::Refresh() {
  WebPanel* panel = PagePanel();
  if (!panel) return com::E_UNEXPECTED;
  TaskPtr task;
  com::HRESULT hr = queues_.GetPending(0, task);
  if (com::Failed(hr)) return hr;
  pendingTask_ = task;
  loading_ = true;
  if (com::Failed(hr = ClearControls())) return hr;
  return panel->Navigate(task->url());
}

// Ends a page load. With nothing queued the loaded page joins the history; otherwise that page is
// dropped and the queued operation runs in its place.
com::HRESULT Dialog::OnPageLoaded() {
  if (!pendingTask_) return com::E_UNEXPECTED;
  // Cleared before the queued operation runs, or GoNext, GoBack and Close would just queue
  // themselves again.
  loading_ = false;
  if (queuedOperation_ == queuedNone) {
    const TaskPtr loaded = std::exchange(pendingTask_, nullptr);
    return queues_.PushBack(loaded, 0);
  }
  // The queued step would return E_UNEXPECTED if a task were still pending.
  pendingTask_.reset();
  // The slot is emptied before the operation runs, so the next page to load does not repeat it and
  // a new request can be queued meanwhile.
  const QueuedOperation operation = std::exchange(queuedOperation_, queuedNone);
  // The page that has just loaded is not kept in the dialog's history.
  queues_.RestorePrevious();
  const std::string url = queuedUrl_;
  switch (operation) {
    case queuedNext:
      TraceWrite(TRACE_DIALOG, "QUEUED GoNext dialog: m_queuedurl=%s", url.c_str());
      // The target was settled when the step was queued. Passing it as a string, even an empty
      // one, keeps GoNext from reading a nextPage_ set since then.
      return GoNext(com::Variant(url)).hr;
    case queuedBack: {
      TraceWrite(TRACE_DIALOG, "QUEUED GoBack dialog");
      // Back from a step that had left the first page: that page shows again, so what the
      // dialog shows and what its history holds agree.
      const com::HRESULT hr = GoBack().hr;
      // Example: on first.htm, GoNext starts b.htm and GoBack is called while it loads. b.htm
      // arrives and is dropped, GoBack finds nothing before first.htm and returns S_FALSE, and
      // Refresh loads first.htm again.
      return hr == com::S_FALSE ? Refresh().hr : hr;
    }
    case queuedClose:
      TraceWrite(TRACE_DIALOG, "QUEUED Close dialog: m_queuedurl=%s", url.c_str());
      return Close(url.empty() ? com::Variant::Missing() : com::Variant(url)).hr;
    default:
      return com::S_OK;
  }
}

// ---- restore points ----

com::WithStatus<std::string> Dialog::SetRestorePoint(const std::string& name) {
  TaskPtr current;
  if (com::Failed(queues_.GetPending(0, current))) return {com::E_UNEXPECTED, {}};
  // emplace does not replace an existing entry, so an older point of the same name has to go
  // first.
  restorePoints_.erase(name);
  RestorePoint point;
  point.nextPage = nextPage_;
  point.modified = modified_;
  WebPanel* panel = PagePanel();
  point.handleEnterKey = panel ? panel->GetHandleEnterKey() : true;
  point.ignoreModifiedCalls = ignoreModifiedCalls_;
  point.task = current->CreateWrapper(current);
  point.taskUrl = current->url();
  point.handler = handler_;
  restorePoints_.emplace(name, std::move(point));
  // A nested sequence of pages starts afresh.
  nextPage_.clear();
  modified_ = ignoreModifiedCalls_ = false;
  if (panel) panel->SetHandleEnterKey(true);
  // The nested pages run without the outer handler until they set their own; Restore puts the
  // outer one back.
  handler_.reset();
  return {com::S_OK, current->url()};
}

// Brings back the saved state and cuts the history back to the saved page, but starts no
// navigation itself. The point stays in the map and can be restored again until Close clears them
// all or SetRestorePoint replaces it.
com::Status Dialog::Restore(const std::string& name) {
  auto found = restorePoints_.find(name);
  if (found == restorePoints_.end()) return com::E_UNEXPECTED;
  const RestorePoint& point = found->second;
  nextPage_ = point.nextPage;
  modified_ = point.modified;
  if (WebPanel* panel = PagePanel()) panel->SetHandleEnterKey(point.handleEnterKey);
  ignoreModifiedCalls_ = point.ignoreModifiedCalls;
  handler_ = point.handler;
  queues_.ClearTo(point.taskUrl, 0);
  return com::S_OK;
}

com::WithStatus<com::ComPtr<com::IDispatch>> Dialog::GetRestoreTask(const std::string& name) const {
  auto found = restorePoints_.find(name);
  if (found == restorePoints_.end()) return {com::E_UNEXPECTED, {}};
  return {com::S_OK, found->second.task};
}

// ---- the rest ----

com::ComPtr<com::IDispatch> Dialog::ClipBoard() const { return com::ComPtr<com::IDispatch>(clipboard_.get()); }

com::Status Dialog::ClearClipboard() { return clipboard_ ? clipboard_->RemoveAll() : com::Status(com::E_UNEXPECTED); }

// Gives the file name alone: "/pages/step2.htm" gives "step2.htm". A backslash is looked for only
// when the path has no slash. Empty when there is no current page.
std::string Dialog::Page() const {
  TaskPtr task;
  if (com::Failed(queues_.GetPending(0, task))) return {};
  const std::string& path = task->path();
  auto cut = path.rfind('/');
  if (cut == std::string::npos) cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

com::WithStatus<com::ComPtr<com::IDispatch>> Dialog::QueryString() const {
  return {queryString_ ? com::S_OK : com::E_UNEXPECTED, queryString_};
}

com::Status Dialog::SetModified(const com::Variant& modified) {
  // Covers both a page that asked for its calls to be ignored and a call made from inside
  // OnPageModified. Either way the caller gets S_OK and nothing changes.
  if (ignoreModifiedCalls_) return com::S_OK;
  // Called without an argument, it marks the page as modified.
  bool value = true;
  if (!Absent(modified)) {
    com::HRESULT hr = ConvertArg(modified.Deref(), value);
    if (com::Failed(hr)) return hr;
  }
  // Set before the page is told, so OnPageModified reads the new value.
  modified_ = value;
  ignoreModifiedCalls_ = true;  // a SetModified from OnPageModified changes nothing
  CallPage("OnPageModified");
  ignoreModifiedCalls_ = false;
  return com::S_OK;
}

bool Dialog::IsOpen() const { return window_ && !win::IsNull(GetDialogWindow()); }

std::int32_t Dialog::WindowHandle() const { return static_cast<std::int32_t>(win::HandleValue(GetDialogWindow())); }

com::WithStatus<std::string> Dialog::Title() const {
  DialogWindow* current = Current();
  if (!current) return {com::E_UNEXPECTED, {}};
  return {com::S_OK, win::GetWindowText(current->Window(), DialogWindow::kTextLimit + 1)};
}

com::Status Dialog::SetTitle(const std::string& title) {
  DialogWindow* current = Current();
  if (!current) return com::E_UNEXPECTED;
  win::SetWindowText(current->Window(), title);
  return com::S_OK;
}

com::Status Dialog::SetPosition(std::int32_t width, std::int32_t height, const com::Variant& x, const com::Variant& y) {
  DialogWindow* current = Current();
  if (!current) return com::E_UNEXPECTED;
  int left = -1, top = -1;
  // x decides for both: without it y is not read, and -1 is passed for left and top.
  if (!Absent(x)) {
    com::HRESULT hr = ConvertInt16(x, left);
    if (com::Failed(hr) || com::Failed(hr = ConvertInt16(y, top))) return hr;
  }
  current->SetPosition(width, height, left, top);
  return com::S_OK;
}

com::WithStatus<com::ComPtr<com::IDispatch>> Dialog::Script() const {
  WebPanel* panel = PagePanel();
  if (!panel) return {com::E_UNEXPECTED, {}};
  com::ComPtr<com::IDispatch> script;
  com::HRESULT hr = panel->GetScript(script);
  return {hr, script};
}

com::WithStatus<com::ComPtr<com::IDispatch>> Dialog::Document() const {
  WebPanel* panel = PagePanel();
  if (!panel) return {com::E_UNEXPECTED, {}};
  com::ComPtr<com::IDispatch> document;
  com::HRESULT hr = panel->GetDocument(document);
  return {hr, document};
}

com::WithStatus<bool> Dialog::IsInitialized() const {
  WebPanel* panel = PagePanel();
  if (!panel) return {com::E_UNEXPECTED, false};
  return {com::S_OK, !panel->IsBusy()};
}

com::WithStatus<bool> Dialog::WaitUntilInitialized(const com::Variant& timeout) {
  // -1 stands for no timeout given.
  std::int32_t limit = -1;
  if (!Absent(timeout)) {
    std::uint32_t ms = 0;
    com::HRESULT hr = ConvertArg(timeout.Deref(), ms);
    if (com::Failed(hr)) return {hr, false};
    // The limit is signed. 0x7FFFFFFF still fits, but 0xFFFFFFFF would turn into -1 and be taken
    // for no timeout at all.
    if (ms >= 0x80000000u) return {com::E_INVALIDARG, false};
    limit = static_cast<std::int32_t>(ms);
  }
  WebPanel* panel = PagePanel();
  if (!panel) return {com::E_UNEXPECTED, false};
  bool timedOut = false;
  panel->WaitUntilIdle(limit, timedOut, true);
  // The value is whether the wait timed out, so true means the limit ran out and not that the page
  // is ready.
  return {com::S_OK, timedOut};
}

com::WithStatus<bool> Dialog::HandleEnterKey() const {
  WebPanel* panel = PagePanel();
  if (!panel) return {com::E_UNEXPECTED, false};
  return {com::S_OK, panel->GetHandleEnterKey()};
}

com::Status Dialog::SetHandleEnterKey(bool on) {
  WebPanel* panel = PagePanel();
  if (!panel) return com::E_UNEXPECTED;
  panel->SetHandleEnterKey(on);
  return com::S_OK;
}

com::WithStatus<bool> Dialog::AllowRedrawing() const {
  WebPanel* panel = PagePanel();
  if (!panel) return {com::E_UNEXPECTED, false};
  // There is no flag of its own: redrawing counts as allowed while the panel's window is visible.
  return {com::S_OK, win::IsWindowVisible(panel->Window())};
}

com::Status Dialog::SetAllowRedrawing(bool allow) {
  WebPanel* panel = PagePanel();
  if (!panel) return com::E_UNEXPECTED;
  win::ShowWindow(panel->Window(), allow ? win::SW_SHOW : win::SW_HIDE);
  // Lets the show or hide take effect before the caller goes on. Other messages waiting in the
  // queue are handled here as well.
  PumpPendingMessages();
  return com::S_OK;
}

com::Status Dialog::Stop() {
  WebPanel* panel = PagePanel();
  if (!panel) return com::E_UNEXPECTED;
  // An error reported by the page's own OnShellStop is thrown, not returned, so callers of Stop,
  // among them Queue, must expect an exception as well as a status.
  if (IsScriptReportedError(panel->CallScript("OnShellStop")))
    throw com::ComError(com::DISP_E_EXCEPTION, std::string(ErrorSource()), "__quorvane_stop");
  return com::S_OK;
}

com::Status Dialog::Print(const com::Variant& preview, const com::Variant& header, const com::Variant& footer,
                          const com::Variant& content) {
  std::string html;
  if (!Absent(content)) {
    com::HRESULT hr = ConvertArg(content.Deref(), html);
    if (com::Failed(hr)) return hr;
  }
  // An empty string counts as no content, and the dialog's own page is printed.
  if (!html.empty()) {
    // Given HTML prints through the shell's hidden print pane.
    Panel* panel = MainPanel();
    return panel ? panel->Print(preview, header, footer, content) : com::Status(com::E_UNEXPECTED);
  }
  WebPanel* page = PagePanel();
  if (!page) return com::E_UNEXPECTED;
  std::string head, foot;
  // Header and footer are converted only for the page's own print; above they are handed on as
  // they came. Left out, they are empty.
  com::HRESULT hr = ConvertOptional(header, head, std::string());
  if (com::Failed(hr) || com::Failed(hr = ConvertOptional(footer, foot, std::string()))) return hr;
  return page->Print(head, foot, false);
}

}  // namespace quorvane
