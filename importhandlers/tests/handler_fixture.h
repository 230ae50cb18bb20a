// The fixture of the handler tests: an input document with a Donors table and an output (a
// document, or in the server build a database of the test server), contexts and sources on
// them, statements and row reads.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "fixture.h"
#include "importhandlers/Register.h"
#include "tarvex/ImportContext.h"
#include "tarvex/Importer.h"
#include "tarvex/MapObjects.h"

namespace bvhandler {

class HandlerTest : public ::testing::Test {
 protected:
  using Variant = com::Variant;

  static void SetUpTestSuite() {
    static bool registered = false;
    if (!registered) RegisterHandlerClasses(com::ClassRegistry::Instance());
    registered = true;
  }
  void Exec(const std::string& connection, std::initializer_list<const char*> statements) {
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(connection, std::string(), std::string(), std::int32_t{-1});
    Variant affected;
    for (const char* sql : statements) cn->Execute(tarvex_test::OutputDdl(sql), affected, Variant(std::int32_t{-1}));
    cn->Close();
  }
  // The rows of a query on the output, each as "a|b|c".
  std::vector<std::string> Rows(const std::string& db, const std::string& sql) {
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(db, std::string(), std::string(), std::int32_t{-1});
    Variant affected;
    auto rs = cn->Execute(sql, affected, Variant(std::int32_t{-1}));
    std::vector<std::string> rows;
    for (; !rs->EOF_(); rs->MoveNext()) {
      std::string row;
      auto fields = rs->GetFields();
      for (std::int32_t i = 0; i < fields->Count(); ++i) {
        const Variant value = fields->Item(Variant(i))->Value();  // flags as 0/1 in both dialects
        row += (i ? "|" : "") + (value.IsBool() ? std::string(value.ToBool() ? "1" : "0") : value.ToDisplayString());
      }
      rows.push_back(row);
    }
    rs->Close();
    cn->Close();
    return rows;
  }
  static std::vector<std::string> Lower(std::vector<std::string> rows) {
    for (auto& row : rows) row = com::ToLower(row);
    return rows;
  }
  // A context on `db` and a source on the input's Donors row `id`.
  Variant Context(const std::string& db, std::int16_t inType = 1) {
    context = importer->CreateImportContext();
    context->OutDSN = db;
    context->InDBType = inType;
    return Variant(static_cast<com::IDispatch*>(context.get()));
  }
  Variant SourceOn(std::int32_t id, const std::string& table = "Donors") {
    inCn = com::MakeObject<ado::Connection>();
    inCn->Open(in, std::string(), std::string(), std::int32_t{-1});
    Variant affected;
    source = com::MakeObject<tarvex::xSource>();
    source->RS = inCn->Execute("SELECT * FROM " + table + " WHERE ID = " + std::to_string(id), affected, Variant(std::int32_t{-1}));
    return Variant(static_cast<com::IDispatch*>(source.get()));
  }
  // Runs `map` as a transfer, leaving its context in `context`; answers the lines the run added to
  // the error log.
  std::string Transfer(const std::string& map) {
    context = importer->CreateImportContext();
    context->ImportMode = tarvex::importTransferData;
    tarvex_test::LogWatch watch;
    EXPECT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "map.xml", map)), 0) << watch.Added();
    Variant v(static_cast<com::IDispatch*>(context.get()));
    EXPECT_EQ(importer->Import(v), 0) << watch.Added();
    return watch.Added();
  }
  template <class H>
  Variant Value(H& handler, const Variant& ctx, const Variant& src, const std::string& text, const std::string& p3,
                const std::string& def = "") {
    return handler.GetValue(ctx, src, text, 8, 0, "x", "DONORS", p3, 0, Variant(def));
  }

  testing_support::TempDir dir;
  std::string in = tarvex_test::NewOutput(dir, "in.bds");
  std::string out = tarvex_test::NewOutput(dir, "out.bds");
  com::ComPtr<tarvex::Importer> importer = com::MakeObject<tarvex::Importer>();
  com::ComPtr<tarvex::ImportContext> context;
  com::ComPtr<tarvex::xSource> source;
  com::ComPtr<ado::Connection> inCn;
};

}  // namespace bvhandler
