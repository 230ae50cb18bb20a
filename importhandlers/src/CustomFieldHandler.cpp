/*
 * Converts source values into what a custom field of a donor or a gift stores, according to the
 * field's type, and writes changed field definitions back to the database. Definitions sit in one
 * cache per thread for donors and one for gifts, shared by the handlers of that side. In import
 * mode 3 GetValue loads the cache if needed, saves a dirty field through SaveField, then converts
 * the value; list fields look their text up and add missing entries. In other modes it answers
 * from whatever the cache holds. Saving needs the application object, which OnInitialize must have
 * set.
 */
#include "importhandlers/CustomFieldHandler.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/LibraryState.h"
#include "importhandlers/Procedures.h"
#include "procedures/accessors.h"
#include "procedures/text.h"

namespace bvhandler {

namespace {

// Type 1 has no name here: the switches match it as a literal, and a value of that type passes
// through as it is.
constexpr std::int32_t kDropList = 2, kDropEdit = 3, kDate = 4, kNone = 5, kCheck = 6, kNumber = 7, kCurrency = 8;

bool IsListType(std::int32_t type) { return type == kDropList || type == kDropEdit; }

// What a drop-list column holds when it names no entry: the column's default. The lookup tables
// a database is made with start at their first real entry (id 1), so 1 would name that entry.
constexpr std::int16_t kNoEntry = 0;

// The tables and names of one side, donors or gifts.
struct Side {
  const char* metadata;
  const char* categories;
  // The field's id is appended to this: donor field 12 has the lookup table donor_list_custom12.
  // cCustomField::ListTable builds the same name on its own, so the two must change together.
  const char* listBase;
  // Prefix of the field's key in donor_lists: custom12 for donor field 12, gifts_custom12 for gift
  // field 12.
  const char* key;
  // The table whose rows hold the field's value, in the column custom12, or FKCustom12 for a drop
  // list.
  const char* rows;
  const char* hiddenTest;
};
constexpr Side kDonors{"donor_field_metadata", "donor_field_categories", "donor_list_custom", "custom", "donor_donors",
                       "Visible=0"};
constexpr Side kGifts{"donor_field_gifts_metadata", "donor_field_gifts_categories", "donor_list_gifts_custom",
                      "gifts_custom", "donor_gifts", "[Visible] = 0"};

// One definition cache per class and thread; it remembers the destination it was read from.
struct FieldCache {
  // Definitions by the decimal text of their id.
  com::ComPtr<com::Collection> fields = com::MakeObject<com::Collection>();
  bool loaded = false;
  std::string dsn;
};

// Handlers of the same side on one thread get the same cache, so loading, removing or resetting
// through one handler changes what the others see. Another thread starts with empty caches of its
// own.
FieldCache& CacheOf(bool gifts) {
  thread_local FieldCache donors, giftFields;
  return gifts ? giftFields : donors;
}

// Null when the variant holds no object or an object of another class. The pointer does not keep
// the field alive; the variant or cache it came from must.
cCustomField* AsField(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  return d.IsObject() ? dynamic_cast<cCustomField*>(d.ToDispatch().get()) : nullptr;
}

com::Variant Int16(std::int32_t v) { return com::Variant(static_cast<std::int16_t>(v)); }

// The value of a field when no source value is converted (another pass, or "?IGNORE?").
com::Variant OtherValue(std::int32_t type, const com::Variant& value, bool ignored) {
  // A number that can be read is passed on as the source gave it, not converted; one that cannot
  // be read becomes 0. A date, like any type not named here, gives an empty variant.
  switch (type) {
    case 1:
    case kDropEdit: return ignored ? com::Variant(std::string()) : value;
    case kDropList: return Int16(kNoEntry);
    case kCheck: return com::Variant(std::string("No"));
    case kNumber:
    case kCurrency: return ignored || !ReadNumber(value) ? Int16(0) : value;
    default: return {};
  }
}

}  // namespace

// ---- cCustomListItem, cCustomField ----

const com::DispatchTable& cCustomListItem::Table() const {
  using C = cCustomListItem;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("cCustomListItem");
    COM_FIELD(b, C, "id", id);
    COM_FIELD(b, C, "value", value);
    COM_FIELD(b, C, "Visible", Visible);
    COM_FIELD(b, C, "SavedToDb", SavedToDb);
    return b.Done();
  }();
  return table;
}

