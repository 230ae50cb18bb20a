// Recordset: the storage mapping, fields, moving, editing and writing back (over one table
// and over a join), filter, sort, find, paging, GetRows, clones, Requery and detaching.
#include "fixture.h"

#include <semaphore>
#include <thread>

#include "com/enum.h"
#include "com/late.h"
#include "com/safearray.h"

namespace ado::testing {
namespace {

using com::Variant;

// Gives each test its own start: SetUp runs before each TEST_F, so the donors have keys 1 to 3
// (Ann, Bob, Cy) and the gifts keys 1 to 3. Many expected values below rest on these rows; a row
// added here would shift the next assigned key, 4, and the record counts.
class RecordsetTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // Tests lean on these column rules. The UNIQUE NOCASE name makes "BOB" collide with "Bob",
    // TEXT(20) makes 21 letters too long, and the -1 default of Active is what a new record reads
    // back as True.
    Native("CREATE TABLE donors (Id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(20) COLLATE NOCASE UNIQUE, "
           "Active YESNO DEFAULT -1, Born DATETIME, Gift CURRENCY, Notes MEMO)");
    Native("CREATE TABLE gifts (GiftId INTEGER PRIMARY KEY AUTOINCREMENT, DonorId INTEGER, Amount CURRENCY)");
    // Dates are stored as day numbers with the time as the fraction: 45296.5 is noon on 5 January
    // 2024, and 40000 falls in 2009. Bob's Born is NULL, and no row sets Notes, so both kinds of
    // Null can be read.
    Native("INSERT INTO donors (Name, Active, Born, Gift) VALUES ('Ann', -1, 45296.5, 10.5), ('Bob', 0, NULL, 20), "
           "('Cy', -1, 40000, 30.25)");
    Native("INSERT INTO gifts (DonorId, Amount) VALUES (1, 5), (1, 7), (2, 9)");
  }
  // Joins the Name of each record in the current filter and order, such as "Ann,Bob,Cy". It moves
  // the record set and leaves it at EOF, so a caller must move again before reading a value. The
  // query has to include Name, because the result of FieldIndex is dereferenced unchecked.
  std::string Names(Recordset& rs) {
    std::string out;
    for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext()) out += (out.empty() ? "" : ",") + rs.Value(*rs.FieldIndex("Name")).ToString();
    return out;
  }
};

TEST_F(RecordsetTest, ValuesComeBackAsAutomationKinds) {
  auto rs = Open("SELECT Id, Name, Active, Born, Gift, Notes FROM donors ORDER BY Id");
  struct Case {
    const char* field;
    com::VARTYPE vt;
    std::int32_t type;
    std::int32_t size;
  };
  // Expected kinds for Ann's row, the first by Id. The value's kind and the field's type are
  // separate: Notes holds NULL, so its value is VT_NULL while the field still reports the long
  // text type and its size.
  const Case cases[] = {
      {"Id", com::VT_I4, adInteger, 4},        {"Name", com::VT_BSTR, adVarWChar, 20},
      {"Active", com::VT_BOOL, adBoolean, 2},  {"Born", com::VT_DATE, adDate, 8},
      {"Gift", com::VT_CY, adCurrency, 8},     {"Notes", com::VT_NULL, adLongVarWChar, 536870910},
  };
  for (const auto& c : cases) {
    auto f = rs->GetFields()->Item(Variant(c.field));
    EXPECT_EQ(f->Value().vt(), c.vt) << c.field;
    EXPECT_EQ(f->Type(), c.type) << c.field;
    EXPECT_EQ(f->DefinedSize(), c.size) << c.field;
  }
  EXPECT_TRUE(rs->Value(2).RawBool());
  EXPECT_EQ(rs->Value(3).RawDate().days, 45296.5);
  // Currency is an integer count of ten-thousandths, so 10.5 is held as 10.5 * 10000 = 105000.
  EXPECT_EQ(rs->Value(4).RawCurrency().scaled, 105000);
  // ActualSize follows the value ("Ann" is 3), where DefinedSize above gave the declared 20. The
  // lower-case name also shows that lookup ignores letter case.
  EXPECT_EQ(rs->GetFields()->Item(Variant("name"))->ActualSize(), 3);
}

