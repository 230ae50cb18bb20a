// The donor tests' fixture: the application double installed as the host, a signed-in user,
// the doubles registered by name, and a new database made from the data store's schema
// description — a Jet file here, a PostgreSQL database in DonorPgTest (donor_pg_test.cpp).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "donormodules/DonorHost.h"
#include "donormodules/TestHost.h"
#include "donors/Donor.h"
#include "donors/DonorManage.h"
#include "host/Document.h"
#include "procedures/accessors.h"
#include "donors/DonorFields.h"
#include "procedures/common.h"
#include "utilities/Utils.h"

namespace donors::testing {

// A distinct value per member, of the member's type.
inline com::Variant SampleOf(const DonorField& f, std::size_t i) {
  switch (f.type) {
    case FieldType::String: return com::Variant("v" + std::to_string(i) + " O'Neil");
    case FieldType::Long: return com::Variant(static_cast<std::int32_t>(1000 + i));
    case FieldType::Short: return com::Variant(static_cast<std::int16_t>(i % 3));
    case FieldType::Boolean: return com::Variant(i % 2 == 0);
    case FieldType::Double: return com::Variant(static_cast<double>(i) + 0.25);
    case FieldType::Date: return com::Variant(com::Date{40000.0 + static_cast<double>(i) + 0.5});
    case FieldType::Currency: return com::Variant(com::Currency{static_cast<std::int64_t>(i) * 10000 + 1234});
  }
  return {};
}

inline std::int32_t LiteralType(FieldType t) {
  switch (t) {
    case FieldType::String: return benivo::icSTRING;
    case FieldType::Boolean: return benivo::icBOOLEAN;
    case FieldType::Date: return benivo::icDATE;
    default: return benivo::icNUMBER;
  }
}


class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app = donormodules::StartTestHost();
    handler = app->handler;
    user = app->user;
    donormodules::Managers() = {};
    donormodules::CountingExtension::news = donormodules::CountingExtension::changes = 0;
    dir = donormodules::NewTestFolder("bv-donors");
  }
  void TearDown() override {
    doc = nullptr;
    donormodules::EndTestHost(dir);
  }

  // A Jet database from the schema description, open as the document.
  void OpenJet() {
    doc = donormodules::OpenJetDocument((dir / "donors.bds").string());
    app->document = doc;
    handler->documentType = 0;
  }

  void Sql(const std::string& statement) { doc->Execute(statement); }
  com::Variant Scalar(const std::string& query) { return donormodules::Scalar(*doc, query); }
  // A donor row with the given columns (names and SQL literals); answers its id.
  std::int32_t InsertDonor(const std::map<std::string, std::string>& columns) {
    std::string names, values;
    for (const auto& [n, v] : columns) {
      names += (names.empty() ? "" : ", ") + n;
      values += (values.empty() ? "" : ", ") + v;
    }
    Sql("INSERT INTO donor_donors (" + names + ") VALUES (" + values + ")");
    return Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
  }

  // Stores `bytes` in the donor's Picture column through the document's blob call.
  void StorePicture(std::int32_t id, const std::string& bytes) {
    const std::string file = (dir / "picture.bin").string();
    { std::FILE* f = std::fopen(file.c_str(), "wb"); std::fwrite(bytes.data(), 1, bytes.size(), f); std::fclose(f); }
    com::Variant cursor(std::int32_t{1}), lock(std::int32_t{3}), location = com::Missing();
    com::Variant rs(doc->GetDataSet("SELECT Picture FROM donor_donors WHERE id=" + std::to_string(id), cursor, lock, location));
    doc->PutBLOB(rs, "Picture", file);
    com::Call(rs, "Update");
    com::Call(rs, "Close");
  }
  // A row holding SampleOf for every loaded column; answers its id.
  std::int32_t InsertSamples() {
    std::map<std::string, std::string> columns;
    const auto fields = DonorFields();
    for (std::uint16_t index : DonorLoadOrder()) {
      const auto& f = fields[index];
      if (f.column == "id") continue;
      columns[f.column] = benivo::modCommon::VToSQL(SampleOf(f, index), LiteralType(f.type));
    }
    columns["AccountingId"] = "'QB-7'";
    return InsertDonor(columns);
  }
  // The names of a donor's groups, more than 255 characters together, are kept whole by the
  // refresh of every donor and by the update of one: the columns hold texts of any length on
  // both back ends (a memo on the embedded database, nvarchar(max) on the server), so nothing
  // cuts them on the way. The list names keep to 255 characters as the list manager writes
  // them: of twelve names of 25 characters the first nine fit, the others are left out.
  void ExpectLongNameTextsKeptWhole() {
    const std::int32_t donor = InsertDonor({{"[display]", "'Long Names'"}});
    const std::string id = std::to_string(donor);
    std::string groups, lists;
    for (int i = 0; i < 12; ++i) {
      const std::string letters(20, static_cast<char>('a' + i)), order = std::to_string(100 + i);
      Sql("INSERT INTO donor_list_group ([value], [order]) VALUES ('Group " + letters + "', " + order + ")");
      Sql("INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) SELECT " + id + ", Max(id) FROM donor_list_group");
      Sql("INSERT INTO donor_list_mailinglists ([value], contentType, [order]) VALUES ('List " + letters + "', -1, " +
          order + ")");
      Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) SELECT Max(id), " + id +
          ", '' FROM donor_list_mailinglists");
      groups += (groups.empty() ? "Group " : ", Group ") + letters;
      if (i < 9) lists += (lists.empty() ? "List " : ", List ") + letters;
    }
    ASSERT_GT(groups.size(), 255u);
    ASSERT_EQ(lists.size(), 241u);
    const auto value = [&](const char* column) {
      return Scalar(std::string("SELECT ") + column + " FROM donor_ext_aggregates WHERE FKDonorId = " + id).ToDisplayString();
    };
    com::Variant show(false);
    ASSERT_TRUE(manage->RefreshDonorAggregates(show, com::Variant(false)).ToBool()) << LastError();
    EXPECT_EQ(value("GroupNameString"), groups) << "refresh";
    EXPECT_EQ(value("MailingListNameString"), lists) << "refresh";
    Sql("UPDATE donor_ext_aggregates SET GroupNameString = '', MailingListNameString = '' WHERE FKDonorId = " + id);
    manage->UpdateDonorAggregates(donor, com::Variant(true), com::Variant(false), com::Variant(true));
    EXPECT_EQ(value("GroupNameString"), groups) << "update";
    EXPECT_EQ(value("MailingListNameString"), lists) << "update";
  }

  // Every loaded column reaches its member, and the members written back leave the row as it was.
  void ExpectRoundTrip() {
    const std::int32_t id = InsertSamples();
    auto donor = AsDonor(manage->GetDonor(id, com::Missing()));
    ASSERT_TRUE(donor);
    const auto fields = DonorFields();
    std::string assignments;
    for (std::uint16_t index : DonorLoadOrder()) {
      const auto& f = fields[index];
      if (f.column == "id") continue;
      com::Variant got = donor->Field(index), want = SampleOf(f, index);
      EXPECT_EQ(got.vt(), VarTypeOf(f.type)) << f.name;
      if (f.type == FieldType::Date)
        EXPECT_NEAR(got.RawDate().days, want.RawDate().days, 1e-6) << f.name;
      else
        EXPECT_EQ(got.ToDisplayString(), want.ToDisplayString()) << f.name;
      assignments += (assignments.empty() ? "" : ", ") + f.column + " = " +
                     benivo::modCommon::VToSQL(got, LiteralType(f.type));
    }
    EXPECT_EQ(donor->Id(), id);
    EXPECT_FALSE(donor->IsNew());
    EXPECT_FALSE(donor->IsDirty());
    EXPECT_EQ(com::Get(donor, "AccountingId").ToString(), "");  // the load leaves it
    // Back: the members written to the row leave every column as it was.
    Sql("UPDATE donor_donors SET " + assignments + " WHERE id = " + std::to_string(id));
    auto again = AsDonor(manage->GetDonor(id, com::Missing()));
    for (std::uint16_t index : DonorLoadOrder())
      EXPECT_EQ(again->Field(index).ToDisplayString(), donor->Field(index).ToDisplayString()) << fields[index].name;
  }

  com::ComPtr<Donor> AsDonor(const com::Variant& v) {
    auto* d = dynamic_cast<Donor*>(v.RawDispatch());
    return com::ComPtr<Donor>(d);
  }
  std::string LastError() const { return app->shell->errors.empty() ? "" : app->shell->errors.back().message; }

  com::ComPtr<donormodules::App> app;
  com::ComPtr<hostdouble::ProviderHandler> handler;
  com::ComPtr<hostdouble::User> user;
  com::ComPtr<benivo::DocumentProvider> doc;
  com::ComPtr<DonorManage> manage = com::MakeObject<DonorManage>();
  std::filesystem::path dir;
};

}  // namespace donors::testing