com::ComPtr<com::Collection> cCustomField::ListItems() {
  if (!listItems_) listItems_ = com::MakeObject<com::Collection>();
  return listItems_;
}

// The field takes a reference to the given collection, not a copy, so later changes by the caller
// show in the field as well.
void cCustomField::SetListItems(const com::Variant& items) {
  const com::Variant& v = items.Deref();
  auto* collection = v.IsObject() ? dynamic_cast<com::Collection*>(v.ToDispatch().get()) : nullptr;
  if (!collection) com::Raise(13, "BVHandler.cCustomField", "Type mismatch");
  listItems_ = com::ComPtr<com::Collection>(collection);
}

// The name depends on IsDonationType, so that flag must be right before entries are read or
// inserted: id 12 gives donor_list_gifts_custom12 with it and donor_list_custom12 without.
std::string cCustomField::ListTable() const {
  return (IsDonationType ? "donor_list_gifts_custom" : "donor_list_custom") + std::to_string(id);
}

void cCustomField::LoadList(ado::Connection& cn) {
  com::Variant affected;
  // Every row is an entry: a database's lookup tables hold no blank first row to pass over.
  auto rs = cn.Execute("SELECT * FROM " + ListTable(), affected, com::Variant(std::int32_t{-1}));
  // Rows are added to what the list already holds. Loading the same table twice into one field
  // therefore raises error 457 at the first repeated value.
  auto items = ListItems();
  for (; !rs->EOF_(); rs->MoveNext()) {
    auto fields = rs->GetFields();
    auto item = com::MakeObject<cCustomListItem>();
    item->id = fields->Item(com::Variant("id"))->Value().ToInt32();
    item->value = benivo::ValueText(fields->Item(com::Variant("value"))->Value());
    item->Visible = fields->Item(com::Variant("visible"))->Value().ToBool();
    item->SavedToDb = true;
    if (items->Exists("FK=" + item->value)) {
      rs->Close();
      com::Raise(457, "BVHandler.cCustomField", "This key is already associated with an element of this collection");
    }
    items->Add(com::Variant(static_cast<com::IDispatch*>(item.get())), "FK=" + item->value);
  }
  rs->Close();
}

void cCustomField::LoadListMember(const com::Variant& conn) {
  const com::Variant& v = conn.Deref();
  auto* cn = v.IsObject() ? dynamic_cast<ado::Connection*>(v.ToDispatch().get()) : nullptr;
  if (!cn) com::Raise(13, "BVHandler.cCustomField", "Type mismatch");
  LoadList(*cn);
}

std::int32_t cCustomField::InsertListItem(const com::Variant& context, const std::string& value) {
  DestinationConnection cn(context, State().destinationDsn);
  const std::string table = ListTable();
  // New entries go to the end: a highest order of 7 gives 8. In an empty table Max is Null, which
  // counts as 0, so the first entry gets 1.
  const com::Variant last = cn.Scalar("SELECT Max([Order]) FROM " + table);
  const std::int64_t order = last.IsNumber() ? static_cast<std::int64_t>(last.ToDouble()) : 0;
  cn.Run("INSERT INTO " + table + " ([value], [description], [default], [visible], [order]) VALUES (" +
         SqlText(value) + ", '', " + SqlBool(cn, false) + ", " + SqlBool(cn, true) + "," + SqlNumber(order + 1) + ")");
  // @@IDENTITY belongs to the connection, so it must be read on the one that ran the insert,
  // before any other insert there.
  return cn.Scalar("SELECT @@IDENTITY").ToInt32();
}

