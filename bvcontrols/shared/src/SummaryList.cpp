// The summary list's definition, views, preferences, query and macros (see SummaryList.h).
#include "bvcontrols/SummaryList.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "script/ScriptControl.h"
#include "xml/node_list.h"
#include "xml/xpath.h"

namespace bvcontrols {

using com::Variant;

namespace {

std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

std::string AttributeOf(const xml::Node& node, const char* name) {
  try {
    return node.Attribute(name).value_or("");
  } catch (const com::ComError&) {
    return {};  // a read that fails counts as empty
  }
}

bool IsTrue(const Variant& v) {
  const Variant& d = v.Deref();
  if (d.IsBool()) return d.RawBool();
  return d.IsNumber() && d.ToDouble() != 0;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
}

}  // namespace

std::string SummaryList::Preference(const char* category, const std::string& name) const {
  const Variant value = com::Call(com::Get(app_, "Document"), "Preferences", std::string(category), name);
  return value.IsEmpty() || value.IsNull() ? std::string() : value.ToDisplayString();
}

void SummaryList::SetPreference(const char* category, const std::string& name, const Variant& value) const {
  com::Call(com::Get(app_, "Document"), "SetPreferences", std::string(category), name, value);
}

com::ComPtr<xml::Node> SummaryList::FindView(const std::string& name) const {
  try {
    return definition_->SelectSingleNode("/summary/view[@name=" + xml::XPathLiteral(name) + "]");
  } catch (const com::ComError&) {
    return nullptr;
  }
}

bool SummaryList::Usable(const xml::Node& view) const {
  const std::string module = Trim(AttributeOf(view, "module"));
  if (!module.empty() && !IsTrue(com::Call(com::Get(app_, "Modules"), "IsModuleLoaded", module))) return false;
  const std::string operation = AttributeOf(view, "operation");
  return operation.empty() || IsTrue(com::Call(com::Get(app_, "Security"), "IsAllowed", operation));
}

void SummaryList::Initialize(const Variant& application, Variant& filepath, Variant& summaryKey) {
  app_ = application.Deref();
  if (!definition_) definition_ = com::MakeObject<xml::Document>();
  definition_->put_async(false);
  const std::string path = filepath.Deref().ToString();
  if (!definition_->Load(path) || definition_->LastError().errorCode != 0)
    com::Raise(9, "SummaryList.Initialize",
               "Definition file " + (definition_->url().empty() ? path : definition_->url()) +
                   " could not be loaded: " + definition_->LastError().reason);
  summaryKey_ = summaryKey.Deref().ToString();
  const std::string viewPreference = "view-" + summaryKey_;

  // The stored view, else the first one.
  viewName_ = Trim(Preference(kPreferenceCategory, viewPreference));
  view_ = viewName_.empty() ? nullptr : FindView(viewName_);
  if (!view_) {
    view_ = definition_->SelectSingleNode("/summary/view");
    viewName_ = view_ ? AttributeOf(*view_, "name") : std::string();
  }
  // One the user may not see (a right withdrawn, a module gone) gives way to the first usable.
  if (view_ && !Usable(*view_)) {
    view_ = nullptr;
    auto views = definition_->SelectNodes("/summary/view");
    for (std::int32_t i = 0; i < views->length(); ++i) {
      auto candidate = views->item(i);
      if (Usable(*candidate)) {
        view_ = candidate;
        viewName_ = AttributeOf(*candidate, "name");
        break;
      }
    }
  }
  if (!view_) com::Raise(9, "SummaryList.Initialize", "No view of " + path + " may be shown to you.");
  SetPreference(kPreferenceCategory, viewPreference, Variant(viewName_));

  const std::string mode = Preference(kPreferenceCategory, viewPreference + "-viewmode");
  viewMode_ = mode.empty() ? viewModeSql : Variant(mode).ToInt32();
  if (viewName_ != "group" || viewMode_ != viewModeGroup) {
    viewMode_ = viewModeSql;
    const std::string category = AttributeOf(*view_, "categorydisplay"), display = AttributeOf(*view_, "display");
    displayName_ = category.empty() ? display : category + " - " + display;
  } else {
    displayName_ = "<UNKNOWN GROUP>";
    try {
      const Variant id(Preference("userdata", "summary-list-view-" + summaryKey_ + "-groupid"));
      const Variant group = com::Call(com::Get(com::Get(com::Get(app_, "Modules"), "donor"), "GroupManage"), "GetGroup", id);
      if (group.IsObject() && !group.IsNothing()) {
        displayName_ = com::Get(group, "Name").ToDisplayString() + " Group";
        groupId_ = com::Get(group, "Id").ToInt32();
      }
    } catch (const com::ComError&) {
      // The group has gone, or the donors module does not answer: the unknown group.
    }
  }

  settings_ = com::Call(com::Get(app_, "Provider"), "GetSettings");
  auto settingsNode = view_->SelectSingleNode("settings");
  Variant blob(settingsNode ? settingsNode->xml() : std::string()), key(summaryKey_ + "-" + viewName_);
  com::Call(settings_, "Load", com::Ref(blob), com::Ref(key));
  Clear();
  LoadData();
}

void SummaryList::Clear() {
  // The grid and its theme come with the list's grid layout.
}

std::int32_t SummaryList::RecordCount() const {
  if (!data_.IsObject() || data_.IsNothing()) return 0;
  return com::Get(data_, "RecordCount").ToInt32();
}

void SummaryList::LoadData() {
  // The query is the installed definition's own, never the user's saved copy of the settings.
  auto sqlNode = view_->SelectSingleNode("settings/dataset/sql");
  std::string query = sqlNode ? sqlNode->text() : std::string();
  if (viewMode_ == viewModeSql) {
    query = Trim(MacroReplace(query));
  } else {
    ReplaceAll(query, "%groupid%", std::to_string(groupId_));
    query = Trim(query);
  }
  if (query.empty()) return;
  data_ = com::Call(com::Get(app_, "Document"), "GetDataSet", query, std::int32_t{1}, std::int32_t{3});
}

std::string SummaryList::MacroReplace(const std::string& text) {
  if (Trim(text).empty()) return {};
  if (text.find("%%") == std::string::npos) return text;
  com::ComPtr<script::ScriptControl> engine;
  std::string result;
  bool macro = false;
  for (std::size_t at = 0;;) {
    const std::size_t next = text.find("%%", at);
    const std::string piece = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    if (!macro) {
      result += piece;
    } else {
      if (!engine) {
        engine = com::MakeObject<script::ScriptControl>();
        engine->SetLanguage("JavaScript");
        engine->SetAllowUI(false);
        engine->AddObject("App", app_.ToDispatch().get(), false);
      }
      // The macro hands its value back through the session, as the pages' own macros do.
      const std::string hand = std::string("App.Session[\"put:Value\"](\"") + kReturnValue + "\", ";
      const std::string statement = !piece.empty() && piece[0] == '='
                                        ? hand + "(" + piece.substr(1) + "));"
                                        : "var ReturnValue;\n" + piece + "\n;" + hand + "ReturnValue);";
      try {
        engine->ExecuteStatement(statement);
      } catch (const com::ComError& e) {
        com::Raise(9, "SummaryList.MacroReplace",
                   "Error executing macro.\r\n\r\n" + piece + "\r\n\r\nError Description: " + e.description());
      }
      const Variant value = com::Get(com::Get(app_, "Session"), "Value", std::string(kReturnValue));
      result += value.IsEmpty() || value.IsNull() ? std::string() : value.ToDisplayString();
    }
    if (next == std::string::npos) break;
    at = next + 2;
    macro = !macro;
  }
  return result;
}

bool SummaryList::FieldAsBoolean(const std::string& name) const {
  try {
    return Variant(Trim(com::Get(com::Get(data_, "Fields", name), "Value").ToDisplayString())).ToBool();
  } catch (const com::ComError&) {
    return false;
  }
}

std::string SummaryList::FieldAsText(const std::string& name) const {
  try {
    const Variant v = com::Get(com::Get(data_, "Fields", name), "Value");
    return v.IsNull() ? std::string() : Trim(v.ToDisplayString());
  } catch (const com::ComError&) {
    return {};
  }
}

std::int32_t SummaryList::FieldAsLong(const std::string& name) const {
  try {
    return Variant(Trim(com::Get(com::Get(data_, "Fields", name), "Value").ToDisplayString())).ToInt32();
  } catch (const com::ComError&) {
    return 0;
  }
}

const com::DispatchTable& SummaryList::Table() const {
  using S = SummaryList;
  static const auto table = com::DispatchTable::Build<S>("SummaryList")
      .Inherit(web::PageControl::Members())
      .Method("Initialize", &S::Initialize)
      .Method("Clear", &S::Clear)
      .Get("RecordCount", &S::RecordCount)
      .Get("DisplayName", &S::DisplayName)
      .Method("MacroReplace", &S::MacroReplace)
      .Done();
  return table;
}

}  // namespace bvcontrols
