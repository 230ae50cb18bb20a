// Report scripts (see reports/ReportEngine.h): ExecuteScript runs one text with the include
// files in a control of its own; a template's "=Script.<id>.<function>" runs in the id's
// control, made once per engine, whose code is the definition's script of that id.
#include "ado/client_recordset.h"
#include "com/error.h"
#include "com/strings.h"
#include "host.h"
#include "procedures/text.h"
#include "reports/ReportEngine.h"
#include "script/ScriptControl.h"
#include "script/ScriptError.h"

namespace reports {

namespace {

std::string ReadInclude(const std::filesystem::path& path) {
  const com::Variant fs = com::Get(com::Get(host::App(), "Utils"), "FileSystem");
  const com::Variant stream = com::Call(fs, "OpenTextStream", path.string());
  std::string text = com::Call(stream, "ReadToEnd").ToString();
  com::Call(stream, "CloseStream");
  return text;
}

// The control's error as source, description and line; a control that has not failed has an
// empty source and description and line 0.
std::string ErrorText(const script::ScriptControl& control) {
  const auto e = control.Error();
  return e ? e->Source() + ":" + e->Description() + ":" + std::to_string(e->Line()) : std::string("::0");
}

}  // namespace

com::Variant ReportEngine::RowObject(const std::vector<std::string>& names, const std::vector<com::Variant>& values) {
  std::vector<ado::ClientColumn> columns;
  for (const auto& n : names) columns.push_back({n});
  std::vector<com::Variant> cells = values;
  cells.resize(names.size());
  return com::Variant(static_cast<com::IDispatch*>(ado::MakeClientRecordset(columns, cells, "").get()));
}

std::string ReportEngine::ScriptValue(const std::string& id, const std::string& function, const com::Variant& rs,
                                      int& status) {
  status = 0;
  const std::string key = com::AsciiLower(id);
  auto found = controls_.find(key);
  if (found == controls_.end()) {
    // The control is kept from its first use, even when its code could not be added: a later
    // record only runs it.
    auto control = com::MakeObject<script::ScriptControl>();
    found = controls_.emplace(key, control).first;
    // The language the definitions name; the script layer runs every one as JavaScript.
    control->SetLanguage("vbscript");
    const auto script = scripts_.find(key);
    if (script == scripts_.end()) {
      // No code to add: the text is the control's own error, which it has none of yet.
      status = 2;
      return ErrorText(*control);
    }
    try {
      control->AddCode(script->second);
      control->AddObject("Helper", helper_.get(), true);
    } catch (const com::ComError&) {
      status = 2;
      return ErrorText(*control);
    }
  }
  helper_->ReturnVal.clear();
  helper_->App = host::App();
  helper_->Field = rs;
  helper_->Report = com::Variant(static_cast<com::IDispatch*>(this));
  try {
    found->second->Run(function, {});
  } catch (const com::ComError&) {
    status = 1;
    return ErrorText(*found->second);
  }
  return helper_->ReturnVal;
}

com::Variant ReportEngine::ExecuteScript(com::Variant& text, com::Variant& retVal, com::Variant& retErrorDescription,
                                         const std::optional<bool>& returnObject) {
  const std::string source = host::Text(text);
  if (benivo::TrimBlanks(source).empty()) return com::Variant(std::string());
  const bool wantObject = returnObject.value_or(false);
  const std::string translated = TranslateScript(source);
  const std::filesystem::path cache = host::AppDir() / "Cache" / "1033";
  const std::string includes = ReadInclude(cache / "common" / "benivo.inc") + ReadInclude(cache / "reports" / "module.inc");
  auto control = com::MakeObject<script::ScriptControl>();
  control->SetLanguage("vbscript");
  control->AddCode(includes);
  control->AddObject("Helper", helper_.get(), true);
  if (wantObject) helper_->ReturnObject = com::Variant::Nothing();
  else helper_->ReturnVal.clear();
  helper_->App = host::App();
  helper_->Report = com::Variant(static_cast<com::IDispatch*>(this));
  try {
    control->ExecuteStatement(translated);
  } catch (const com::ComError&) {
  }
  const auto error = control->Error();
  if (error && error->Number() != 0) {
    retErrorDescription = com::Variant("Error Number:" + std::to_string(error->Number()) +
                                       " Line Number:" + std::to_string(error->Line()) +
                                       " Description:" + error->Description());
    retVal = wantObject ? com::Variant::Nothing() : com::Variant(std::string());
    return com::Variant(error->Number());
  }
  retErrorDescription = com::Variant(std::string());
  retVal = wantObject ? helper_->ReturnObject : com::Variant(helper_->ReturnVal);
  return com::Variant(std::int32_t{0});
}

}  // namespace reports