com::Variant cCustomField::GetListValue(const com::Variant& context, const com::Variant& value) {
  // Turns a text into what the column stores: the entry's id for a drop list, the text itself for
  // a drop-edit field. If the entry \"Red\" has id 4, a drop list gives 4 and a drop-edit field
  // gives Red. A text without an entry is inserted first, and types without a list get their value
  // back unchanged.
  if (!IsListType(fieldType_)) return value;
  const std::string text = benivo::ValueText(value);
  auto items = ListItems();
  const com::Variant* found = items->Find("FK=" + text);
  cCustomListItem* item = found ? dynamic_cast<cCustomListItem*>(found->ToDispatch().get()) : nullptr;
  if (!item) {
    auto added = com::MakeObject<cCustomListItem>();
    added->id = InsertListItem(context, text);
    added->value = text;
    added->Visible = added->SavedToDb = true;
    // From here the collection keeps the entry alive; added goes out of scope before item is read
    // below.
    items->Add(com::Variant(static_cast<com::IDispatch*>(added.get())), "FK=" + text);
    item = added.get();
  }
  return fieldType_ == kDropList ? com::Variant(item->id) : com::Variant(item->value);
}

const com::DispatchTable& cCustomField::Table() const {
  using C = cCustomField;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("cCustomField");
    COM_FIELD(b, C, "id", id);
    b.Property("fieldType", &C::FieldType, &C::SetFieldType)
        .Property("Caption", &C::Caption, &C::SetCaption)
        .Property("Description", &C::Description, &C::SetDescription)
        .Property("Default", &C::Default, &C::SetDefault)
        .Property("Visible", &C::Visible, &C::SetVisible);
    COM_FIELD(b, C, "Dirty", Dirty);
    b.Get("ListItems", &C::ListItems).PutRef("ListItems", &C::SetListItems);
    COM_FIELD(b, C, "IsDonationType", IsDonationType);
    b.Method("LoadList", &C::LoadListMember).Method("GetListValue", &C::GetListValueMember);
    return b.Done();
  }();
  return table;
}

// ---- the handlers ----

CustomFieldHandlerBase::CustomFieldHandlerBase(bool gifts) : gifts_(gifts) {}

void CustomFieldHandlerBase::OnInitialize(const com::Variant& app) {
  // A value that is not an object clears the application object, and SaveField then raises error
  // 91.
  const com::Variant& v = app.Deref();
  benivo::modQuorvane::SetApplication(v.IsObject() ? v.ToDispatch() : com::ComPtr<com::IDispatch>());
}

cCustomField* CustomFieldHandlerBase::Find(const std::string& key) const {
  // The pointer is good only while the cache holds the field; Remove, Reset or a reload for
  // another destination can end it.
  const com::Variant* v = CacheOf(gifts_).fields->Find(key);
  return v ? AsField(*v) : nullptr;
}

void CustomFieldHandlerBase::Add(const com::Variant& customField) {
  cCustomField* field = AsField(customField);
  if (!field) com::Raise(13, std::string(ErrorSource()), "Type mismatch");
  const std::string key = std::to_string(field->id);
  // A definition with a known id is copied into the cached object, so whoever holds that object
  // sees the new values. List entries are not copied: the cached field keeps its own.
  if (cCustomField* cached = Find(key)) {
    if (cached != field) {
      cached->id = field->id;
      cached->SetCaption(field->Caption());
      cached->SetDefault(field->Default());
      cached->SetDescription(field->Description());
      cached->SetFieldType(field->FieldType());
      cached->SetVisible(field->Visible());
    }
    // Cleared after the copying, so that GetValue does not write the merged definition back to the
    // database.
    cached->Dirty = false;
    if (gifts_) cached->IsDonationType = true;
    return;
  }
  // A new definition goes in as the caller's own object with its Dirty flag untouched; if it is
  // set, the next GetValue for the field in mode 3 saves it.
  CacheOf(gifts_).fields->Add(com::Variant(static_cast<com::IDispatch*>(field)), key);
}

