// The user's copy of a report's settings and the table columns read from it (see
// reports/ReportEngine.h). The copy is the whole `settings` element, one preference blob per
// settings key; it is used while its revision is the definition's, else the definition's
// defaults are.
#include <cmath>
#include <map>

#include "com/error.h"
#include "com/strings.h"
#include "host.h"
#include "procedures/international.h"
#include "procedures/text.h"
#include "reports/ReportEngine.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace reports {

namespace {

// A revision: the definition's is any whole number, a copy's must be a 16-bit one.
std::optional<std::int32_t> Revision(const std::optional<std::string>& text, bool sixteenBit) {
  if (!text) return std::nullopt;
  try {
    const com::Variant v(benivo::TrimBlanks(*text));
    return sixteenBit ? v.ToInt16() : v.ToInt32();
  } catch (const com::ComError&) {
    return std::nullopt;
  }
}

}  // namespace

std::string ReportEngine::SettingsBlobKey() const {
  return SharedView ? SettingsKey + "-temp" : SettingsKey;
}

xml::Document& ReportEngine::Settings() {
  if (settings_) return *settings_;
  xml::Document& definition = Definition();
  auto defaults = definition.SelectSingleNode("/report/settings");
  const std::string blob = benivo::TrimBlanks(host::PreferencesBlob(kSettingsCategory, SettingsBlobKey()));
  if (!blob.empty()) {
    auto copy = com::MakeObject<xml::Document>(3);
    if (copy->LoadXml(blob) && copy->documentElement()) {
      const auto wanted = defaults ? Revision(defaults->Attribute("revision"), false) : std::nullopt;
      const auto held = Revision(copy->documentElement()->Attribute("revision"), true);
      if (!wanted || (held && *held == *wanted)) {
        try {
          MergeDynamicColumns(copy);
        } catch (const com::ComError&) {
          // A copy the columns cannot be merged into (a failing column script among them) is
          // used as it stands, and kept: without it every later access would load afresh, and
          // what PutSetting and the column members write would go into documents nobody keeps.
        }
        settings_ = copy;
        return *settings_;
      }
    }
  }
  // Without a copy to use, the defaults are the definition's own; a definition without them
  // has no settings to give.
  if (!defaults) host::Fail("ReportEngine", "Failed loading settings: the report definition has no settings element.");
  com::ComPtr<xml::Document> fresh = com::MakeObject<xml::Document>(3);
  if (!fresh->LoadXml(defaults->xml()))
    host::Fail("ReportEngine", "Failed loading settings: " + fresh->LastError().Reason());
  // The defaults are the engine's settings from here on, merged or not: a merge that fails
  // reaches the caller and leaves them as they were read. Only a failing column script leaves
  // the engine without settings, so that the next access loads them again.
  settings_ = fresh;
  try {
    MergeDynamicColumns(fresh);
  } catch (const com::ComError&) {
    if (columnScriptFailed_) settings_ = nullptr;
    throw;
  }
  settings_ = fresh;
  return *settings_;
}

com::Variant ReportEngine::GetSettings() { return com::Variant(static_cast<com::IDispatch*>(&Settings())); }

com::Variant ReportEngine::GetSetting(const std::string& path, const std::optional<std::string>& name,
                                      const com::Variant& defaultValue,
                                      const std::optional<std::int32_t>& dataType) {
  const com::Variant fallback = defaultValue.Deref().IsMissing() ? com::Variant(std::string()) : defaultValue.Deref();
  com::ComPtr<xml::Node> node;
  try {
    node = Settings().SelectSingleNode("/settings/" + path);
  } catch (const com::ComError&) {  // a path that is no expression reads as an absent setting
    return fallback;
  }
  if (!node) return fallback;
  const std::string text =
      name && !name->empty() ? node->Attribute(*name).value_or("") : node->text();
  if (text.empty()) return fallback;
  // On the US locale the stored text is the value as it is read.
  if (!dataType || benivo::modInternational::IsUSLocale()) return com::Variant(text);
  try {
    switch (*dataType) {
      case 2: return com::Variant(com::Variant(text).ToInt16());
      case 3: return com::Variant(com::Variant(text).ToInt32());
      case 4: return com::Variant(static_cast<float>(com::Variant(text).ToDouble()));  // the locale's own form
      case 5: return com::Variant(benivo::modInternational::USStringToDouble(text));
      case 6: return com::Variant(com::Variant(benivo::modInternational::USStringToDouble(text)).ToCurrency());
      case 7: return com::Variant::FromDate(benivo::modInternational::USStringToDouble(text));
      case 8: return com::Variant(text);
      case 11: return com::Variant(com::Variant(text).ToBool());
      default:
        // An unknown type is reported and the text answered as it is stored; when the report
        // itself fails, the caller gets its fallback.
        try {
          host::ReportUnexpected("Unexpected VarType passed to GetSettings()");
        } catch (const com::ComError&) {
          return fallback;
        }
        return com::Variant(text);
    }
  } catch (const com::ComError&) {  // a stored value that does not convert reads as absent
    return fallback;
  }
}

