// The host as the gift wizard's tests see it: a shell with its open dialog (clipboard, handler,
// return value, page, GoNext, WaitForClose), query string and history; a module context whose
// LoadDialog opens the dialog and, when the caller waits for the close, plays the pages; the
// donors module's dialogs and donor manager; and the donations module's manager with payments
// that copy and revert. The document is the data store's real one, on a Jet file.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/late.h"
#include "com/object.h"
#include "com/strings.h"
#include "fake_dialog.h"
#include "host/Document.h"
#include "host/Modules.h"
#include "host/Security.h"
#include "host/Stores.h"
#include "testing/fake.h"

namespace wizard_test {

// The clipboard: the module kit tests' store (by name, without regard to case).
using ClipBoard = modkit_test::ClipBoard;

// State lives in public fields, so a test can set or check it directly, while the code under test
// reaches it by name through Table. Context::LoadDialog sets page and open, GoNext changes the
// page, and ClosePage is the one method here that sets open back to false.
class Dialog : public com::Object {
 public:
  com::ComPtr<ClipBoard> clipboard = com::MakeObject<ClipBoard>();
  // Empty until SetHandler is called. ClosePage calls OnDialogClose on it without a check, so a
  // handler has to be in place before a page closes.
  com::ComPtr<com::IDispatch> handler;
  com::Variant returnValue;
  std::string page;
  // Context::LoadDialog reads waitForClose at the moment it is called, so setting it afterwards
  // has no effect on that load.
  bool waitForClose = false, open = false;
  // The addresses GoNext was given, in call order with repeats kept. The first page is not among
  // them, because LoadDialog writes page directly.
  std::vector<std::string> wentTo;
  // Counts calls to ClearClipboard, even when the clipboard was already empty, so a test can tell
  // a second clearing from none.
  int clears = 0;

  // What the handler left behind: url as it stands after the call, and handled true when the
  // dialog was kept open.
  struct Closed {
    std::string url;
    bool handled;
  };
  // The page shown closes the dialog with `answer` (and `url`), as a page's Close does: the
  // host asks the handler, and the dialog closes unless the handler keeps it.
  Closed ClosePage(const com::Variant& answer, const std::string& url = "") {
    // Stored before the handler is called, so that OnDialogClose can read this page's answer
    // through ReturnValue and not the previous page's.
    returnValue = answer;
    // Both go by reference so the handler can rewrite them. The second starts as true, so a
    // handler that leaves it alone keeps the dialog open; only one that sets it to false lets the
    // dialog close.
    com::Variant u(url), h(true);
    com::Call(handler, "OnDialogClose", com::Ref(u), com::Ref(h));
    // Closing changes nothing but the flag: page, return value and clipboard keep their contents,
    // so a clipboard found empty afterwards was emptied by a call to ClearClipboard or by the test
    // itself.
    if (!h.ToBool()) open = false;
    return {u.IsEmpty() ? std::string() : u.ToString(), h.ToBool()};
  }