void CustomFieldHandlerBase::LoadFields(const com::Variant& context) {
  FieldCache& cache = CacheOf(gifts_);
  const Side& side = gifts_ ? kGifts : kDonors;
  // Stays false until every row is in, so a load that raises is tried again by the next caller
  // that checks the flag.
  cache.loaded = false;
  const std::string dsn = State().destinationDsn;
  if (cache.dsn != dsn) cache.fields->Clear();  // another destination's definitions are not these
  DestinationConnection cn(context, dsn);
  // The inner join leaves out a field whose FKCategory matches no category.
  auto rs = cn.Query(std::string("SELECT T1.* FROM ") + side.metadata + " AS T1 INNER JOIN " + side.categories +
                            " AS T2 ON T1.FKCategory = T2.Id  ORDER BY T1.visible ASC, T2.[order] ASC, T1.[order] ASC");
  for (; !rs->EOF_(); rs->MoveNext()) {
    auto fields = rs->GetFields();
    auto value = [&](const char* name) { return fields->Item(com::Variant(name))->Value(); };
    auto field = com::MakeObject<cCustomField>();
    // Set before LoadList runs, because the name of the lookup table depends on it.
    field->IsDonationType = gifts_;
    field->SetCaption(benivo::ValueText(value("caption")));
    field->SetDescription(benivo::ValueText(value("description")));
    field->SetDefault(benivo::ValueText(value("default")));
    field->SetFieldType(value("type").ToInt32());
    field->id = value("id").ToInt32();
    field->SetVisible(value("visible").ToBool());
    // Type, id and visibility must be set by now: they decide whether a lookup table is read and
    // which one. A hidden field's entries are not loaded.
    if (IsListType(field->FieldType()) && field->Visible()) field->LoadList(*cn);
    // The definition now matches the database, so there is nothing for SaveField to write.
    field->Dirty = false;
    Add(com::Variant(static_cast<com::IDispatch*>(field.get())));
  }
  rs->Close();
  cache.dsn = dsn;
  cache.loaded = true;
}

com::ComPtr<com::Collection> CustomFieldHandlerBase::Fields() {
  // The first caller triggers the load; afterwards the shared collection itself is handed out, so
  // changes to it are changes to the cache.
  if (!CacheOf(gifts_).loaded) LoadFields();
  return CacheOf(gifts_).fields;
}

// The destination is kept in State(), not in this handler; LoadFields, SaveField and new list
// entries all take it from there.
void CustomFieldHandlerBase::SetDestinationDSN(const com::Variant& dsn) { State().destinationDsn = benivo::ValueText(dsn); }
void CustomFieldHandlerBase::Remove(const com::Variant& key) { CacheOf(gifts_).fields->RemoveMember(key); }
com::Variant CustomFieldHandlerBase::Item(const com::Variant& key) const { return CacheOf(gifts_).fields->Lookup(key); }
std::int32_t CustomFieldHandlerBase::Count() const { return static_cast<std::int32_t>(CacheOf(gifts_).fields->Count()); }
com::ComPtr<com::IEnumVARIANT> CustomFieldHandlerBase::NewEnum() const { return CacheOf(gifts_).fields->NewEnum(); }

void CustomFieldHandlerBase::Reset() {
  FieldCache& cache = CacheOf(gifts_);
  // A fresh collection replaces the old one instead of emptying it, so a caller that got the old
  // one from Fields keeps its contents.
  cache.fields = com::MakeObject<com::Collection>();
  cache.loaded = false;
  cache.dsn.clear();
}