void ReportEngine::PutSetting(const std::string& path, const std::string& name, const com::Variant& value,
                              const std::optional<std::int32_t>& dataType) {
  // Writes into an element the settings have; any other path writes nothing.
  try {
    auto node = Settings().SelectSingleNode("/settings/" + path);
    if (!node) return;
    const com::Variant& v = value.Deref();
    std::string text;
    if (v.IsNull() || v.IsEmpty() || v.IsMissing()) text.clear();
    else if (dataType && (*dataType == 5 || *dataType == 6 || *dataType == 7) && !benivo::modInternational::IsUSLocale())
      text = benivo::modInternational::DoubleToString(v.ToDouble());
    else text = v.ToString();
    if (name.empty()) node->put_text(text);
    else node->SetAttribute(name, text);
  } catch (const com::ComError&) {  // a path that is no expression, a value that is no number
  }
}

bool ReportEngine::AreSettingsCustomized() {
  auto root = Settings().documentElement();
  return root && com::EqualsNoCase(root->Attribute("customized").value_or(""), "true");
}

void ReportEngine::SaveSettings(const std::optional<std::string>& reportKey) {
  SaveTableColumns();
  auto root = Settings().documentElement();
  root->SetAttribute("customized", "true");
  host::SetPreferencesBlob(kSettingsCategory, reportKey ? *reportKey : SettingsBlobKey(),
                           root->xml());
  settings_ = nullptr;
}

void ReportEngine::SaveTableColumns() {
  xml::Document& doc = Settings();
  auto nodes = doc.SelectNodes("/settings/columns/column");
  for (std::int32_t i = 0; i < nodes->length(); ++i)
    if (auto parent = nodes->item(i)->parentNode()) parent->RemoveChild(*nodes->item(i));
  auto columns = doc.SelectSingleNode("/settings/columns");
  if (!columns) {
    auto root = doc.documentElement();
    if (!root) host::Fail("ReportEngine.SaveTableColumns", "The settings have no root element.");
    columns = root->AppendChild(*doc.CreateElement("columns"));
  }
  // Every column is written whole, in the collection's order; its sort order and key are not kept.
  for (const auto& c : TableColumns->items()) {
    auto n = doc.CreateElement("column");
    n->put_text(c->Caption);
    n->SetAttribute("field", c->Field);
    n->SetAttribute("width", benivo::modInternational::DoubleToString(c->Width / 12.0));
    n->SetAttribute("visible", c->Visible ? "true" : "false");
    n->SetAttribute("control", std::to_string(c->Control));
    n->SetAttribute("src", c->Source);
    n->SetAttribute("type", std::to_string(c->DataType));
    n->SetAttribute("total", c->Total);
    n->SetAttribute("aligntotal", c->TotalAlignment);
    n->SetAttribute("operation", c->Operation);
    n->SetAttribute("moduleid", c->ModuleId);
    columns->AppendChild(*n);
  }
}

void ReportEngine::ResetSettings() {
  host::SetPreferencesBlob(kSettingsCategory, SettingsBlobKey(), "");
  settings_ = nullptr;
  definition_ = nullptr;
  compiled_.clear();
  ParseTableColumns();
}

void ReportEngine::ParseTableColumns() {
  TableColumns->RemoveAll();
  auto nodes = Settings().SelectNodes("/settings/columns/column");
  for (std::int32_t i = 0; i < nodes->length(); ++i) {
    auto n = nodes->item(i);
    // The caption and the field have no fallback: a column without them cannot be listed.
    const auto field = n->Attribute("field");
    const std::string caption = n->text();
    if (!field || caption.empty()) com::Raise(94, "ReportEngine.ParseTableColumns", "Invalid use of Null");
    std::int32_t width = 150;
    if (const auto w = n->Attribute("width")) {
      try {
        width = com::Variant(benivo::modInternational::USStringToDouble(*w) * 12).ToInt32();
      } catch (const com::ComError&) {
        width = 150;
      }
    }
    auto number = [&](const char* attr, std::int32_t fallback) {
      try {
        const auto v = n->Attribute(attr);
        return v && !v->empty() ? com::Variant(*v).ToInt32() : fallback;
      } catch (const com::ComError&) {
        return fallback;
      }
    };
    // "true"/"false" in any letter case or a number, 0 being false; anything else shows.
    bool visible = true;
    if (const auto v = n->Attribute("visible")) {
      try {
        visible = com::Variant(benivo::TrimBlanks(*v)).ToBool();
      } catch (const com::ComError&) {
        visible = true;
      }
    }
    const std::int32_t control = number("control", ctGeneral);
    TableColumns->Add(caption, *field, width, visible,
                      control == ctDropEdit || control == ctDropList ? n->Attribute("src").value_or("") : std::string(),
                      control, number("type", dtString), sortNone, std::string(), n->Attribute("total").value_or(""),
                      n->Attribute("aligntotal").value_or(""), n->Attribute("moduleid").value_or(""),
                      n->Attribute("operation").value_or(""));
  }
}

}  // namespace reports
