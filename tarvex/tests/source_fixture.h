// A source whose current record comes from a document file: the table Donors with one row
// (7, Ann, "", O'Brien, three blanks, a card number), the source DONORS on it, and the
// destination table "donor" whose field id holds 42. Gifts and donor_donors exist, empty.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "ado/recordset.h"
#include "com/convert.h"
#include "fixture.h"
#include "tarvex/HandlerDispatch.h"
#include "tarvex/MapObjects.h"
#include "tarvex/TraceLog.h"
#include "win/system.h"

namespace tarvex_test {

using namespace tarvex;

// For its lifetime, a decimal comma: the system's German settings as the program takes them at
// start (filled in where the locale is not installed), and the C library's numbers German too
// where it is.
class GermanNumbers {
 public:
  GermanNumbers() {
    const char* previous = ::setlocale(LC_NUMERIC, nullptr);
    previous_ = previous ? previous : "C";
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    com::RegionalSettings german = win::ReadSystemRegionalSettings();
    ::unsetenv("LC_ALL");
    if (german.decimalSeparator != ",") german.decimalSeparator = ",", german.thousandsSeparator = ".";
    cLibraryGerman_ = ::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    regional_.emplace(german);
  }
  ~GermanNumbers() {
    regional_.reset();
    ::setlocale(LC_NUMERIC, previous_.c_str());
    if (!cLibraryGerman_) GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed: the C library's numbers were not German";
  }
  GermanNumbers(const GermanNumbers&) = delete;
  GermanNumbers& operator=(const GermanNumbers&) = delete;

 private:
  std::string previous_;
  bool cLibraryGerman_ = false;
  std::optional<com::ScopedRegional> regional_;
};

class SourceRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto connection = tarvex_test::NewJetFile(dir, "in.bds");
    cn = com::MakeObject<ado::Connection>();
    cn->Open(connection, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    for (const char* sql : {"CREATE TABLE Donors (ID LONG, First TEXT(50), Middle TEXT(50), Last TEXT(50), Phone TEXT(20), "
                            "Card TEXT(20))",
                            "INSERT INTO Donors VALUES (7, 'Ann', '', 'O''Brien', '   ', '4111111111111111')",
                            "CREATE TABLE Gifts (DonorID LONG, Amount CURRENCY, GiftDate DATETIME)",
                            "CREATE TABLE donor_donors (id COUNTER PRIMARY KEY, fname TEXT(50), lname TEXT(50))"})
      cn->Execute(sql, affected, com::Variant(std::int32_t{-1}));
    source = com::MakeObject<xSource>();
    source->Key = "DONORS";
    source->RS = com::MakeObject<ado::Recordset>();
    source->RS->Open(std::string("SELECT * FROM Donors"), com::Variant(static_cast<com::IDispatch*>(cn.get())), 1, 3, -1);
    auto donor = com::MakeObject<xTable>();
    auto id = com::MakeObject<xField>();
    id->Name = "id";
    id->Value = com::Variant(std::int32_t{42});
    donor->cFields.Add(id, "id");
    source->DestTables.Add(donor, "donor");
    trace->SetTraceLevel(2);
  }
  void TearDown() override {
    source->RS->Close();
    cn->Close();
  }

  com::Variant Call(const std::string& text, const std::string& def = "dflt") {
    HandlerParse parse;
    std::string func, part = ParseInLineFunc(text, func);
    ParseHandler(part, parse, "F", part);
    return CallHandler(*source, part, parse, def, trace.get());
  }
  std::string Failure(const std::string& text) {
    try {
      Call(text);
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.source(), "CallHandler");
      return e.description();
    }
    return "(no error)";
  }

  testing_support::TempDir dir;
  com::ComPtr<ado::Connection> cn;
  com::ComPtr<xSource> source;
  com::ComPtr<TraceLog> trace = com::MakeObject<TraceLog>();
};

}  // namespace tarvex_test