  com::ComPtr<ClipBoard> GetClipBoard() const { return clipboard; }
  void ClearClipboard() {
    // Empties the store in place and does not replace it, so code that fetched ClipBoard earlier
    // sees the emptied clipboard too.
    clipboard->values.clear();
    ++clears;
  }
  com::ComPtr<com::IDispatch> Handler() const { return handler; }
  void SetHandler(com::IDispatch* h) { handler = com::ComPtr<com::IDispatch>(h); }
  com::Variant ReturnValue() const { return returnValue; }
  std::string Page() const { return page; }
  // Does not touch open. A handler that moves on from within OnDialogClose therefore also has to
  // leave its second argument true; ClosePage then returns with the new page set and the dialog
  // still open.
  void GoNext(const std::string& url) {
    wentTo.push_back(url);
    page = url;
  }
  bool WaitForClose() const { return waitForClose; }
  void SetWaitForClose(bool v) { waitForClose = v; }
  bool IsOpen() const { return open; }
  // Non-zero only while the dialog is open, and different from the shell's 1000, so a test can
  // tell which of the two windows a caller picked.
  std::int32_t WindowHandle() const { return open ? 2000 : 0; }
  const com::DispatchTable& Table() const override {
    // Built once, on the first call, and shared by all instances. That works because the entries
    // are member pointers and the state stays in each object. Late-bound callers can reach only
    // the names listed here, so a new member needs an entry as well. The other classes follow the
    // same pattern.
    static const auto t = com::DispatchTable::Build<Dialog>("QuorvaneDialog")
                              .Get("IsOpen", &Dialog::IsOpen)
                              .Get("WindowHandle", &Dialog::WindowHandle)
                              .Get("ClipBoard", &Dialog::GetClipBoard)
                              .Method("ClearClipboard", &Dialog::ClearClipboard)
                              .Get("Handler", &Dialog::Handler)
                              .PutRef("Handler", &Dialog::SetHandler)
                              .Get("ReturnValue", &Dialog::ReturnValue)
                              .Get("Page", &Dialog::Page)
                              .Method("GoNext", &Dialog::GoNext)
                              .Property("WaitForClose", &Dialog::WaitForClose, &Dialog::SetWaitForClose)
                              .Done();
    return t;
  }
};

class Task : public com::Object {
 public:
  std::string userdata;
  std::string Userdata() const { return userdata; }
  void SetUserdata(const std::string& v) { userdata = v; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<Task>("QuorvaneTask").Property("Userdata", &Task::Userdata, &Task::SetUserdata).Done();
    return t;
  }
};

class History : public com::Object {
 public:
  // One task for the life of the history, so Userdata written through CurrentTask is still there
  // when CurrentTask is fetched again.
  com::ComPtr<Task> task = com::MakeObject<Task>();
  com::ComPtr<Task> CurrentTask() const { return task; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<History>("QuorvaneHistory").Get("CurrentTask", &History::CurrentTask).Done();
    return t;
  }
};

class QueryString : public com::Object {
 public:
  // The comparator decides which names count as the same key, both for what a test puts in and for
  // the lookup in Item.
  std::map<std::string, com::Variant, com::NoCaseLess> values;
  com::Variant Item(const std::string& name) const {
    auto it = values.find(name);
    // An absent name gives an empty Variant and no error. Using find also keeps the lookup from
    // adding the name to the map.
    return it == values.end() ? com::Variant() : it->second;
  }
  const com::DispatchTable& Table() const override {
    // Registered under DISPID_VALUE, which makes Item the default member, so a caller can index
    // the object without naming Item.
    static const auto t =
        com::DispatchTable::Build<QueryString>("QuorvaneQueryString").Get("Item", &QueryString::Item, com::DISPID_VALUE).Done();
    return t;
  }
};

// Messages and errors are recorded and nothing is shown, so no call here waits for a user. The
// dialog, query string and history are made with the shell and handed out as the same objects each
// time.
class Shell : public com::Object {
 public:
  struct Box {
    std::string message, title;
  };
  com::ComPtr<Dialog> dialog = com::MakeObject<Dialog>();
  com::ComPtr<QueryString> query = com::MakeObject<QueryString>();
  com::ComPtr<History> history = com::MakeObject<History>();
  // MsgBox and MsgPrompt both add here in call order, so an entry alone does not tell which of the
  // two was called.
  std::vector<Box> boxes;
  // ErrorUser and ErrorUnexpected share this list, and only the message is kept; their other
  // arguments are dropped.
  std::vector<std::string> errors;

  com::ComPtr<Dialog> GetDialog() const { return dialog; }
  com::ComPtr<QueryString> GetQueryString() const { return query; }
  com::ComPtr<History> GetHistory() const { return history; }
  void MsgBox(const std::string& message, const com::Variant& title) {
    // A title that was left out is stored as an empty string, the same as a title given as empty.
    boxes.push_back({message, title.IsMissing() ? std::string() : title.ToString()});
  }
  void ErrorUser(const std::string& message, const com::Variant&, const com::Variant&) { errors.push_back(message); }
  void ErrorUnexpected(const std::string& message, const com::Variant&) { errors.push_back(message); }
  // Trace and DoEvents do nothing, but they must exist and be in the table for late-bound calls to
  // them to resolve.
  void Trace(const std::string&, const std::string&, const com::Variant&) {}
  void DoEvents() {}
  std::int32_t MsgPrompt(const std::string& message, std::int32_t, const com::Variant& title) {
    boxes.push_back({message, title.IsMissing() ? std::string() : title.ToString()});
    // The answer is 6 whatever the message or the second argument, so code that asks through
    // MsgPrompt runs only the branch it takes for 6.
    return 6;
  }
  std::int32_t WindowHandle() const { return 1000; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Shell>("QuorvaneShell")
                              .Method("DoEvents", &Shell::DoEvents)
                              .Method("MsgPrompt", &Shell::MsgPrompt)
                              .Get("WindowHandle", &Shell::WindowHandle)
                              .Get("Dialog", &Shell::GetDialog)
                              .Get("QueryString", &Shell::GetQueryString)
                              .Get("History", &Shell::GetHistory)
                              .Method("MsgBox", &Shell::MsgBox)
                              .Method("ErrorUser", &Shell::ErrorUser)
                              .Method("ErrorUnexpected", &Shell::ErrorUnexpected)
                              .Method("Trace", &Shell::Trace)
                              .Done();
    return t;
  }
};

// LoadDialog opens the dialog on its page; when the caller waits for the close, `pages` plays
// the user until the dialog has closed.
class Context : public com::Object {
 public:
  struct Load {
    std::int32_t from;
    std::string file, title;
    std::int32_t width, height;  // 0 when not given
  };
  // Not made here, and LoadDialog uses it without a check, so it has to be set first. Point it at
  // the Shell's dialog if code that goes through the shell is to see the page and open flag set
  // here.
  com::ComPtr<Dialog> dialog;
  std::vector<Load> loads;
  // Stands in for the user: typically it calls the dialog's ClosePage once for each page. Left
  // empty, LoadDialog returns at once even when the caller waits for the close.
  std::function<void()> pages;