com::Variant CustomFieldHandlerBase::GetValue(const com::Variant& context, const com::Variant& oSource,
                                              const std::string& sHandler, std::int16_t, std::int16_t,
                                              const std::string&, const std::string&, const std::string& sParam3,
                                              std::int16_t, const com::Variant&) {
  // The key is compared as text with the decimal id, so a handler part of 012 does not find field
  // 12.
  const std::string key = HandlerPart(sHandler, 4);
  const bool ignored = sParam3 == "?IGNORE?";
  const com::Variant value = ignored ? com::Variant() : SourceValue(oSource, sParam3);
  // Nothing is loaded or saved on this path. A field that is hidden or not in the cache gives an
  // empty variant, and an error is noted instead of raised.
  if (ignored || importMode_ != 3) {
    try {
      cCustomField* field = Find(key);
      return field && field->Visible() ? OtherValue(field->FieldType(), value, ignored) : com::Variant();
    } catch (const std::exception& e) {
      NoteError(e, "GetValue");
      return {};
    }
  }
  const std::string& dsn = CopyDestination(context);
  FieldCache& cache = CacheOf(gifts_);
  // LoadFields takes the destination from State() rather than from dsn, so CopyDestination has to
  // run first.
  if (!cache.loaded || cache.dsn != dsn) LoadFields(context);
  cCustomField* field = Find(key);
  // In mode 3 an unknown field is an error, whereas the path above answers it with an empty
  // variant.
  if (!field) com::Raise(5, std::string(ErrorSource()), "No custom field " + key);
  // The save comes before the conversion because it may rebuild the lookup table and empty the
  // cached entries, after which earlier entry ids no longer hold.
  if (field->Dirty) {
    SaveField(context, *field);  // a failure fails this value and leaves the field dirty
    field->Dirty = false;
  }
  // A definition added from outside may lack this flag, and GetListValue needs it to insert into
  // the gift table.
  if (gifts_) field->IsDonationType = true;
  const std::int32_t type = field->FieldType();
  // An empty cell names no list entry (and adds none): a blank text counts as no value there.
  if (value.IsNull() || (IsListType(type) && IsBlank(value))) {
    switch (type) {
      case 1:
      case kDropEdit: return com::Variant(std::string());
      case kDropList: return Int16(kNoEntry);
      case kCheck: return com::Variant(std::string("No"));
      case kNumber:
      case kCurrency: return Int16(0);
      default: return {};
    }
  }
  switch (type) {
    case kDropList:
    case kDropEdit: return field->GetListValue(context, value);
    case kDate: {
      // A value that cannot be read as a date leaves the field empty instead of raising.
      const auto date = ReadDate(value);
      return date ? com::Variant(*date) : com::Variant();
    }
    case kNone: return {};
    // The column holds the words Yes and No, not a number or a bit.
    case kCheck: return com::Variant(std::string(ToBoolean(value) ? "Yes" : "No"));
    case kNumber:
    case kCurrency: {
      // Unlike OtherValue, this hands on the converted number; a value that cannot be read becomes
      // 0.
      const auto number = ReadNumber(value);
      return number ? com::Variant(*number) : Int16(0);
    }
    // Type 1 and types without a case above keep the source value as it is.
    default: return value;
  }
}