TEST_F(RecordsetTest, FieldsByNameIndexAndDefaultMember) {
  auto rs = Open("SELECT Id, Name FROM donors ORDER BY Id");
  Variant r(rs);
  // Passing an argument to Fields indexes the collection at once, and the Field that comes back
  // turns into text through its own value.
  EXPECT_EQ(com::Get(r, "Fields", "NAME").ToString(), "Ann");                              // rs("Name")
  EXPECT_EQ(com::Get(com::Get(r, "Fields", "Name"), "Value").ToString(), "Ann");          // rs.Fields("Name").Value
  EXPECT_EQ(com::Get(com::Get(com::Get(r, "Fields"), "Item", 1), "Value").ToString(), "Ann");  // Fields(1)
  EXPECT_EQ(com::Get(com::Get(r, "Fields"), "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(r, "Collect", "Id").ToInt32(), 1);
  EXPECT_EQ(HResultOf([&] { com::Get(r, "Fields", "Nope"); }), adErrItemNotFound);
  // Indexes start at 0, so with two columns 2 is the first one out of range. It gives the same
  // error as an unknown name.
  EXPECT_EQ(HResultOf([&] { rs->GetFields()->Item(Variant(2)); }), adErrItemNotFound);
}

TEST_F(RecordsetTest, LateBoundItemTakesEveryKindOfIndexAndValueIsWrittenThroughIt) {
  auto rs = Open("SELECT Id, Name FROM donors ORDER BY Id", adOpenKeyset, adLockOptimistic);
  const Variant fields = com::Get(Variant(rs), "Fields");
  // Index 1 is Name and 0 is Id, whatever numeric kind carries the number, so 1.0 gives "Ann" and
  // the 16-bit 0 gives "1". One past the end, a negative number, a missing argument and Null are
  // all reported as an item not found.
  const struct {
    Variant index;
    const char* value;  // null: the item is not found
  } cases[] = {{Variant(std::int32_t{1}), "Ann"}, {Variant(std::int16_t{0}), "1"}, {Variant(1.0), "Ann"},
               {Variant("name"), "Ann"},          {Variant(std::int32_t{2}), nullptr}, {Variant(std::int32_t{-1}), nullptr},
               {Variant::Missing(), nullptr},    {Variant::Null(), nullptr}};
  for (const auto& c : cases) {
    if (c.value)
      EXPECT_EQ(com::Get(com::Call(fields, "Item", c.index), "Value").ToString(), c.value) << c.index.ToDisplayString();
    else
      EXPECT_EQ(HResultOf([&] { com::Call(fields, "Item", c.index); }), adErrItemNotFound) << c.index.ToDisplayString();
  }
  // The write goes through the late-bound Field into the record set's pending edit; the Update on
  // the record set is what sends it to the table.
  com::Put(com::Call(fields, "Item", 1), "Value", "Ada");
  rs->Update(com::Missing(), com::Missing());
  EXPECT_EQ(Scalar("SELECT Name FROM donors WHERE Id = 1").ToString(), "Ada");
  rs->Close();
  // The collection outlives the Close because this Variant still holds it. Index 0 was valid a
  // moment ago, so the error has to name the closed object and not a missing item.
  EXPECT_EQ(HResultOf([&] { com::Call(fields, "Item", 0); }), adErrObjectClosed);
}

TEST_F(RecordsetTest, EachColumnHasOneFieldObjectWhicheverWayItIsReached) {
  // By name, by index, as the default member and in a walk of the collection: one object per
  // column; a collection left by a reopen still counts and walks its own columns, detached.
  auto rs = Open("SELECT Id, Name, Gift FROM donors ORDER BY Id");
  auto fields = rs->GetFields();
  Variant r(rs);
  // Plain addresses, kept only to compare identity. No reference is taken, so they are good for as
  // long as the open record set's collection keeps its fields, which covers the loop below.
  std::vector<com::IDispatch*> walked;
  com::ForEach(Variant(static_cast<com::IDispatch*>(fields.get())), [&](const Variant& f) { walked.push_back(f.RawDispatch()); });
  ASSERT_EQ(walked.size(), 3u);
  const struct {
    Variant index;
    std::size_t column;
  } cases[] = {{Variant("gift"), 2}, {Variant(0), 0}, {Variant("NAME"), 1}, {Variant(2), 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(fields->Item(c.index).get(), walked[c.column]) << c.column;
    EXPECT_EQ(com::Get(r, "Fields", c.index).RawDispatch(), walked[c.column]) << c.column;
    EXPECT_EQ(rs->Default(c.index).RawDispatch(), walked[c.column]) << c.column;
  }
  // Taken before the Close, so that it stays the three-column collection of the first open while
  // the record set goes on to a new one with a single column.
  auto left = rs->GetFields();
  rs->Close();
  rs->Open(Variant("SELECT Id FROM donors"), Variant(conn_), adOpenKeyset, adLockOptimistic, adCmdText);
  std::size_t count = 0;
  com::ForEach(Variant(static_cast<com::IDispatch*>(left.get())), [&](const Variant& f) {
    ++count;
    EXPECT_EQ(HResultOf([&] { com::Get(f, "Value"); }), adErrObjectClosed);
  });
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(rs->GetFields()->Count(), 1);
}

TEST_F(RecordsetTest, AFieldMadeByItsCollectionCountsItsReferencesOnEachThread) {
  // A field made by its collection holds the collection's reference: one of its own thread's,
  // which hold one of the shared count between them. A further reference on its own thread
  // answers the two together; one on another thread answers the shared count; the field goes
  // with the last.
  auto rs = Open("SELECT Id, Name FROM donors ORDER BY Id");
  // Find hands back a plain pointer and adds no reference, which is why the count read next is
  // still 1. Item, used in the other tests, returns an owning pointer.
  Field* field = rs->GetFields()->Find(Variant(std::int32_t{1}));
  const com::WeakRef<Field> weak(field);
  EXPECT_EQ(field->RefCount(), 1u);
  EXPECT_EQ(field->AddRef(), 2u);
  std::uint32_t onOther[2] = {};
  std::thread([&] {
    // The owning thread's two references stand as one in the shared count, so adding one here
    // gives 1 + 1 = 2, not 3. The Release then takes it back to 1.
    onOther[0] = field->AddRef();
    onOther[1] = field->Release();
  }).join();
  EXPECT_EQ(onOther[0], 2u);
  EXPECT_EQ(onOther[1], 1u);
  EXPECT_EQ(field->Release(), 1u);
  EXPECT_EQ(com::Get(com::Call(com::Get(Variant(rs), "Fields"), "Item", 1), "Value").ToString(), "Ann");
  EXPECT_EQ(field->AddRef(), 2u);  // the call's reference was let go
  EXPECT_EQ(field->Release(), 1u);
  // Drops the last reference to the record set and with it the collection's hold on the field.
  // From here the plain pointer must not be used; only the weak reference can tell that the field
  // is gone.
  rs = nullptr;
  EXPECT_TRUE(weak.Expired());
}

TEST_F(RecordsetTest, AFieldLivesWhileAnyThreadHoldsItAndGoesWithTheLast) {
  // Its own thread walks the field while another takes and lets go of references to it at the
  // same time; then the last reference is let go on one thread or the other, after the record
  // set has gone.
  for (const bool lastOnOther : {false, true}) {
    SCOPED_TRACE(lastOnOther ? "last reference on the other thread" : "last reference on its own thread");
    auto rs = Open("SELECT Id, Name FROM donors ORDER BY Id");
    com::ComPtr<Field> field = rs->GetFields()->Item(Variant(std::int32_t{1}));
    const com::WeakRef<Field> weak(field);
    // Two semaphores make the threads take turns. The other thread signals held once it keeps a
    // reference; the main thread answers with gone; the other then drops its reference or keeps it
    // and signals held again; a second gone lets it end. Without these turns the check of the weak
    // reference would race with the release.
    std::binary_semaphore held(0), gone(0);
    std::string seen;
    std::thread other([&] {
      // Each pass takes a reference and lets it go at once, while the main thread's loop reaches
      // the same field through the collection. This overlap is what strains the two ways of
      // counting.
      for (int i = 0; i < 20000; ++i) com::ComPtr<Field> copy(field.get());
      com::ComPtr<Field> kept(field.get());
      seen = kept->Name();
      held.release();
      gone.acquire();
      if (!lastOnOther) kept.reset();
      held.release();
      gone.acquire();
    });
    {
      // Lives in a block of its own so that this reference to the collection is gone before the
      // lifetime checks. Left alive, it could keep the field from expiring when expected.
      const Variant fields = com::Get(Variant(rs), "Fields");
      for (int i = 0; i < 20000; ++i) EXPECT_EQ(com::Get(com::Call(fields, "Item", 1), "Value").ToString(), "Ann");
    }
    held.acquire();
    gone.release();
    held.acquire();
    rs = nullptr;
    field = nullptr;
    // With lastOnOther false the other thread has already dropped its reference, so clearing field
    // here ends the object. With it true, kept still holds the object until that thread's function
    // returns, and the join makes that visible to the next check.
    EXPECT_EQ(weak.Expired(), !lastOnOther);
    gone.release();
    other.join();
    EXPECT_TRUE(weak.Expired());
    EXPECT_EQ(seen, "Name");
  }
}

TEST_F(RecordsetTest, FieldsNothingHoldsServeTheNextRecordSetAndAHeldOneKeepsItsContract) {
  // When a record set's fields are let go (it closes, requeries or goes), those nothing else
  // holds serve the next record set's columns on the thread; one a caller holds stays its own
  // (it followed the rows, then answers that its record set is closed), and one a weak
  // reference was taken to goes, as before.
  const struct {
    const char* how;
    // Each way of ending takes the pointer by reference, because the last one has to clear the
    // caller's own pointer and not a copy.
    void (*end)(com::ComPtr<Recordset>&);
  } ends[] = {{"closed", [](com::ComPtr<Recordset>& rs) { rs->Close(); }},
              {"requeried", [](com::ComPtr<Recordset>& rs) { rs->Requery(com::Missing()); }},
              {"let go", [](com::ComPtr<Recordset>& rs) { rs = nullptr; }}};
  for (const auto& e : ends) {
    SCOPED_TRACE(e.how);
    // Addresses for comparison only. By the time they are compared the fields may have been let
    // go, so they must not be dereferenced.
    std::vector<com::IDispatch*> before;
    com::ComPtr<Field> held;
    com::WeakRef<Field> weak;
    {
      auto rs = Open("SELECT Id, Name, Gift FROM donors ORDER BY Id");
      const Variant fields = com::Get(Variant(rs), "Fields");
      for (std::int32_t i = 0; i < 3; ++i) before.push_back(com::Call(fields, "Item", i).RawDispatch());
      // The three columns part ways here: nothing outside holds Id, held owns Name, and Gift has
      // only a weak reference. So Id's is the one address that can be expected to turn up again.
      held = rs->GetFields()->Item(Variant("Name"));
      weak = com::WeakRef<Field>(rs->GetFields()->Find(Variant("Gift")));
      // Moves to Bob first, to show that a held field reads the current row and not the one it was
      // fetched on.
      rs->MoveNext();
      EXPECT_EQ(held->Value().ToString(), "Bob");
      e.end(rs);
    }
    EXPECT_EQ(HResultOf([&] { held->Value(); }), adErrObjectClosed);
    EXPECT_EQ(HResultOf([&] { held->Name(); }), adErrObjectClosed);
    EXPECT_TRUE(weak.Expired());

    // Same columns in another order and the rows reversed. A field that serves again must take on
    // its new column fully, which the text "Name=Cy;Gift=30.25;Id=3;" checks by name and by value.
    auto next = Open("SELECT Name, Gift, Id FROM donors ORDER BY Id DESC");
    const Variant fields = com::Get(Variant(next), "Fields");
    std::string seen;
    bool reused = false;
    for (std::int32_t i = 0; i < 3; ++i) {
      const Variant f = com::Call(fields, "Item", i);
      EXPECT_NE(f.RawDispatch(), static_cast<com::IDispatch*>(held.get()));
      // Gathered over all three columns, since the test does not say which new column gets the
      // earlier Id field.
      reused = reused || f.RawDispatch() == before[0];  // the earlier Id field: nothing held it
      seen += com::Get(f, "Name").ToString() + "=" + com::Get(f, "Value").ToString() + ";";
    }
    EXPECT_TRUE(reused);
    EXPECT_EQ(seen, "Name=Cy;Gift=30.25;Id=3;");
    EXPECT_EQ(HResultOf([&] { held->Value(); }), adErrObjectClosed);
  }
}

TEST_F(RecordsetTest, LateBoundFieldsFollowTheRowAndTheColumnsOfEachOpen) {
  // A walk asks the same names row after row, and the record set remembers where it found them:
  // after a reopen or requery with other columns the names must still find their own columns.
  auto rs = com::MakeObject<Recordset>();
  Variant r(rs);
  Variant conn(conn_);
  struct Case {
    const char* sql;
    const char* second;  // the name of the second column in this open
  };
  // One record set goes through all three queries. The second swaps the positions, and the third
  // gives the donor's name the alias Id and the key the alias Name, so a column position
  // remembered from an earlier open would read wrong data without any error.
  for (Case c : {Case{"SELECT Id, Name FROM donors ORDER BY Id", "Name"}, Case{"SELECT Name, Id FROM donors ORDER BY Id", "Id"},
                 Case{"SELECT Gift, Name AS Id, Id AS Name FROM donors ORDER BY Id", "Id"}}) {
    com::Call(r, "Open", c.sql, conn);
    // Fetched anew after each open and outside the loop, so its value has to follow MoveNext. The
    // Id column is looked up again on each row instead, which covers the repeated search by name.
    Variant name = com::Get(r, "Fields", "Name");  // one Field object, read as the rows move
    std::string names, ids;
    while (!com::Get(r, "EOF").ToBool()) {
      names += com::Get(name, "Value").ToString() + ",";
      ids += com::Get(com::Get(r, "Fields", "ID"), "Value").ToString() + ",";
      com::Call(r, "MoveNext");
    }
    // True only for the aliased query. There the field called Id gives "Ann,Bob,Cy," and the one
    // called Name gives "1,2,3,", so the two expectations change places.
    bool swapped = std::string_view(c.sql).find("AS Id") != std::string_view::npos;
    EXPECT_EQ(swapped ? ids : names, "Ann,Bob,Cy,") << c.sql;
    EXPECT_EQ(swapped ? names : ids, "1,2,3,") << c.sql;
    EXPECT_EQ(com::Get(com::Get(com::Get(r, "Fields"), "Item", 1), "Name").ToString(), c.second) << c.sql;
    // The walk ended at EOF. After the Requery the names must lead to the same columns and the
    // record set must stand on the first row.
    com::Call(r, "MoveFirst");
    com::Call(r, "Requery");
    EXPECT_EQ(com::Get(com::Get(r, "Fields", "Id"), "Value").ToString(), swapped ? "Ann" : "1") << c.sql;
    com::Call(r, "Close");
    EXPECT_EQ(HResultOf([&] { com::Get(name, "Value"); }), adErrObjectClosed) << c.sql;
  }
}

TEST_F(RecordsetTest, MovingAndTheEnds) {
  auto rs = Open("SELECT Name FROM donors ORDER BY Id");
  EXPECT_EQ(rs->RecordCount(), 3);
  EXPECT_FALSE(rs->BOF());
  rs->MoveLast();
  EXPECT_EQ(rs->Value(0).ToString(), "Cy");
  // Stepping past the last record is allowed once and gives EOF. A second step, or reading a value
  // there, fails for want of a current record.
  rs->MoveNext();
  EXPECT_TRUE(rs->EOF_());
  EXPECT_EQ(HResultOf([&] { rs->MoveNext(); }), adErrNoCurrentRecord);
  EXPECT_EQ(HResultOf([&] { rs->Value(0); }), adErrNoCurrentRecord);
  rs->MoveFirst();
  // Counts from the current record: two on from Ann is Cy. The three steps back then go Bob, Ann
  // and BOF.
  rs->Move(2, com::Missing());
  EXPECT_EQ(rs->Value(0).ToString(), "Cy");
  rs->MovePrevious();
  rs->MovePrevious();
  rs->MovePrevious();
  EXPECT_TRUE(rs->BOF());
  // A result with no rows is at both ends at once, and its count is 0 and not an error.
  auto empty = Open("SELECT Name FROM donors WHERE 0");
  EXPECT_TRUE(empty->EOF_());
  EXPECT_TRUE(empty->BOF());
  EXPECT_EQ(empty->RecordCount(), 0);
}

TEST_F(RecordsetTest, RowsAreReadEagerlySoNoReaderHoldsTheFile) {
  auto rs = Open("SELECT Name FROM donors");
  // A second connection to the same file. Its UPDATE can only succeed if the open record set keeps
  // no read lock, and the record set still shows "Ann" because its rows were copied in when it was
  // opened.
  auto writer = com::MakeObject<Connection>();
  writer->Open(Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
  writer->CommandTimeout();
  Variant affected;
  writer->Execute("UPDATE donors SET Name = 'Ann2' WHERE Name = 'Ann'", affected, com::Missing());
  EXPECT_EQ(affected.ToInt32(), 1);
  EXPECT_EQ(rs->Value(0).ToString(), "Ann");  // the rows read at open
}

TEST_F(RecordsetTest, AddNewReadsBackTheAssignedKeyAndDefaults) {
  // The condition matches nothing, so the record set opens with the table's columns and no rows,
  // ready for AddNew. The count of 1 at the end is the new record alone.
  auto rs = Open("SELECT * FROM donors WHERE 0=1", adOpenDynamic, adLockOptimistic);
  rs->AddNew(com::Missing(), com::Missing());
  rs->SetValue(*rs->FieldIndex("Name"), Variant("Dee"));
  rs->SetValue(*rs->FieldIndex("Gift"), Variant(12.345678));
  rs->Update(com::Missing(), com::Missing());
  // Three donors exist, so the engine assigns 4. The record set has to read the row back after the
  // insert, since neither the key nor Active was set here.
  EXPECT_EQ(rs->Value(*rs->FieldIndex("Id")).ToInt32(), 4);
  EXPECT_TRUE(rs->Value(*rs->FieldIndex("Active")).RawBool());  // the column's default
  // 12.345678 rounds to 12.3457, which is 123457 ten-thousandths. The record set and the table
  // must agree on it.
  EXPECT_EQ(rs->Value(*rs->FieldIndex("Gift")).RawCurrency().scaled, 123457);
  EXPECT_EQ(Scalar("SELECT Gift FROM donors WHERE Id = 4").ToDouble(), 12.3457);
  EXPECT_EQ(Scalar("SELECT @@IDENTITY").ToInt32(), 4);
  EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_F(RecordsetTest, MoneyKeepsFourDecimalsWhateverWritesIt) {
  Variant affected;
  conn_->Execute("INSERT INTO gifts (DonorId, Amount) VALUES (9, 12.345678)", affected, com::Missing());
  EXPECT_EQ(Scalar("SELECT Amount FROM gifts WHERE DonorId = 9").ToDouble(), 12.3457);
  conn_->Execute("UPDATE gifts SET Amount = 2.123456 WHERE DonorId = 9", affected, com::Missing());
  EXPECT_EQ(affected.ToInt32(), 1);
  EXPECT_EQ(Scalar("SELECT Amount FROM gifts WHERE DonorId = 9").ToDouble(), 2.1235);
  // The insert took key 4 after the three gifts of SetUp. The UPDATE in between, with its
  // rounding, must leave that last key as it was.
  EXPECT_EQ(Scalar("SELECT @@IDENTITY").ToInt32(), 4);  // the rounding does not disturb it
  Native("ALTER TABLE donors ADD Pledge MONEY");
  conn_->Execute("UPDATE donors SET Pledge = 0.33333", affected, com::Missing());
  // Each of the three rows is cut to 0.3333, so the sum is 0.9999. Rounding only the total would
  // give 1.0 from 0.99999.
  EXPECT_EQ(Scalar("SELECT sum(Pledge) FROM donors").ToDouble(), 0.9999);
  Native("ALTER TABLE donors DROP COLUMN Pledge");  // the rounding does not hold the column
  conn_->Execute("UPDATE donors SET Gift = 1.234567", affected, com::Missing());
  EXPECT_EQ(Scalar("SELECT max(Gift) FROM donors").ToDouble(), 1.2346);
}

// Each money column of a row is rounded exactly when Round(value, 4) differs from it, by an
// insert and by an update, whatever the other money columns of the row hold.
TEST_F(RecordsetTest, EachMoneyColumnIsRoundedWhereRoundChangesIt) {
  Native("CREATE TABLE pledges (Id INTEGER PRIMARY KEY, Due CURRENCY, Paid CURRENCY, Note TEXT)");
  struct Case {
    const char* value;  // engine text
    double stored;
  };
  // Each value is engine text, so sums such as 0.1 + 0.2 reach the column as the inexact double
  // the engine computes. Halves at the fifth decimal are pinned too: 0.00005 stores 0 and 0.00015
  // stores 0.0001.
  const Case cases[] = {
      {"12.345678", 12.3457},   {"0.1 + 0.2", 0.3},        {"12.34", 12.34},          {"-12.34", -12.34},
      {"-2.000049", -2.0},      {"0.00005", 0.0},          {"0.00015", 0.0001},       {"123456789.12345", 123456789.1234},
      {"7", 7},                 {"-9", -9},                {"0.3333", 0.3333},        {"2.675", 2.675},
      {"1e12 + 0.123456", 1e12 + 0.123456},  // beyond what Round changes
      // Whole numbers, which the trigger passes over without Round, and those it must not.
      {"4.0", 4},               {"1e14", 1e14},            {"3 + 0.000049", 3.0},     {"-7 - 0.00006", -7.0001},
      {"1e9 + 0.000049", 1e9},
  };
  int id = 0;
  for (const auto& c : cases) {
    ++id;
    const std::string key = std::to_string(id);
    // The value goes into Due beside a whole number in Paid, and the UPDATE below puts it into
    // Paid beside a whole number in Due. Either column alone must therefore set off the rounding,
    // and its neighbour must come through unchanged.
    Native("INSERT INTO pledges (Id, Due, Paid) VALUES (" + key + ", " + c.value + ", 5)");
    EXPECT_EQ(Scalar("SELECT Due FROM pledges WHERE Id = " + key).ToDouble(), c.stored) << "insert " << c.value;
    EXPECT_EQ(Scalar("SELECT Paid FROM pledges WHERE Id = " + key).ToDouble(), 5) << c.value;
    Native("UPDATE pledges SET Due = 1, Paid = " + std::string(c.value) + " WHERE Id = " + key);
    EXPECT_EQ(Scalar("SELECT Paid FROM pledges WHERE Id = " + key).ToDouble(), c.stored) << "update " << c.value;
    EXPECT_EQ(Scalar("SELECT Due FROM pledges WHERE Id = " + key).ToDouble(), 1) << c.value;
  }
  // A comparison with NULL is neither true nor false in SQL, so the empty Due must not stop Paid
  // from being rounded (1.23456 to 1.2346), and Due must stay NULL.
  Native("INSERT INTO pledges (Id, Due, Paid, Note) VALUES (100, NULL, 1.23456, 'x')");
  EXPECT_TRUE(Scalar("SELECT Due FROM pledges WHERE Id = 100").IsNull());
  EXPECT_EQ(Scalar("SELECT Paid FROM pledges WHERE Id = 100").ToDouble(), 1.2346);
  Native("UPDATE pledges SET Note = 'y' WHERE Id = 100");  // no money column written: nothing changes
  EXPECT_EQ(Scalar("SELECT Paid FROM pledges WHERE Id = 100").ToDouble(), 1.2346);
  // One trigger per kind of write for the table, not one per column.
  EXPECT_EQ(Scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'pledges'").ToInt32(), 2);
}

// Money beyond what Currency holds reads back as the Double stored, never wrapped round;
// money within it, up to its edge, reads back as Currency.
TEST_F(RecordsetTest, MoneyBeyondTheCurrencyRangeReadsBackAsItsValue) {
  Native("CREATE TABLE funds (Id INTEGER PRIMARY KEY, Goal CURRENCY)");
  struct Case {
    const char* value;  // engine text
    com::VARTYPE vt;
    double read;
  };
  // Currency is a 64-bit integer scaled by 10000, so its top is a little above 922337203685477.58.
  // The first two values fit; 1e15 would need 1e19, past the 64-bit limit of about 9.22e18, and so
  // comes back as a Double.
  const Case cases[] = {
      {"922337203685477", com::VT_CY, 922337203685477.0},  {"-922337203685477", com::VT_CY, -922337203685477.0},
      {"1000000000000000", com::VT_R8, 1e15},              {"-1000000000000000", com::VT_R8, -1e15},
      {"1e15 + 0.5", com::VT_R8, 1e15 + 0.5},              {"12.5", com::VT_CY, 12.5},
      {"1e300", com::VT_R8, 1e300},
  };
  int id = 0;
  for (const auto& c : cases) {
    const std::string key = std::to_string(++id);
    Native("INSERT INTO funds (Id, Goal) VALUES (" + key + ", " + c.value + ")");
    auto rs = Open("SELECT Goal FROM funds WHERE Id = " + key);
    const Variant v = rs->Value(0);
    EXPECT_EQ(v.vt(), c.vt) << c.value;
    EXPECT_EQ(v.ToDouble(), c.read) << c.value;
  }
}

// A file whose money triggers are of an older form — one per column, or one per table that
// calls Round for every column — gets the current ones when it is opened, and its money is
// rounded as before.
TEST_F(RecordsetTest, OlderMoneyTriggersAreReplacedAtOpening) {
  // Shared tail of both triggers in the second older form: it tests and rounds both money columns
  // whichever of them changed.
  const std::string roundEveryColumn = " WHEN NEW.[Due] <> \"Round\"(NEW.[Due], 4) OR NEW.[Paid] <> \"Round\"(NEW.[Paid], 4) "
                                       "BEGIN UPDATE [pledges] SET [Due] = \"Round\"([Due], 4), [Paid] = \"Round\"([Paid], 4) "
                                       "WHERE rowid = NEW.rowid; END";
  // The first form holds three triggers and has none for updates of Paid, so replacing must also
  // cope with a set that is not complete.
  const std::vector<std::vector<std::string>> olderForms = {
      {"CREATE TRIGGER [pledges.Due.money_insert] AFTER INSERT ON [pledges] WHEN NEW.[Due] <> \"Round\"(NEW.[Due], 4) BEGIN "
       "UPDATE [pledges] SET [Due] = \"Round\"([Due], 4) WHERE rowid = NEW.rowid; END",
       "CREATE TRIGGER [pledges.Paid.money_insert] AFTER INSERT ON [pledges] WHEN NEW.[Paid] <> \"Round\"(NEW.[Paid], 4) BEGIN "
       "UPDATE [pledges] SET [Paid] = \"Round\"([Paid], 4) WHERE rowid = NEW.rowid; END",
       "CREATE TRIGGER [pledges.Due.money_update] AFTER UPDATE OF [Due] ON [pledges] WHEN NEW.[Due] <> \"Round\"(NEW.[Due], 4) "
       "BEGIN UPDATE [pledges] SET [Due] = \"Round\"([Due], 4) WHERE rowid = NEW.rowid; END"},
      {"CREATE TRIGGER [pledges.money_insert] AFTER INSERT ON [pledges]" + roundEveryColumn,
       "CREATE TRIGGER [pledges.money_update] AFTER UPDATE OF [Due], [Paid] ON [pledges]" + roundEveryColumn},
  };
  for (std::size_t form = 0; form < olderForms.size(); ++form) {
    SCOPED_TRACE(form);
    Native("DROP TABLE IF EXISTS pledges");
    Native("CREATE TABLE pledges (Id INTEGER PRIMARY KEY, Due CURRENCY, Paid CURRENCY)");
    // Creating the table has already given it the current triggers. They are dropped first because
    // the second older form uses these very names, and creating a trigger whose name exists fails.
    Native("DROP TRIGGER [pledges.money_insert]");
    Native("DROP TRIGGER [pledges.money_update]");
    for (const std::string& trigger : olderForms[form]) Native(trigger);
    // The old connection is let go before a new one opens the same file, since the replacing
    // happens at opening.
    conn_.reset();
    conn_ = com::MakeObject<Connection>();
    conn_->Open(Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
    // The count of 2 alone would not prove a replacement, because the second older form also has
    // two. The next query rules out the per-column names, and the one after it rules out the older
    // condition by its text.
    EXPECT_EQ(Scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'pledges'").ToInt32(), 2);
    EXPECT_EQ(Scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'pledges.%.money%'").ToInt32(), 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'pledges' AND sql LIKE "
                     "'%Round\"(NEW.[Due], 4) OR NEW.[Paid] <> %'").ToInt32(), 0);
    Native("INSERT INTO pledges (Id, Due, Paid) VALUES (1, 1.23456, 2.34567)");
    EXPECT_EQ(Scalar("SELECT Due FROM pledges").ToDouble(), 1.2346);
    EXPECT_EQ(Scalar("SELECT Paid FROM pledges").ToDouble(), 2.3457);
  }
}

TEST_F(RecordsetTest, EditsAreWrittenBackByKeyAndConvertedToTheColumnType) {
  auto rs = Open("SELECT Id, Name, Born, Active FROM donors WHERE Name = 'Bob'");
  Variant r(rs);
  com::Put(r, "Fields", "Born", "1/5/2024");  // text stored as the column's date
  // Bob starts with Active at 0, so the -1 found below proves that the text "True" was converted
  // and written.
  com::Put(r, "Fields", "Active", "True");
  com::Call(r, "Update");
  EXPECT_EQ(Scalar("SELECT Born FROM donors WHERE Name = 'Bob'").ToDouble(), 45296);
  EXPECT_EQ(Scalar("SELECT Active FROM donors WHERE Name = 'Bob'").ToInt32(), -1);
  // The conversion fails at the assignment, before any Update. CancelUpdate then clears the edit
  // so that the next case starts afresh.
  EXPECT_EQ(HResultOf([&] { com::Put(r, "Fields", "Born", "not a date"); }), DB_E_ERRORSOCCURRED);
  rs->CancelUpdate();
  // One letter more than the 20 the column is declared to hold. The length is also checked at the
  // assignment.
  EXPECT_EQ(HResultOf([&] { com::Put(r, "Fields", "Name", std::string(21, 'x')); }), DB_E_ERRORSOCCURRED);
  rs->CancelUpdate();
}

TEST_F(RecordsetTest, MovingAwayFinishesTheEditAndCancelUpdateDropsIt) {
  auto rs = Open("SELECT Id, Name FROM donors ORDER BY Id");
  // The pending value reads back at once, while OriginalValue keeps "Ann". No Update follows: the
  // MoveNext below is what writes "Anna" to the table.
  rs->SetValue(1, Variant("Anna"));
  EXPECT_EQ(rs->Value(1).ToString(), "Anna");
  EXPECT_EQ(rs->GetFields()->Item(Variant(1))->OriginalValue().ToString(), "Ann");
  rs->MoveNext();
  rs->SetValue(1, Variant("Bobby"));
  // Drops Bob's edit before any move could save it, so the table ends with "Anna" but still "Bob".
  // The inner ORDER BY in the last query fixes the order in which the names are joined.
  rs->CancelUpdate();
  EXPECT_EQ(rs->Value(1).ToString(), "Bob");
  EXPECT_EQ(Scalar("SELECT group_concat(Name, ',') FROM (SELECT Name FROM donors ORDER BY Id)").ToString(), "Anna,Bob,Cy");
}

TEST_F(RecordsetTest, DuplicateOnUpdateAndReadOnlyRecordsets) {
  auto rs = Open("SELECT Id, Name FROM donors ORDER BY Id");
  // Ann's record takes a name that differs from Bob's only in letter case. The column is unique
  // under NOCASE, so the engine refuses it at Update and not at the assignment.
  rs->SetValue(1, Variant("BOB"));
  EXPECT_EQ(HResultOf([&] { rs->Update(com::Missing(), com::Missing()); }), DB_E_ERRORSOCCURRED);
  rs->CancelUpdate();
  // With the lock type unspecified the record set is read-only, and setting a value, adding and
  // deleting are each refused with the same error.
  auto ro = Open("SELECT Id, Name FROM donors", adOpenForwardOnly, adLockUnspecified);
  EXPECT_EQ(HResultOf([&] { ro->SetValue(1, Variant("x")); }), adErrFeatureNotAvailable);
  EXPECT_EQ(HResultOf([&] { ro->AddNew(com::Missing(), com::Missing()); }), adErrFeatureNotAvailable);
  EXPECT_EQ(HResultOf([&] { ro->Delete(com::Missing()); }), adErrFeatureNotAvailable);
}

TEST_F(RecordsetTest, JoinWritesEachColumnToItsOwnTable) {
  auto rs = Open("SELECT donors.Id, donors.Name, gifts.GiftId, gifts.Amount FROM donors INNER JOIN gifts "
                 "ON gifts.DonorId = donors.Id ORDER BY gifts.GiftId");
  EXPECT_EQ(rs->RecordCount(), 3);
  // One Update covers two tables: column 1 belongs to donors and column 3 to gifts. The query
  // selects both keys, Id and GiftId, so each table's row can be found.
  rs->SetValue(1, Variant("Annie"));
  rs->SetValue(3, Variant(6));
  rs->Update(com::Missing(), com::Missing());
  rs->MoveNext();
  // The second joined row is gift 2, again for donor 1. Only its amount changes, from 7 to 8.5,
  // and gift 3 keeps its 9, which gives "6,8.5,9".
  rs->SetValue(3, Variant(8.5));
  rs->Update(com::Missing(), com::Missing());
  EXPECT_EQ(Scalar("SELECT Name FROM donors WHERE Id = 1").ToString(), "Annie");
  EXPECT_EQ(Scalar("SELECT group_concat(Amount, ',') FROM (SELECT Amount FROM gifts ORDER BY GiftId)").ToString(), "6,8.5,9");
}

TEST_F(RecordsetTest, DuplicateNamesInAJoinAreQualified) {
  Native("CREATE TABLE a (Id INTEGER PRIMARY KEY, v TEXT)");
  Native("CREATE TABLE b (Id INTEGER PRIMARY KEY, v TEXT)");
  Native("INSERT INTO a VALUES (1, 'x'); INSERT INTO b VALUES (1, 'y')");
  // Two columns would both be called Id, so they can also be found as a.Id and b.Id. The alias av
  // takes one v out of the way, and the other keeps its plain name.
  auto rs = Open("SELECT a.Id, b.Id, a.v AS av, b.v FROM a INNER JOIN b ON a.Id = b.Id");
  EXPECT_TRUE(rs->FieldIndex("a.Id").has_value());
  EXPECT_TRUE(rs->FieldIndex("b.Id").has_value());
  EXPECT_TRUE(rs->FieldIndex("av").has_value());
  // The plain name answers the first column of that name, in either letter case; a name that
  // occurs once stays plain.
  const struct { const char* name; std::size_t column; } cases[] = {
      {"Id", 0}, {"ID", 0}, {"b.id", 1}, {"v", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(rs->FieldIndex(c.name), c.column) << c.name;
  EXPECT_FALSE(rs->FieldIndex("c.Id").has_value());
}

TEST_F(RecordsetTest, TableWithoutKeyIsUpdatedOneRowAtATime) {
  Native("CREATE TABLE log (Line TEXT, Kind TEXT)");
  // The two rows are alike in every column and the table has no key, so a condition on the old
  // values matches both. The count of 1 shows that only one of them was changed.
  Native("INSERT INTO log VALUES ('same', 'a'), ('same', 'a')");
  auto rs = Open("SELECT Line, Kind FROM log");
  rs->SetValue(1, Variant("b"));
  rs->Update(com::Missing(), com::Missing());
  EXPECT_EQ(Scalar("SELECT count(*) FROM log WHERE Kind = 'b'").ToInt32(), 1);
}

TEST_F(RecordsetTest, DeleteRemovesTheRowAndMoveNextGoesOn) {
  auto rs = Open("SELECT Id, Name FROM donors ORDER BY Id");
  rs->MoveNext();
  // The position stays on the deleted record, where no value can be read until a move. MoveNext
  // then lands on Cy, the next one, and does not skip it.
  rs->Delete(com::Missing());
  EXPECT_EQ(HResultOf([&] { rs->Value(1); }), adErrNoCurrentRecord);
  rs->MoveNext();
  EXPECT_EQ(rs->Value(1).ToString(), "Cy");
  EXPECT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(Scalar("SELECT count(*) FROM donors").ToInt32(), 2);
  EXPECT_EQ(Names(*rs), "Ann,Cy");
}

TEST_F(RecordsetTest, StaleRowCannotBeLocated) {
  auto rs = Open("SELECT Id, Name FROM donors ORDER BY Id");
  // The row goes behind the record set's back. Its copy in memory can still be edited, and only
  // Update finds that no row has the key.
  Native("DELETE FROM donors WHERE Id = 1");
  rs->SetValue(1, Variant("Gone"));
  EXPECT_EQ(HResultOf([&] { rs->Update(com::Missing(), com::Missing()); }), DB_E_CANTLOCATE);
  rs->CancelUpdate();
}

TEST_F(RecordsetTest, FilterSortAndFind) {
  auto rs = Open("SELECT Id, Name, Gift, Active, Born FROM donors");
  // Each filter replaces the one before and starts from all three donors. Names compare without
  // letter case, both * and % work as wildcards, and "Born = Null" does find Bob, unlike in SQL.
  // The date filter leaves Ann alone: Cy's date is in 2009 and Bob has none.
  const std::pair<const char*, const char*> filters[] = {
      {"Gift > 15", "Bob,Cy"},
      {"Name = 'ann' OR Name = 'CY'", "Ann,Cy"},
      {"Active = True AND (Gift < 20 OR Name LIKE 'C*')", "Ann,Cy"},
      {"Name LIKE '%o%'", "Bob"},
      {"Born = Null", "Bob"},
      {"Born > #1/1/2020#", "Ann"},
      {"Name <> 'Bob'", "Ann,Cy"},
  };
  for (auto [criteria, expected] : filters) {
    rs->SetFilter(Variant(criteria));
    EXPECT_EQ(Names(*rs), expected) << criteria;
  }
  // Zero is the value for no filter. It is set again after the malformed text below, so that the
  // sorting starts with all the rows.
  rs->SetFilter(Variant(0));
  EXPECT_EQ(rs->RecordCount(), 3);
  EXPECT_EQ(HResultOf([&] { rs->SetFilter(Variant("Gift >")); }), adErrInvalidArgument);
  rs->SetFilter(Variant(0));
  rs->SetSort("Gift DESC");
  EXPECT_EQ(Names(*rs), "Cy,Bob,Ann");
  rs->SetSort("Active, Name DESC");  // True is -1: it sorts first
  EXPECT_EQ(Names(*rs), "Cy,Ann,Bob");
  rs->SetSort("");
  rs->MoveFirst();
  rs->Find("Name = 'bob'", 0, adSearchForward, com::Missing());
  EXPECT_EQ(rs->Value(1).ToString(), "Bob");
  // The search goes on from Bob and skips one record, so it starts at Cy. Ann lies behind it, and
  // a search that finds nothing ends at EOF.
  rs->Find("Name = 'ann'", 1, adSearchForward, com::Missing());
  EXPECT_TRUE(rs->EOF_());
  rs->MoveLast();
  // From Cy backwards: 30.25 is not below 25, so the search stops at Bob with 20 and does not go
  // on to Ann.
  rs->Find("Gift < 25", 0, adSearchBackward, com::Missing());
  EXPECT_EQ(rs->Value(1).ToString(), "Bob");
}

TEST_F(RecordsetTest, BookmarksPositionsAndPages) {
  // Adds 22 gifts to the three of SetUp. The keys run from 1 to 25, so GiftId equals the position
  // and the checks below can read one from the other.
  for (int i = 0; i < 22; ++i) Native("INSERT INTO gifts (DonorId, Amount) VALUES (3, " + std::to_string(i) + ")");
  auto rs = Open("SELECT GiftId FROM gifts ORDER BY GiftId");
  EXPECT_EQ(rs->RecordCount(), 25);
  rs->SetPageSize(10);
  EXPECT_EQ(rs->PageCount(), 3);
  // With 10 records to a page, 25 make three pages, and page 3 starts at (3 - 1) * 10 + 1 = 21.
  // Page 4 is refused below.
  rs->SetAbsolutePage(3);
  EXPECT_EQ(rs->AbsolutePosition(), 21);
  EXPECT_EQ(rs->Value(0).ToInt32(), 21);
  Variant mark = rs->Bookmark();
  rs->MoveFirst();
  EXPECT_EQ(rs->AbsolutePage(), 1);
  rs->SetBookmark(mark);
  EXPECT_EQ(rs->Value(0).ToInt32(), 21);
  rs->SetAbsolutePosition(5);
  EXPECT_EQ(rs->Value(0).ToInt32(), 5);
  EXPECT_EQ(HResultOf([&] { rs->SetAbsolutePage(4); }), adErrInvalidArgument);
  rs->MoveLast();
  rs->MoveNext();
  EXPECT_EQ(rs->AbsolutePosition(), adPosEOF);
}

TEST_F(RecordsetTest, GetRowsGivesFieldsByRowsFromTheCurrentRow) {
  auto rs = Open("SELECT Id, Name FROM donors ORDER BY Id");
  rs->MoveNext();
  // No row count means all rows from the current one to the end, here Bob and Cy. The first
  // dimension is the field and the second the row, so {1, 0} is Bob's Name; the upper bounds are
  // inclusive, so 1 means two entries.
  Variant all = rs->GetRows(std::nullopt, com::Missing(), com::Missing());
  const com::SafeArray* a = all.RawArray();
  EXPECT_EQ(a->UBound(1), 1);
  EXPECT_EQ(a->UBound(2), 1);
  EXPECT_EQ(a->Get({1, 0}).ToString(), "Bob");
  EXPECT_EQ(a->Get({1, 1}).ToString(), "Cy");
  EXPECT_TRUE(rs->EOF_());
  rs->MoveFirst();
  // One row and one named field give a 1 by 1 array. The record set moves on by the rows taken, so
  // it stands on Bob afterwards.
  Variant one = rs->GetRows(1, com::Missing(), Variant("Name"));
  EXPECT_EQ(one.RawArray()->UBound(1), 0);
  EXPECT_EQ(one.RawArray()->Get({0, 0}).ToString(), "Ann");
  EXPECT_EQ(rs->Value(1).ToString(), "Bob");
}

TEST_F(RecordsetTest, CloneSharesRowsAndRequeryRereads) {
  auto rs = Open("SELECT Id, Name FROM donors ORDER BY Id");
  // The clone has its own position but shares the rows. Its edit of Cy shows in the first record
  // set without a reread, though that one must move to the last record itself.
  auto c = rs->Clone(com::Missing());
  c->MoveLast();
  c->SetValue(1, Variant("Cyrus"));
  c->Update(com::Missing(), com::Missing());
  rs->MoveLast();
  EXPECT_EQ(rs->Value(1).ToString(), "Cyrus");
  EXPECT_EQ(rs->Value(0).ToInt32(), 3);
  // Written straight to the table, so the record set learns of it only by the Requery, which takes
  // the count from 3 to 4.
  Native("INSERT INTO donors (Name) VALUES ('Eve')");
  rs->Requery(com::Missing());
  EXPECT_EQ(rs->RecordCount(), 4);
}

TEST_F(RecordsetTest, DetachedRecordsetKeepsItsRowsAfterTheConnectionCloses) {
  auto rs = Open("SELECT Id, Name FROM donors ORDER BY Id", adOpenStatic, adLockBatchOptimistic);
  Variant r(rs);
  // Setting the connection to Nothing detaches the record set, and the rows it already read stay
  // usable after the connection is closed.
  com::PutRef(r, "ActiveConnection", Variant::Nothing());
  EXPECT_TRUE(com::Get(r, "ActiveConnection").IsNothing());
  conn_->Close();
  EXPECT_EQ(Names(*rs), "Ann,Bob,Cy");
  rs->MoveFirst();
  rs->SetValue(1, Variant("Local"));
  // Under the batch lock Update only settles the edit in memory, so it works without a connection.
  // UpdateBatch has to reach the database and is the call that fails.
  rs->Update(com::Missing(), com::Missing());
  EXPECT_EQ(rs->Value(1).ToString(), "Local");
  EXPECT_EQ(HResultOf([&] { rs->UpdateBatch(com::Missing()); }), adErrInvalidConnection);
}

TEST_F(RecordsetTest, BatchUpdateSendsEveryPendingRowAtOnce) {
  auto rs = Open("SELECT * FROM gifts ORDER BY GiftId", adOpenKeyset, adLockBatchOptimistic);
  // Column 2 is Amount, so gift 1 goes from 5 to 50. With three records added and gift 2 deleted
  // below, the table should go from 3 rows to 3 + 3 - 1 = 5, and only when the batch is sent.
  rs->SetValue(2, Variant(50));
  rs->Update(com::Missing(), com::Missing());
  for (int i = 0; i < 3; ++i) {
    rs->AddNew(com::Missing(), com::Missing());
    rs->SetValue(1, Variant(2));
    rs->SetValue(2, Variant(i));
    rs->Update(com::Missing(), com::Missing());
  }
  rs->MoveFirst();
  rs->MoveNext();
  rs->Delete(com::Missing());
  EXPECT_EQ(Scalar("SELECT count(*) FROM gifts").ToInt32(), 3);  // nothing sent yet
  rs->UpdateBatch(com::Missing());
  EXPECT_EQ(Scalar("SELECT count(*) FROM gifts").ToInt32(), 5);
  EXPECT_EQ(Scalar("SELECT Amount FROM gifts WHERE GiftId = 1").ToInt32(), 50);
  EXPECT_EQ(Scalar("SELECT count(*) FROM gifts WHERE GiftId = 2").ToInt32(), 0);
  // The added gifts take keys 4, 5 and 6. They are known only once the batch has run, so the last
  // record shows that they were read back into the rows.
  rs->MoveLast();
  EXPECT_EQ(rs->Value(0).ToInt32(), 6);  // the assigned key read back
}

TEST_F(RecordsetTest, FailedBatchLeavesTheDatabaseUnchanged) {
  Native("CREATE TABLE codes (Code TEXT(5) COLLATE NOCASE PRIMARY KEY)");
  Native("INSERT INTO codes VALUES ('A')");
  auto rs = Open("SELECT Code FROM codes", adOpenKeyset, adLockBatchOptimistic);
  rs->AddNew(Variant("Code"), Variant("B"));
  // "B" by itself would be accepted, but "a" collides with the stored "A". The count of 1
  // afterwards shows that the good row was undone together with the bad one.
  rs->AddNew(Variant("Code"), Variant("a"));  // a duplicate without regard to case
  EXPECT_EQ(HResultOf([&] { rs->UpdateBatch(com::Missing()); }), DB_E_ERRORSOCCURRED);
  EXPECT_EQ(Scalar("SELECT count(*) FROM codes").ToInt32(), 1);
}

TEST_F(RecordsetTest, OpenByTableNameAndErrors) {
  auto rs = com::MakeObject<Recordset>();
  // A bare table name with the command type unknown opens the whole table, so the text need not be
  // a SELECT.
  rs->Open(Variant("donors"), Variant(conn_), adOpenKeyset, adLockOptimistic, adCmdUnknown);
  EXPECT_EQ(rs->RecordCount(), 3);
  // Opening a record set that is already open is an error and does not replace its rows; it has to
  // be closed first.
  EXPECT_EQ(HResultOf([&] { rs->Open(Variant("donors"), Variant(conn_), std::nullopt, std::nullopt, std::nullopt); }),
            adErrObjectOpen);
  rs->Close();
  EXPECT_EQ(HResultOf([&] { rs->EOF_(); }), adErrObjectClosed);
  auto orphan = com::MakeObject<Recordset>();
  // With neither a connection argument nor one set earlier, Open fails for want of a connection.
  // The malformed SELECT below has one and fails as a command error instead.
  EXPECT_EQ(HResultOf([&] { orphan->Open(Variant("SELECT 1"), com::Missing(), std::nullopt, std::nullopt, std::nullopt); }),
            adErrInvalidConnection);
  auto bad = com::MakeObject<Recordset>();
  EXPECT_EQ(HResultOf([&] { bad->Open(Variant("SELECT FROM"), Variant(conn_), std::nullopt, std::nullopt, std::nullopt); }),
            DB_E_ERRORSINCOMMAND);
}

}  // namespace
}  // namespace ado::testing