  void LoadDialog(std::int32_t from, const std::string& file, const std::string& title, const com::Variant& width,
                  const com::Variant& height, const com::Variant&) {
    // Recorded before pages runs, so pages can already look at its own load, and a load started
    // from within pages is listed after the one that contains it.
    loads.push_back({from, file, title, width.IsMissing() ? 0 : width.ToInt32(), height.IsMissing() ? 0 : height.ToInt32()});
    dialog->page = file;
    dialog->open = true;
    // The page and open flag are set by now, so pages starts on an open dialog. It runs inside
    // this call, as a modal dialog would, and LoadDialog returns when it does. Nothing here closes
    // the dialog: if pages returns without a close, open stays true.
    if (dialog->waitForClose && pages) pages();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Context>("QuorvaneModuleContext").Method("LoadDialog", &Context::LoadDialog).Done();
    return t;
  }
};

// ---- the donors module ----
class DonorDialog : public com::Object {
 public:
  std::string title, heading;
  bool allowNew = false, allowAdvanced = false;
  std::int32_t donorId = 0, entityType = 0;
  // What Create returns. It is false by default, so a test that wants the dialog accepted sets it
  // to true, along with donorId and entityType, before the code under test calls Create.
  bool answer = false;
  int creates = 0;
  com::ComPtr<Dialog> dialog;  // emptied when the dialog closes, as the host's dialogs are
  std::string Title() const { return title; }
  void SetTitle(const std::string& v) { title = v; }
  std::string Heading() const { return heading; }
  void SetHeading(const std::string& v) { heading = v; }
  bool AllowNew() const { return allowNew; }
  void SetAllowNew(bool v) { allowNew = v; }
  bool AllowAdvanced() const { return allowAdvanced; }
  void SetAllowAdvanced(bool v) { allowAdvanced = v; }
  std::int32_t DonorId() const { return donorId; }
  void SetDonorId(std::int32_t v) { donorId = v; }
  std::int32_t EntityType() const { return entityType; }
  com::Variant Create() {
    ++creates;
    // Goes through Dialog's own method, so clears rises by one as well. Anything the caller needs
    // from the clipboard has to be read before Create or put back after it. With no dialog set,
    // the clipboard is left alone.
    if (dialog) dialog->ClearClipboard();
    return com::Variant(answer);
  }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<DonorDialog>("DonorDialog")
            .Property("Title", &DonorDialog::Title, &DonorDialog::SetTitle)
            .Property("Heading", &DonorDialog::Heading, &DonorDialog::SetHeading)
            .Property("AllowNew", &DonorDialog::AllowNew, &DonorDialog::SetAllowNew)
            .Property("AllowAdvanced", &DonorDialog::AllowAdvanced, &DonorDialog::SetAllowAdvanced)
            .Property("DonorId", &DonorDialog::DonorId, &DonorDialog::SetDonorId)
            .Get("EntityType", &DonorDialog::EntityType)
            .Method("Create", &DonorDialog::Create)
            .Done();
    return t;
  }
};

