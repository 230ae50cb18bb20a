// The smart list tests' host: an application whose members are small recording objects
// (Bag: values, methods, calls) over the donor classes' application double, which keeps the
// real document provider; the smart list module's services, an SDK whose list types carry
// the installed builder files, the core's history, default values and custom fields, and a
// recording event loader. OpenJet and OpenPg give a new database of the schema description
// with the smart list tables.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/dynamic_members.h"
#include "com/strings.h"
#include "datastore/DocumentProvider.h"
#include "donormodules/DonorHost.h"
#include "testing/named_members.h"

namespace sievra::testing {

// An automation object made of named values and methods; any other name goes to `fallback`.
// A property read with one argument reads "Name|argument" (a parameterised property such as
// Session.Value(key)), unless the value is an object, whose default member is then called.
// A method given with OnCall is called by the pages' scripts too (the others they read as values).
class Bag : public testing_support::NamedMembers, public com::DynamicMemberKinds {
 public:
  using Method = std::function<com::Variant(std::span<com::Variant>)>;
  std::map<std::string, com::Variant, com::NoCaseLess> values;
  std::map<std::string, Method, com::NoCaseLess> methods;
  std::vector<std::string> calls;  // "Name(a,b)" of every method call
  com::ComPtr<com::IDispatch> fallback;

  Bag& Set(const std::string& name, com::Variant v) { values[name] = std::move(v); return *this; }
  Bag& On(const std::string& name, Method m) { methods[name] = std::move(m); return *this; }
  Bag& OnCall(const std::string& name, Method m) {
    called_.insert(name);
    return On(name, std::move(m));
  }
  com::Variant Get(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? com::Variant() : it->second;
  }
  std::vector<std::string> CallsTo(const std::string& name) const;

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;
  bool IsCalledDynamic(com::DISPID id) override;

 private:
  static constexpr com::DISPID kFallbackBase = 100000;
  std::set<std::string, com::NoCaseLess> called_;
};

com::ComPtr<Bag> NewBag(com::ComPtr<com::IDispatch> fallback = {});
com::Variant AsVariant(const com::ComPtr<Bag>& b);

struct Report {
  std::string message;
  std::int32_t code;
};

class SievraFixture : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // A new Jet database (SQLite) or SQL Server database (PostgreSQL) as the document; the list
  // types of both dialects' builder files are registered for it.
  void OpenJet();
  void OpenPg(const std::string& name);
  void RegisterTypes(bool sqlServer);
  void SetDocument();
  bool SqlServer() const { return sqlServer_; }

  void Sql(const std::string& statement);
  com::Variant Scalar(const std::string& query);
  std::vector<std::vector<std::string>> Rows(const std::string& query, std::size_t columns);
  // The rows of a record set, each column as text.
  static std::vector<std::vector<std::string>> Rows(com::Variant recordset);

  com::Variant ServicesVariant() const;
  std::string LastReport() const { return reports.empty() ? std::string() : reports.back().message; }

  com::ComPtr<donormodules::App> donorApp;
  com::ComPtr<Bag> app, shell, dialog, clipboard, history, security, user, session, modules, provider, utils, benivo,
      sdkSievra, loader, document, coreProvider, defaultValues, customFields, historyManage, context, toolbar;
  com::ComPtr<com::Collection> types, donorDefinitions, giftDefinitions;
  com::ComPtr<benivo::DocumentProvider> doc;
  com::ComPtr<com::IDispatch> services;  // App.Modules.Sievra
  std::vector<Report> reports;
  std::vector<std::string> events;  // keys fired through the loader
  std::set<std::string> denied;     // operations the user does not hold
  std::set<std::string> unloaded;   // modules that are not loaded
  std::map<std::string, std::string> defaults;  // default values (content type -2) by key
  std::vector<com::Variant> prompts;  // answers of MsgPrompt in turn (6 yes when none left)
  std::vector<std::string> navigations;
  std::filesystem::path dir;

 private:
  bool sqlServer_ = false;
};

// A custom field definition of the core (id, FieldType, Caption).
com::Variant Definition(std::int32_t id, std::int32_t fieldType, const std::string& caption);

}  // namespace sievra::testing