void CustomFieldHandlerBase::SaveField(const com::Variant& context, cCustomField& field) {
  const std::string source(ErrorSource());
  // The application object and the right come first: nothing is touched without them.
  com::ComPtr<com::IDispatch> app = benivo::modQuorvane::GetApplication();
  if (!app) com::Raise(91, source, "The custom field cannot be saved: the application object is not set.");
  const com::Variant appVariant(app.get());
  if (!com::Call(com::Get(appVariant, "Security"), "IsAllowed", std::string("settings/customize")).ToBool())
    com::Raise(70, source, "You do not have the right to change custom fields.");

  const Side& side = gifts_ ? kGifts : kDonors;
  const std::string id = std::to_string(field.id);
  const std::string list = side.listBase + id;
  const std::int32_t type = field.FieldType();
  DestinationConnection cn(context, State().destinationDsn);
  // Remembers that donor_lists was touched, so that the application is told once the transaction
  // is committed.
  bool registryChanged = false;
  // The order numbers, the definition, the lookup table and the reset of the data change together:
  // an error in any of these steps rolls them all back.
  cn->BeginTrans();
  try {
    // The other visible fields keep their order as 1, 2, ...; this one follows; the hidden follow it.
    std::int64_t n = 1;
    // The ids are collected and the recordset closed before the updates start, so no row is
    // renumbered while the query that sorts by Order is still open. The counter n runs on between
    // the two calls. Saving field 12 with visible fields 3 and 8 and hidden field 5 gives 3 the
    // order 1, 8 the order 2, 12 the order 3 and 5 the order 4.
    auto renumber = [&](const std::string& select) {
      auto rs = cn.Query(select);
      std::vector<std::int32_t> ids;
      for (; !rs->EOF_(); rs->MoveNext()) ids.push_back(rs->GetFields()->Item(com::Variant("id"))->Value().ToInt32());
      rs->Close();
      for (std::int32_t other : ids)
        cn.Run(std::string("UPDATE ") + side.metadata + " SET [Order] = " + SqlNumber(n++) + " WHERE Id = " +
               SqlNumber(other));
    };
    renumber(std::string("SELECT * FROM ") + side.metadata + " WHERE NOT [Visible] = 0 AND Id<>" + id + " ORDER BY [Order]");
    // Only reserves the number between the two groups; the UPDATE of the definition below writes
    // it.
    const std::int64_t own = n++;
    renumber(std::string("SELECT * FROM ") + side.metadata + " WHERE " + side.hiddenTest + " AND Id<>" + id +
             " ORDER BY [Order]");

    // The lookup table and the column are rebuilt only when the type changes (or a list field has
    // no lookup table yet); a caption or visibility change keeps the field's data.
    const com::Variant stored = cn.Scalar(std::string("SELECT [type] FROM ") + side.metadata + " WHERE [id]=" + id);
    bool rebuild = !stored.IsNumber() || stored.ToInt32() != type;
    if (!rebuild && IsListType(type)) {
      try {
        // The count itself is not used. The query only shows whether the lookup table can be read;
        // an error here leads to a rebuild.
        cn.Scalar("SELECT COUNT(*) FROM " + list);
      } catch (const com::ComError&) {
        rebuild = true;
      }
    }

    cn.Run(std::string("UPDATE ") + side.metadata + " SET [type]=" + SqlNumber(type) + ", [caption]=" +
           SqlText(field.Caption()) + ", [description]=" + SqlText(field.Description()) + ", [visible]=" +
           SqlBool(cn, field.Visible()) + ", [order]=" + SqlNumber(own) + ", [FKCategory]=" + SqlNumber(1) +
           ", [default]=" + SqlText(field.Default()) + " WHERE [id]=" + id);

    if (rebuild) {
      try {
        cn.Run("DROP table " + list);
      } catch (const com::ComError&) {
        // there was no lookup table
      }
      // For donor field 12 this removes the row with the key custom12. A list field runs it just
      // before its new row is inserted, so one row per key remains.
      const std::string forget = std::string("DELETE FROM donor_lists WHERE [key] = '") + side.key + id + "'";
      registryChanged = true;
      if (!IsListType(type)) cn.Run(forget);  // a field that is no longer a list has no code list
      if (IsListType(type)) {
        if (cn.IsJet())
          cn.Run("CREATE TABLE " + list +
                 " (id IDENTITY(1,1), [value] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\", [description] MEMO WITH "
                 "COMPRESSION NOT NULL DEFAULT \"\", [order] INT DEFAULT 0, [default] YESNO, [visible] YESNO, "
                 "CONSTRAINT MultiConstraint PRIMARY KEY(Id) )");
        else
          cn.Run("CREATE TABLE " + list +
                 " (id INT IDENTITY(1,1), [value] NVARCHAR(50) NOT NULL DEFAULT '', [description] NTEXT NOT NULL "
                 "DEFAULT '', [order] INT DEFAULT 0, [default] BIT NOT NULL, [visible] BIT NOT NULL, CONSTRAINT " +
                 list + "_primarykey PRIMARY KEY(Id) )");
        // Keeps each text to one entry, the same rule LoadList enforces when it raises on a
        // repeated value.
        cn.Run("CREATE UNIQUE INDEX [idx_value] ON " + list + " ([value])");
        const std::string yes = SqlBool(cn, true);
        // The table is new and its identity starts at 1, so this blank entry gets id 1, the value
        // the reset below writes into a drop list's column.
        cn.Run("INSERT INTO " + list + " ([value], [description], [order], [default], [visible]) VALUES ('',''," +
               "1," + yes + "," + yes + ")");
        cn.Run(forget);
        const std::string emptyValue = type == kDropList ? "1" : "0";
        // Only a drop list stores entry ids in the rows, so only it gets an update query; a
        // drop-edit field stores the text. Donor field 12 gives UPDATE donor_donors SET FKCustom12
        // = ## WHERE FKCustom12=%%; with the marks stored as they stand.
        const std::string update = type == kDropList ? std::string("UPDATE ") + side.rows + " SET FKCustom" + id +
                                                           " = ## WHERE FKCustom" + id + "=%%;"
                                                     : std::string();
        // The table name is built from side.key here and from side.listBase above. Both must give
        // the same name, such as donor_list_gifts_custom12 for gift field 12.
        cn.Run(std::string("INSERT INTO donor_lists ([displayName],[key],[tablename],[system],[readonly],[special],"
                           "[defaultValue],[emptyValue],[updateQuery1]) VALUES ('Custom") +
               id + "','" + side.key + id + "','donor_list_" + side.key + id + "'," + yes + "," + yes + "," + yes +
               ",0," + emptyValue + "," + SqlText(update) + ")");
      }
      std::string reset;
      // A drop list uses the column FKcustom plus the id, the other types custom plus the id. The
      // default case writes an empty text and also covers drop-edit fields.
      switch (type) {
        case kDropList: reset = "FKcustom" + id + "=1"; break;
        case kDate: reset = "custom" + id + "=NULL"; break;
        case kCheck: reset = "custom" + id + "='No'"; break;
        case kNumber:
        case kCurrency: reset = "custom" + id + "=0"; break;
        default: reset = "custom" + id + "=''";
      }
      // There is no WHERE clause: a rebuild discards the field's value in every donor or gift,
      // since values of the old type would not fit the new one.
      cn.Run(std::string("UPDATE ") + side.rows + " SET " + reset);
      // The cached entries carry ids from the dropped table, and GetListValue would go on handing
      // them out.
      field.ListItems()->Clear();
    }
    cn->CommitTrans();
  } catch (...) {
    // An error from the rollback is swallowed so that the bare throw below passes on the one that
    // caused it. GetValue then never reaches the line that clears Dirty, and the next value tries
    // the save again.
    try {
      cn->RollbackTrans();
    } catch (const com::ComError&) {
    }
    throw;
  }
  // Runs after the commit, so the codes are reset against the final rows. The definition is
  // already saved by then, so a COM error here is noted and does not fail the value.
  if (registryChanged) {
    try {
      com::Call(com::Get(com::Get(appVariant, "Modules"), "Provider"), "ResetCodes");
    } catch (const com::ComError& e) {
      NoteError(e, "SaveField");  // the code lists are read again when the program next starts
    }
  }
}