class DonorDialogs : public com::Object {
 public:
  // One dialog per key, with upper and lower case told apart. A test can put a prepared dialog
  // here beforehand, or look up afterwards what title, heading and options the code gave it.
  std::map<std::string, com::ComPtr<DonorDialog>> made;
  std::vector<std::string> asked;
  com::ComPtr<DonorDialog> NewDialog(const std::string& key) {
    // Noted on every request, so asking twice for one key gives two entries here but a single
    // dialog in made.
    asked.push_back(key);
    // Indexing adds an empty pointer for a new key, and the reference lets the next line fill that
    // same slot. A repeated key therefore returns the same dialog with its earlier settings and
    // creates count.
    auto& d = made[key];
    if (!d) d = com::MakeObject<DonorDialog>();
    return d;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<DonorDialogs>("Dialogs").Method("NewDialog", &DonorDialogs::NewDialog).Done();
    return t;
  }
};

class Donor : public com::Object {
 public:
  std::int32_t id = 0, entityType = 0;
  std::string display;
  std::int32_t Id() const { return id; }
  std::string Display() const { return display; }
  std::int32_t EntityType() const { return entityType; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Donor>("Donor")
                              .Get("id", &Donor::Id)
                              .Get("Display", &Donor::Display)
                              .Get("EntityType", &Donor::EntityType)
                              .Done();
    return t;
  }
};

class DonorManage : public com::Object {
 public:
  std::map<std::int32_t, com::ComPtr<Donor>> donors;
  com::ComPtr<Donor> GetDonor(std::int32_t id) {
    auto it = donors.find(id);
    // An unknown id raises error 1717 with the id in its text; no empty donor is returned. Each
    // donor the code will ask for has to be in the map first.
    if (it == donors.end()) com::Raise(1717, "DonorManage.GetDonor", "No donor " + std::to_string(id));
    return it->second;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<DonorManage>("DonorManage").Method("GetDonor", &DonorManage::GetDonor).Done();
    return t;
  }
};

class DonorModule : public com::Object {
 public:
  com::ComPtr<DonorDialogs> dialogs = com::MakeObject<DonorDialogs>();
  com::ComPtr<DonorManage> manage = com::MakeObject<DonorManage>();
  com::ComPtr<DonorDialogs> Dialogs() const { return dialogs; }
  com::ComPtr<DonorManage> Manage() const { return manage; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<DonorModule>("DonorServices")
                              .Get("Dialogs", &DonorModule::Dialogs)
                              .Get("DonorManage", &DonorModule::Manage)
                              .Done();
    return t;
  }
};

// ---- the donations module ----
class Payment : public com::Object {
 public:
  std::int32_t id = 0, typeId = 1;
  com::Currency expected{}, actual{};
  std::string description;
  com::Date expectedDate{};
  std::int32_t fund = 0;
  // Copies every data field, and both CopyPayment and RevertPayment rely on it. A field added to
  // Payment has to be added here too, or it is lost in the copy and not restored by the revert.
  void CopyFrom(const Payment& o) {
    id = o.id;
    typeId = o.typeId;
    expected = o.expected;
    actual = o.actual;
    description = o.description;
    expectedDate = o.expectedDate;
    fund = o.fund;
  }
  com::Date ExpectedDate() const { return expectedDate; }
  void SetExpectedDate(com::Date v) { expectedDate = v; }
  std::int32_t Fund() const { return fund; }
  void SetFund(std::int32_t v) { fund = v; }
  std::int32_t Id() const { return id; }
  void SetId(std::int32_t v) { id = v; }
  std::int32_t TypeId() const { return typeId; }
  void SetTypeId(std::int32_t v) { typeId = v; }
  com::Currency Expected() const { return expected; }
  void SetExpected(com::Currency v) { expected = v; }
  com::Currency Actual() const { return actual; }
  void SetActual(com::Currency v) { actual = v; }
  std::string Description() const { return description; }
  void SetDescription(const std::string& v) { description = v; }
  const com::DispatchTable& Table() const override {
    // The names callers use differ in places from the C++ ones: fund is FKFund, expected is
    // ExpectedAmount and actual is actualAmount.
    static const auto t = com::DispatchTable::Build<Payment>("Payment")
                              .Property("id", &Payment::Id, &Payment::SetId)
                              .Property("TypeId", &Payment::TypeId, &Payment::SetTypeId)
                              .Property("ExpectedAmount", &Payment::Expected, &Payment::SetExpected)
                              .Property("actualAmount", &Payment::Actual, &Payment::SetActual)
                              .Property("Description", &Payment::Description, &Payment::SetDescription)
                              .Property("ExpectedDate", &Payment::ExpectedDate, &Payment::SetExpectedDate)
                              .Property("FKFund", &Payment::Fund, &Payment::SetFund)
            .Done();
    return t;
  }
};

