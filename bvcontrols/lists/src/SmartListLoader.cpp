// The print-and-mail upload (SmartListLoader.h).
#include "bvcontrols/SmartListLoader.h"

#include <cstdlib>
#include <unordered_set>

#include "Helpers.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "grid/grid.h"

namespace bvcontrols {
namespace {

using com::Variant;
using detail::IsSet;
using detail::Split;
using detail::Trim;

constexpr const char* kTitle = "Print and Mail";
// Put on a list as selectXML before its record set is read. The keys are not the column names
// UploadData reads back (indiv_firstname here, fName there), so a further field needs an entry
// here and a pair in the elements table of UploadData.
constexpr const char* kSelect =
    "<select><field key=\"donor_profile\"/><field key=\"org_name\"/><field key=\"indiv_title\"/>"
    "<field key=\"indiv_firstname\"/><field key=\"indiv_mname\"/><field key=\"indiv_lastname\"/>"
    "<field key=\"indiv_suffix\"/><field key=\"indiv_jobtitle\"/><field key=\"indiv_org_display\"/>"
    "<field key=\"donor_address1\"/><field key=\"donor_address2\"/><field key=\"donor_city\"/>"
    "<field key=\"donor_state\"/><field key=\"donor_zip\"/><field key=\"donor_country\"/></select>";

// A value inside a CDATA section, as the record set gives it. A "]]>" in a value ends the
// section early: the upload text then does not parse, and nothing is sent.
std::string CData(const std::string& value) { return "<![CDATA[" + value + "]]>"; }

// Reads rs.Fields.Item(name).Value as text. Null, an empty value and a failed read all give an
// empty string, so a misspelt column name raises no error: it shows just as an empty element in
// the upload.
std::string Field(const Variant& rs, const char* name) {
  try {
    const Variant v = com::Get(com::Get(com::Get(rs, "Fields"), "Item", name), "Value");
    return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
  } catch (const com::ComError&) {
    return {};  // a column the list does not carry leaves its element empty
  }
}

}  // namespace

// Joins the parts as text and checks nothing. The contacts must already be finished CONTACT
// elements, since they go in as markup. LISTCOUNT carries the number of contacts, not the number
// of lists.
std::string SmartListLoader::UploadDocument(const std::string& partner, const std::string& session, std::int32_t count,
                                            const std::string& contacts) {
  return "<POSTMAILINGLIST>\r\n<PARTNERID>" + partner + "</PARTNERID>\r\n<SESSIONID>" + session +
         "</SESSIONID>\r\n<LISTNAME>Benivo Sievra</LISTNAME>\r\n<LISTCOUNT>" + std::to_string(count) +
         "</LISTCOUNT>\r\n<CONTACTS>" + contacts + "</CONTACTS>\r\n</POSTMAILINGLIST>";
}

// Looks the key up in the provider's default values. The result is trimmed because UploadData
// compares the address with a page parameter that is trimmed too; stray blanks on either side must
// not count as a difference.
std::string SmartListLoader::Setting(const char* key) {
  try {
    Variant defaults = com::Get(com::Get(com::Get(app_, "Modules"), "Provider"), "DefaultValues");
    const Variant v = com::Get(com::Call(defaults, "GetDefaultValueByKey", std::int32_t{-2}, key), "defaultvalue");
    return v.IsNull() || v.IsEmpty() ? std::string() : Trim(v.ToString());
  } catch (const com::ComError&) {
    return {};  // no such default value: not configured
  }
}

// The application must be stored first: LoadLists and Render both reach the session and the
// sign-in state through it.
void SmartListLoader::Initialize(const Variant& app) {
  app_ = app.Deref();
  idsText_.clear();
  LoadLists();
  Render();
}

// Rebuilds the rows from the list manager, then restores the checks and the button state from the
// two session values that UploadData and UpdateButtons write. Signed out, it ends with no rows and
// leaves the button state, text and progress as they were.
void SmartListLoader::LoadLists() {
  rows_.clear();
  Variant security = com::Get(app_, "Security");
  if (!com::Get(security, "SignedIn").ToBool()) return;
  Variant lists = com::Call(com::Get(com::Get(com::Get(app_, "Modules"), "Sievra"), "ListManager"), "GetLists",
                            com::Get(com::Get(security, "CurrentUser"), "Id"));
  // The content type is compared without regard to case, and a list of another type gets no row. A
  // new row starts unchecked.
  com::ForEach(lists, [&](const Variant& list) {
    if (com::EqualsNoCase(com::Get(list, "ContentType").ToString(), "donors"))
      rows_.push_back({com::Get(list, "Name").ToString(), com::Get(list, "Id"), false});
  });
  Variant session = com::Get(app_, "Session");
  const Variant kept = com::Get(session, "Value", "pmc-list-state");
  const std::string ids = kept.IsEmpty() || kept.IsNull() ? std::string() : Trim(kept.ToString());
  const auto parts = Split(ids, ';');
  // The kept text has a semicolon after each id, as in "3;17;". A text without a semicolon does
  // not give the two parts asked for here, so it restores no checks.
  if (!ids.empty() && parts.size() >= 2) {
    // The ids are compared as whole numbers ("05" is list 5).
    std::unordered_set<long long> wanted;
    for (const auto& p : parts) {
      char* end = nullptr;
      const long long id = std::strtoll(p.c_str(), &end, 10);
      // The whole part must be a number: "12a" stops at the "a" and is skipped. The test for an
      // empty part is needed as well, because strtoll reads an empty text as 0 with end on the
      // terminator, which would ask for list 0.
      if (!p.empty() && *end == '\0') wanted.insert(id);
    }
    for (auto& r : rows_) {
      const std::string id = r.id.ToString();
      char* end = nullptr;
      const long long n = std::strtoll(id.c_str(), &end, 10);
      r.checked = !id.empty() && *end == '\0' && wanted.count(n) > 0;
    }
  }
  const Variant st = com::Get(session, "Value", "pmc-list-status");
  // With no status kept yet, 0 is stored in the session and state_ keeps its value; otherwise the
  // kept status becomes the state.
  if (st.IsEmpty() || (st.IsString() && st.RawString().empty())) com::Put(session, "Value", "pmc-list-status", std::int32_t{0});
  else state_ = st.ToInt32();
  // State 1 is what UploadData leaves after a successful upload. A page loaded again in that state
  // shows the finished upload with its list locked, until ResetData opens it.
  if (state_ == 1) {
    listEnabled_ = false;
    statusText_ = "Done, press Continue";
    progress_ = 100;
  }
}

std::int32_t SmartListLoader::SelectedCount() const {
  std::int32_t n = 0;
  for (const auto& r : rows_) n += r.checked ? 1 : 0;
  return n;
}

// The index counts from 0 in the order of rows_. An index outside the rows, or a press while the
// list is locked, changes nothing.
void SmartListLoader::ToggleRow(std::int32_t index) {
  if (!listEnabled_ || index < 0 || static_cast<std::size_t>(index) >= rows_.size()) return;
  rows_[static_cast<std::size_t>(index)].checked = !rows_[static_cast<std::size_t>(index)].checked;
  Render();  // the check shows also while signed out, when the buttons are left as they are
  UpdateButtons(0);
}

// State 0 offers the upload and state 1 the reset. The state is kept both here and in the session,
// where LoadLists finds it after a reload. When signed out, neither copy changes and nothing is
// rendered.
void SmartListLoader::UpdateButtons(std::int32_t state) {
  if (!ConnectToApplication()) return;  // no program to keep the state in: the buttons stay
  state_ = state;
  com::Put(com::Get(app_, "Session"), "Value", "pmc-list-status", state);
  Render();
}

// Opens no connection: it answers whether an application is set and a user is signed in. Render
// calls it for each patch, so it must not render itself.
bool SmartListLoader::ConnectToApplication() {
  try {
    return IsSet(app_) && com::Get(com::Get(app_, "Security"), "SignedIn").ToBool();
  } catch (const com::ComError&) {
    return false;  // a host that cannot answer counts as not running
  }
}

// Whole percent, rounded down: list 1 of 3 gives 100 * 1 / 3 = 33. The test for a zero total also
// prevents a division by zero.
void SmartListLoader::UpdateProgress(std::int32_t current, std::int32_t total) {
  progress_ = current == 0 || total == 0 ? 0 : 100 * current / total;
  Render();
}

// Shows the message and changes no state of the control. UploadData relies on its common ending to
// unlock the list afterwards. The contact named is the page's kxSupport parameter, or the fixed
// name when that is empty.
void SmartListLoader::ReportTechnicalError(const std::string& detail) {
  com::Call(com::Get(app_, "Shell"), "MsgBox",
            "There was a problem. " + detail + " Please try again. If you still receive errors contact " +
                (Param("kxSupport").empty() ? std::string("Tessaly Customer Service") : Param("kxSupport")) + ".",
            "Technical Error");
}

// For the exits of UploadData that return before its common ending: they have to unlock the list
// and clear the status text themselves, or the page would stay at "Uploading selections...".
void SmartListLoader::ShowMessageAndRestore(const std::string& text, const std::string& title) {
  com::Call(com::Get(app_, "Shell"), "MsgBox", text, title);
  listEnabled_ = true;
  statusText_.clear();
  Render();
}

// Gathers the donors of the checked lists into one XML text, checks the service address, lets the
// parser read the text, posts it and interprets the answer. A failure after the address check
// reports itself and falls through to the common ending, where ok decides between unlocking the
// list and marking it done.
void SmartListLoader::UploadData() {
  listEnabled_ = false;
  statusText_ = "Uploading selections...";
  Render();
  if (!ConnectToApplication()) return;  // the list stays disabled until the program is back
  bool ok = false;
  // Where the upload stands, for the unexpected-error message: the step that failed.
  int step = 3;
  try {
    std::string contacts;
    std::int32_t count = 0, listCount = 0;
    const std::int32_t total = SelectedCount();
    // Holds the donor ids of all the lists of this upload, not of one list, so a donor who is in
    // two checked lists is sent and counted once.
    std::unordered_set<std::string> seen;
    // Only the lists of this upload are remembered: ids kept from an earlier attempt would
    // come back checked after a reload although the user had unchecked them.
    idsText_.clear();
    UpdateProgress(0, total);
    step = 4;
    Variant manager = com::Get(com::Get(com::Get(app_, "Modules"), "Sievra"), "ListManager");
    for (const auto& row : rows_) {
      if (!row.checked) continue;
      // Noted before the list is read. If reading fails at the third of five checked lists, the
      // session keeps the first three ids, and those are checked again after a reload.
      idsText_ += row.id.ToString() + ";";
      ++listCount;
      Variant list = com::Call(manager, "CreateList");
      com::Call(list, "Load", row.id);
      com::Put(list, "selectXML", kSelect);
      Variant rs = com::Get(com::Get(list, "ItemList"), "Recordset");
      while (!com::Get(rs, "EOF").ToBool()) {
        // insert answers true in second just for an id not met before. Rows whose id cannot be
        // read share the empty key, so the first of them stands for the rest.
        if (seen.insert(Field(rs, "id")).second) {
          contacts += "<CONTACT>\r\n";
          // Pairs of upload element and record set column, sent in this order. Mind the titles:
          // PREFIX takes the column title, while TITLE takes jobtitle.
          const std::pair<const char*, const char*> elements[] = {
              {"PREFIX", "title"}, {"FIRSTNAME", "fName"}, {"MIDDLEINITIAL", "mName"}, {"LASTNAME", "lName"},
              {"SUFFIX", "suffix"}, {"TITLE", "jobtitle"}, {"COMPANY", "orgname"}, {"ADDRESS1", "address1"},
              {"ADDRESS2", "address2"}, {"CITY", "city"}, {"STATE", "state"}, {"ZIPCODE", "zip"}, {"COUNTRY", "country"}};
          for (const auto& [element, column] : elements)
            contacts += std::string("<") + element + ">" + CData(Field(rs, column)) + "</" + element + ">\r\n";
          contacts += "</CONTACT>\r\n";
          ++count;
        }
        // Outside the test for a repeated donor on purpose: a skipped row must move on too, or the
        // loop would never end.
        com::Call(rs, "MoveNext");
      }
      com::Call(rs, "Close");
      UpdateProgress(listCount, total);
    }
    step = 5;
    // Also reached when no list is checked, since the loop then adds nothing. The session keeps
    // the ids of the earlier upload, because this return comes before they are stored.
    if (count == 0) {
      ShowMessageAndRestore("The list(s) you are uploading do not contain donors", "No Donors To Upload");
      return;
    }
    step = 6;
    const std::string text = UploadDocument(Setting("printmailpartner"), Param("session"), count, contacts);
    // Nothing goes anywhere but the service address approved for this installation. A page
    // that names the service (`service`) must name that address; the program's own dialog,
    // which no service page hosts, sends to it directly.
    step = 7;
    // The comparison below is exact apart from outer blanks: a different case or an added slash at
    // the end is refused.
    const std::string address = Setting("printmailaddress"), service = Trim(Param("service"));
    std::string refusal;
    if (address.empty())
      refusal = "No print-and-mail service address is configured, so nothing can be uploaded. An administrator sets "
                "the address in the default values (printmailaddress).";
    else if (!service.empty() && service != address)
      refusal = "The print-and-mail service address " + service +
                " is not the address approved for this installation, so nothing was uploaded.";
    // The refusal comes before the request object is created, so no connection is opened.
    if (!refusal.empty()) {
      ShowMessageAndRestore(refusal, kTitle);
      UpdateButtons(0);
      return;
    }
    Variant http = com::Call(app_, "CreateObject", "MSXML2.XMLHTTP");
    // The false asks for a synchronous request: send returns when the answer is there, so the
    // status can be read on the next line.
    com::Call(http, "open", "POST", address, false);
    step = 8;
    // The text goes through the parser before it is sent. What is posted is the parser's own
    // output of the document, not the text assembled above.
    Variant doc = com::Get(com::Get(app_, "Utils"), "NewXmlDocument");
    if (!com::Call(doc, "loadXML", text).ToBool()) {
      Variant err = com::Get(doc, "parseError");
      ReportTechnicalError("The lists could not be combined correctly (XML parse error '" +
                           com::Get(err, "reason").ToString() + "' line " + com::Get(err, "line").ToString() + ").");
      com::Call(com::Get(app_, "Shell"), "MsgBox", text);
    } else {
      step = 9;
      com::Call(http, "send", com::Get(doc, "xml"));
      const std::int32_t httpStatus = com::Get(http, "Status").ToInt32();
      // Other success codes, 204 for example, are reported as a network error too, because the
      // answer document is needed to judge the result.
      if (httpStatus != 200) {
        ReportTechnicalError("The lists could not be uploaded because of a network error (HTTP STATUS " +
                             std::to_string(httpStatus) + ").");
      } else {
        step = 10;
        Variant answerDoc = com::Get(http, "responseXML");
        Variant parseError = com::Get(answerDoc, "parseError");
        if (com::Get(parseError, "errorCode").ToInt32() != 0) {
          Variant root = com::Get(answerDoc, "documentElement");
          ReportTechnicalError("The lists were uploaded but the returned results were invalid (XML parse error '" +
                               com::Get(parseError, "reason").ToString() + "' value " +
                               (IsSet(root) ? com::Get(root, "xml").ToString() : std::string()) + ").");
        } else {
          // An answer without its result element ends as an unexpected error (91).
          step = 11;
          // The service says "0" for a failure and explains it in ERROR. Another value in RETVAL
          // counts as success.
          if (com::Get(com::Call(answerDoc, "selectSingleNode", "/POSTMAILINGLIST/RETVAL"), "text").ToString() == "0") {
            ReportTechnicalError("The lists could not be uploaded because of a server error (Server returned '" +
                                 com::Get(com::Call(answerDoc, "selectSingleNode", "/POSTMAILINGLIST/ERROR"), "text").ToString() +
                                 "').");
          } else {
            step = 12;
            ok = true;
            statusText_ = "Done, press Continue";
          }
        }
      }
    }
  } catch (const com::ComError& e) {
    ReportTechnicalError("The lists could not be uploaded because of an unexpected error (error '" + e.description() +
                         "', line " + std::to_string(step) + ").");
  }
  // Stored after a failure as well as after a success, so the same lists are checked when the page
  // is loaded again.
  com::Put(com::Get(app_, "Session"), "Value", "pmc-list-state", idsText_);
  if (!ok) {
    listEnabled_ = true;
    statusText_.clear();
  }
  // Comes last because it renders: the page then gets the lock, the text and the buttons in one
  // patch.
  UpdateButtons(ok ? 1 : 0);
}

void SmartListLoader::ResetData() {
  // Must come before LoadLists, which reads this value to restore the checks.
  com::Put(com::Get(app_, "Session"), "Value", "pmc-list-state", "");
  LoadLists();
  // These lines have to follow LoadLists. The session still holds status 1 at that point, so
  // LoadLists locks the list and sets the "Done" text once more; the lock and the text are undone
  // here, and UpdateButtons then stores 0.
  listEnabled_ = true;
  statusText_.clear();
  UpdateButtons(0);
}

// Sends the complete state of the control as one JSON patch, so callers need not say what changed.
// Before the control is attached it does nothing.
void SmartListLoader::Render() {
  if (!Attached()) return;
  // Signed out, the list is hidden and the notice that asks for a sign-in shows in its place.
  std::string j = std::string("{\"upload\":{\"signedIn\":") + (ConnectToApplication() ? "true" : "false") + ",\"rows\":[";
  for (std::size_t i = 0; i < rows_.size(); ++i)
    j += std::string(i ? "," : "") + "{\"name\":" + grid::Json(rows_[i].name) + ",\"checked\":" + (rows_[i].checked ? "true" : "false") + "}";
  // canUpload and canReset are worked out here from state_ and the checks and stored nowhere. With
  // state 0 and no row checked, both are false.
  j += "],\"enabled\":" + std::string(listEnabled_ ? "true" : "false") + ",\"status\":" + grid::Json(statusText_) +
       ",\"progress\":" + std::to_string(progress_) +
       ",\"canUpload\":" + (state_ == 0 && SelectedCount() > 0 ? "true" : "false") + ",\"canReset\":" + (state_ == 1 ? "true" : "false") + "}}";
  SendPatch(j);
}

const com::DispatchTable& SmartListLoader::Table() const {
  // Built once, at the first use, and shared by all instances. Callers find the members by the
  // quoted names, so a renamed C++ method must keep its name here.
  static const auto table = com::DispatchTable::Build<SmartListLoader>("SmartListLoader")
      .Property("Status", &SmartListLoader::GetStatus, &SmartListLoader::SetStatus)
      .Property("Xml", &SmartListLoader::GetXml, &SmartListLoader::SetXml)
      .Property("state", &SmartListLoader::GetState, &SmartListLoader::SetState)
      .Get("SelectedCount", &SmartListLoader::SelectedCount)
      .Method("UploadData", &SmartListLoader::UploadData)
      .Method("ResetData", &SmartListLoader::ResetData)
      .Method("Initialize", &SmartListLoader::Initialize)
      .Method("ToggleRow", &SmartListLoader::ToggleRow)
      .Inherit(web::PageControl::Members())
      .Done();
  return table;
}

}  // namespace bvcontrols