template <class C>
com::DispatchTable::Builder<C>& CustomFieldHandlerBase::Members(com::DispatchTable::Builder<C>& b) {
  // Both handlers offer the same members. C is the concrete class, so each table binds to its own
  // type while the list is kept in one place. LoadFields is bound to LoadFieldsMember, not to the
  // method that takes a context.
  return b.Method("OnInitialize", &C::OnInitialize)
      .Method("DoAction", &C::DoAction)
      .Method("GetValue", &C::GetValue)
      .Method("LoadFields", &C::LoadFieldsMember)
      .Method("Add", &C::Add)
      .Get("Fields", &C::Fields)
      .Put("DestinationDSN", &C::SetDestinationDSN)
      .Method("Init", &C::Init)
      .Method("Initialize", &C::Initialize)
      .Method("Remove", &C::Remove)
      .Method("Item", &C::Item)
      .Get("Count", &C::Count)
      .NewEnum(&C::NewEnum)
      .Get("NewEnum", &C::NewEnum)
      .Method("Reset", &C::Reset);
}

const com::DispatchTable& cCustomHandler::Table() const {
  // Built on the first call and then shared by all instances; the initialisation of a local static
  // is thread-safe in C++.
  static const auto table = [] {
    auto b = com::DispatchTable::Build<cCustomHandler>("cCustomHandler");
    return Members(b).Done();
  }();
  return table;
}

const com::DispatchTable& cCustomDonationHandler::Table() const {
  static const auto table = [] {
    auto b = com::DispatchTable::Build<cCustomDonationHandler>("cCustomDonationHandler");
    return Members(b).Done();
  }();
  return table;
}

}  // namespace bvhandler