class Payments : public com::Object {
 public:
  com::ComPtr<com::Collection> list = com::MakeObject<com::Collection>();
  std::map<std::int32_t, std::string> typeFields;  // payment subtype → its custom field definition
  // The list and the caller share one payment object, so changes made through the returned pointer
  // show up in the list. Amounts pass through Variant to become Currency, the form in which they
  // are stored and compared.
  com::ComPtr<Payment> Add(std::int32_t id, double expected, double actual = 0) {
    auto p = com::MakeObject<Payment>();
    p->id = id;
    p->expected = com::Variant(expected).ToCurrency();
    p->actual = com::Variant(actual).ToCurrency();
    list->Add(com::Variant(static_cast<com::IDispatch*>(p.get())));
    return p;
  }
  std::int32_t loaded = 0;  // the gift Load was asked for
  std::int32_t pledgeId = 0;  // the pledge the schedule is of (0: not stored)
  std::int32_t GiftId() const { return pledgeId; }
  com::ComPtr<com::Collection> List() const { return list; }
  // Appends a payment with id 0 and zero amounts for the caller to fill in. Three calls on an
  // empty list give items 1 to 3, as the collection counts from 1.
  com::ComPtr<Payment> AddPayment() { return Add(0, 0); }
  // Empties the same collection that List handed out, so a caller still holding it sees it empty
  // as well.
  void Clear() { list->Clear(); }
  // Only notes which gift was asked for. The list stays as it is, so a test adds the payments it
  // wants loaded itself.
  void Load(std::int32_t giftId, bool) { loaded = giftId; }
  // The first payment in list order, without regard to dates or amounts paid. An empty list gives
  // Nothing, an object value callers can test for, and not an empty Variant.
  com::Variant NextPayment() const { return list->Count() ? list->Item(1) : com::Variant::Nothing(); }
  std::string GetTypeFields(std::int32_t type) const {
    auto it = typeFields.find(type);
    // A type without an entry gives an empty string, the same as a type whose definition is empty.
    return it == typeFields.end() ? std::string() : it->second;
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Payments>("Payments")
                              .Get("List", &Payments::List)
                              .Get("GiftId", &Payments::GiftId)
                              .Method("GetTypeFields", &Payments::GetTypeFields)
                              .Method("AddPayment", &Payments::AddPayment)
                              .Method("Clear", &Payments::Clear)
                              .Method("Load", &Payments::Load)
                              .Method("NextPayment", &Payments::NextPayment)
                              .Done();
    return t;
  }
};

