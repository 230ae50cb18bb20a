// The add-in's module-wide references and procedures (see kit/Common.h).
#include "kit/Common.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "procedures/common.h"

namespace events::kit {

namespace {

struct AddinState {
  std::string moduleName = "Events", servicesId = "Events";
  com::Variant application;  // Empty until the first OnInitialize
  com::Variant services;     // Empty until the handler or the workflow fills it
};

AddinState& State() {
  static AddinState state;
  return state;
}

constexpr benivo::modCommon::FiscalYearRules kAddinFiscalRules{.leapDayStart = true, .macrosAnyCase = true};

}  // namespace

void SetAddinNames(std::string moduleName, std::string servicesId) {
  State().moduleName = std::move(moduleName);
  State().servicesId = std::move(servicesId);
}

void OnInitialize(const com::Variant& app, bool fillServices) {
  AddinState& s = State();
  if (s.application.IsEmpty() && app.Deref().IsObject() && !app.Deref().IsNothing()) {
    s.application = app.Deref();
    if (!benivo::modQuorvane::GetApplication())
      benivo::modQuorvane::SetApplication(s.application.ToDispatch());
  }
  if (fillServices && s.services.IsEmpty()) s.services = GetEventsServices();
}

com::Variant GetApplication() { return State().application; }

com::Variant RequireApplication() {
  if (State().application.IsEmpty()) com::Raise(91);
  return State().application;
}

com::Variant GetEventsServices() {
  const AddinState& s = State();
  if (!s.services.IsEmpty()) return s.services;
  return com::Call(AddinModule(), "Objects", s.servicesId);
}

void SetServices(const com::Variant& services) {
  if (State().services.IsEmpty()) State().services = services;
}

com::Variant AddinModule() { return com::Get(com::Get(RequireApplication(), "Modules"), State().moduleName); }

void ResetForTesting() {
  State().application.Clear();
  State().services.Clear();
}

std::string VToSQL(const com::Variant& value, std::int32_t type) {
  return benivo::modCommon::VToSQL(value.Deref(), type);
}

bool DuplicateErrorOnInsert(const com::Variant& errorNumber, const com::Variant& fromRecordSetUpdate) {
  return benivo::modCommon::IsDuplicateKeyError(errorNumber.Deref().ToInt32(), fromRecordSetUpdate.Deref());
}

com::Variant LoadTemplateFieldFile(const std::string& path) {
  const com::Variant app = RequireApplication();
  com::Variant doc = com::Get(com::Get(app, "Utils"), "NewXmlDocument");
  com::Call(doc, "setProperty", "SelectionLanguage", "XPath");
  com::Put(doc, "async", false);
  com::Call(doc, "Load", path);
  const com::Variant error = com::Get(doc, "parseError");
  if (com::Get(error, "errorCode").ToInt32() != 0)
    com::Call(com::Get(app, "Shell"), "ErrorUser",
              "The template field file was unable to be loaded (" + path +
                  "). The error received was: " + com::Get(error, "reason").ToDisplayString(),
              std::int32_t{1717}, false);
  return doc;
}

com::Date GetFiscalYearStart(com::Variant& month, com::Variant& day) {
  return benivo::modCommon::GetCurrentFiscalYearStart(month.Deref(), day.Deref(), kAddinFiscalRules);
}

std::string ReplaceFiscalYearMacros(std::string_view text, com::Variant month, com::Variant day) {
  // The add-in's texts come back wholly in lower case, their literals included.
  return com::ToLower(benivo::modCommon::ReplaceFiscalYearMacros(text, month.Deref(), day.Deref(), kAddinFiscalRules));
}

}  // namespace events::kit