class Donations : public com::Object {
 public:
  com::ComPtr<Payments> payments = com::MakeObject<Payments>();  // what Payments answers (its type fields)
  // Has to be set before an item list's Recordset is asked for, since its Document runs the query.
  // App offers such a Document.
  com::ComPtr<com::IDispatch> application;                       // whose document the item lists open on
  std::vector<com::ComPtr<testing_support::Fake>> lists;          // every item list handed out
  // An item list over the gift list, its deleted gifts left out: its record set is read on the
  // application's document with the filter, sort and cursor type put into it.
  com::Variant ItemList() {
    auto list = com::MakeObject<testing_support::Fake>("giftlist", nullptr, false);
    // The list is captured as a plain pointer because the function is held by that same list; a
    // counted pointer would make it keep itself alive. The owner is a plain pointer too, so this
    // object has to outlive any use of its lists.
    list->On("Recordset", [owner = this, self = list.get()](std::span<com::Variant>) {
      // Reads what was last put into the list when Recordset is asked for, so a filter or sort set
      // after ItemList returned still counts. A member never set reads as an empty string, which
      // leaves its clause out.
      const auto text = [&](const char* member) {
        const com::Variant v = self->Stored(member);
        return v.IsEmpty() ? std::string() : v.ToString();
      };
      // With baseFilter "id = 7" and BaseSort "id", the text ends in WHERE deleted = 0 AND id = 7
      // ORDER BY id. With neither set, it stops after deleted = 0.
      std::string sql = "SELECT * FROM vw_donor_gift_list_query WHERE deleted = 0";
      if (!text("baseFilter").empty()) sql += " AND " + text("baseFilter");
      if (!text("BaseSort").empty()) sql += " ORDER BY " + text("BaseSort");
      // The query runs again on each request for Recordset; no earlier result is kept. CursorType
      // is passed on as stored, even if it was never set.
      return com::Call(com::Get(com::Variant(owner->application), "Document"), "GetDataSet", sql,
                       self->Stored("CursorType"));
    });
    // Kept so that a test can check afterwards which filter and sort the code put into each list.
    lists.push_back(list);
    return com::Variant(static_cast<com::IDispatch*>(list.get()));
  }
  int copies = 0, reverts = 0;
  com::ComPtr<Payments> GetPayments() const { return payments; }
  // The copy is a separate object in no list, so later edits to the original do not reach it. The
  // argument has to be a Payment of this header, as the cast relies on it.
  com::ComPtr<Payment> CopyPayment(com::IDispatch* p) {
    ++copies;
    auto copy = com::MakeObject<Payment>();
    copy->CopyFrom(*dynamic_cast<Payment*>(p));
    return copy;
  }
  // Writes the saved fields back into the existing payment and does not swap the object, so a list
  // that holds it shows the old values again. For example, a payment of 50 is copied, edited to 80
  // and reverted: the list entry reads 50 once more.
  void RevertPayment(com::Variant& current, com::IDispatch* copy) {
    ++reverts;
    // The current payment may arrive as a reference to the caller's variable, so Deref comes first
    // to reach the object itself.
    dynamic_cast<Payment*>(current.Deref().RawDispatch())->CopyFrom(*dynamic_cast<Payment*>(copy));
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Donations>("DonationManage")
                              .Get("Payments", &Donations::GetPayments)
                              .Method("ItemList", &Donations::ItemList)
                              .Method("CopyPayment", &Donations::CopyPayment)
                              .Method("RevertPayment", &Donations::RevertPayment)
                              .Done();
    return t;
  }
};

class DonationModule : public com::Object {
 public:
  // One manager for the life of the module, so its copies, reverts and lists add up over every
  // call made through it.
  com::ComPtr<Donations> donations = com::MakeObject<Donations>();
  com::ComPtr<Donations> GetDonations() const { return donations; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<DonationModule>("DonationServices")
                              .Get("Donations", &DonationModule::GetDonations)
                              .Done();
    return t;
  }
};

// App: the shell, rights, modules, the document and the provider handler.
class App : public com::Object {
 public:
  com::ComPtr<Shell> shell = com::MakeObject<Shell>();
  com::ComPtr<hostdouble::Security> security = com::MakeObject<hostdouble::Security>();
  com::ComPtr<hostdouble::Modules> modules = com::MakeObject<hostdouble::Modules>();
  // Offered to callers as Provider. It is unrelated to the Dialog's handler, which the code under
  // test sets for itself.
  com::ComPtr<hostdouble::ProviderHandler> handler = com::MakeObject<hostdouble::ProviderHandler>();
  com::ComPtr<hostdouble::Preferences> preferences = com::MakeObject<hostdouble::Preferences>();
  com::ComPtr<hostdouble::Session> session = com::MakeObject<hostdouble::Session>();
  // Empty until a test sets it; the other objects here are made together with the App. Item lists
  // whose application is this App run their queries on it.
  com::ComPtr<com::IDispatch> document;
  std::string appDir = "/opt/benivo";
  std::string AppDir() const { return appDir; }
  com::ComPtr<hostdouble::Preferences> GetPreferences() const { return preferences; }
  com::ComPtr<hostdouble::Session> GetSession() const { return session; }
  com::ComPtr<Shell> GetShell() const { return shell; }
  com::ComPtr<hostdouble::Security> GetSecurity() const { return security; }
  com::ComPtr<hostdouble::Modules> GetModules() const { return modules; }
  com::ComPtr<hostdouble::ProviderHandler> GetProvider() const { return handler; }
  com::ComPtr<com::IDispatch> GetDocument() const { return document; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<App>("QuorvaneApplication")
                              .Get("Shell", &App::GetShell)
                              .Get("Security", &App::GetSecurity)
                              .Get("Modules", &App::GetModules)
                              .Get("Provider", &App::GetProvider)
                              .Get("Document", &App::GetDocument)
                              .Get("Preferences", &App::GetPreferences)
                              .Get("Session", &App::GetSession)
                              .Get("AppDir", &App::AppDir)
                              .Done();
    return t;
  }
};

}  // namespace wizard_test
