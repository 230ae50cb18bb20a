// ADODB.Recordset: opening, moving, fields, editing, filtering, sorting, finding, paging and
// detaching. Writing changes back to the tables is in recordset_write.cpp.
#include "ado/recordset.h"

#include <algorithm>
#include <cmath>

#include "ado/command.h"
#include "ado/connection.h"
#include "com/enum.h"
#include "com/one_table.h"
#include "com/safearray.h"
#include "com/same_bytes.h"
#include "com/strings.h"
#include "com/thread_spares.h"
#include "criteria.h"
#include "dialect.h"
#include "record_data.h"
#include "object_errors.h"

namespace ado {

using com::Variant;

namespace {

constexpr const char* kSource = "ADODB.Recordset";

[[noreturn]] void Fail(com::HRESULT hr, const char* text) { throw com::ComError(hr, kSource, text); }
[[noreturn]] void NoCurrent() { detail::RaiseObjectError(adErrNoCurrentRecord, kSource); }
[[noreturn]] void NotFound() { detail::RaiseObjectError(adErrItemNotFound, kSource); }

bool IsBareTableName(std::string_view s) {
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') return s.find(']') == s.size() - 1;
  if (s.empty()) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80))
      return false;
  return !std::isdigit(static_cast<unsigned char>(s[0]));
}

std::string TableName(std::string_view name) {
  if (name.size() >= 2 && name.front() == '[') name = name.substr(1, name.size() - 2);
  return std::string(name);
}

// Builds a class's member table on first use, out of line, so that asking for the table (which
// every late-bound call does) stays a guard check and a load.
template <class F>
__attribute__((noinline)) com::DispatchTable BuiltOutOfLine(F build) {
  return build();
}

// What a member entry of a hand-written thunk keeps: nothing (its thunk knows its member).
constexpr char kNoMemberFunction = 0;

}  // namespace

// ---- Field ----

namespace {
// The calling thread's own pointer (the base of its thread-local block, one register read): it
// tells the live threads apart without the call a library's thread-local variable costs.
inline const void* ThreadMark() noexcept { return __builtin_thread_pointer(); }

// The memory of the fields let go on this thread, for the fields made next.
using FieldSpares = com::ThreadSpares<Field, 512>;

// Whole fields a thread's collections let go of while nothing else could reach them, each with
// the one reference its collection held, for the next collection's fields on the thread: a page
// opens a record set of a wide view for every page it shows, and making and freeing a field for
// each of its columns cost about a quarter of reading a few rows late-bound. Once the thread's
// store is destroyed (the thread ends) fields go as before.
class KeptFields {
 public:
  static constexpr int kMost = 512;
  Field* Take() noexcept { return !gone_ && count_ > 0 ? fields_[--count_] : nullptr; }
  // Keeps `field` (and the reference handed over); false when there is no room.
  bool Give(Field* field) noexcept {
    if (gone_ || count_ == kMost) return false;
    fields_[count_++] = field;
    return true;
  }
  ~KeptFields() {
    gone_ = true;
    while (count_ > 0) fields_[--count_]->Release();
  }

 private:
  Field* fields_[kMost] = {};
  int count_ = 0;
  static inline thread_local bool gone_ = false;
};
thread_local KeptFields keptFields;
}  // namespace

void* Field::operator new(std::size_t size) { return FieldSpares::Take(size); }
void Field::operator delete(void* p, std::size_t size) noexcept { FieldSpares::Give(p, size); }

Field::Field(Recordset* owner, std::size_t index) : owner_(owner), index_(index), thread_(ThreadMark()) {}
bool Field::OnOwnThread() const noexcept { return thread_ == ThreadMark(); }
__attribute__((always_inline)) inline void Field::Take() {
  if (!OnOwnThread()) {
    Object::AddRef();
    return;
  }
  // The first reference on the field's own thread takes one of the shared count for them all.
  if (local_++ == 0) Object::AddRef();
}
__attribute__((always_inline)) inline std::uint32_t Field::Hold() {
  if (!OnOwnThread()) return Object::AddRef();
  if (local_++ == 0) Object::AddRef();
  return RefCount() - 1 + local_;
}
com::ComPtr<Field> Field::MakeHeld(Recordset* owner, std::size_t index) {
  // A kept field holds one reference of this thread's and the one of the shared count, as a new
  // one below, and nothing else can reach it: it serves as made.
  if (Field* kept = keptFields.Take()) {
    kept->owner_ = owner;
    kept->index_ = index;
    return com::ComPtr<Field>::Adopt(kept);
  }
  // The reference handed out is the field's first, on the thread that made it (its own): one of
  // that thread's and the one of the shared count they hold, as AddRef would leave them, without
  // AddRef's locked instruction on an object no other thread can reach yet.
  auto* field = new Field(owner, index);
  field->local_ = 1;
  field->CountFirstReference();
  return com::ComPtr<Field>::Adopt(field);
}
bool Field::HeldByItsCollectionAlone() const noexcept {
  return OnOwnThread() && local_ == 1 && RefCount() == 1 && !HasWeakReferences();
}
std::uint32_t Field::AddRef() { return Hold(); }
std::uint32_t Field::Release() {
  // A reference let go on the field's own thread while none of its own are held was taken
  // another way (a weak reference locked): the shared count carries it.
  if (!OnOwnThread() || local_ == 0) return Object::Release();
  if (--local_ == 0) return Object::Release();
  return RefCount() - 1 + local_;
}

Recordset& Field::owner() const {
  if (!owner_) detail::RaiseObjectError(adErrObjectClosed, kSource);
  return *owner_;
}
Variant Field::Value() const { return owner().Value(index_); }
void Field::SetValue(const Variant& v) { owner().SetValue(index_, v); }
std::string Field::Name() const { return owner().data_->names[index_]; }
std::int32_t Field::Type() const { return owner().data_->columns[index_].type; }
std::int32_t Field::DefinedSize() const { return owner().data_->columns[index_].definedSize; }
std::int32_t Field::ActualSize() const {
  const Variant& v = owner().Value(index_);
  if (v.IsNull()) return 0;
  if (v.IsString()) return static_cast<std::int32_t>(com::Utf16Length(v.RawString()));
  if (v.IsArray() && v.RawArray()->elementType() == com::VT_UI1) return static_cast<std::int32_t>(v.RawArray()->bytes().size());
  return DefinedSize();
}
Variant Field::OriginalValue() const {
  Recordset& rs = owner();
  std::size_t row = rs.CurrentRow();
  auto it = rs.data_->originals.find(row);
  return it != rs.data_->originals.end() ? it->second[index_] : rs.data_->cell(row, index_);
}
std::int32_t Field::Attributes() const {
  const auto& c = owner().data_->columns[index_];
  std::int32_t a = 0;
  if (c.nullable) a |= 0x20 | 0x40;  // adFldIsNullable | adFldMayBeNull
  if (!c.table.empty() && !c.autoIncrement) a |= 0x4 | 0x8;  // adFldUpdatable | adFldUnknownUpdatable
  if (c.type == adLongVarWChar || c.type == adLongVarChar || c.type == adLongVarBinary) a |= 0x80;  // adFldLong
  return a;
}
std::uint8_t Field::Precision() const {
  switch (owner().data_->columns[index_].type) {
    case adInteger: return 10;
    case adSmallInt: return 5;
    case adDouble: return 15;
    case adCurrency: return 19;
    default: return 255;
  }
}
namespace {
// `*result` made where it lives from the Variant `make` answers, when it holds nothing yet (as a
// call's result does): the value is built there instead of in a temporary moved across. A
// failure of `make` leaves it holding nothing, as before.
template <class Make>
void FillResult(Variant* result, Make make) {
  if (result->vt() != com::VT_EMPTY) {
    *result = make();
    return;
  }
  result->~Variant();
  try {
    ::new (static_cast<void*>(result)) Variant(make());
  } catch (...) {
    ::new (static_cast<void*>(result)) Variant();
    throw;
  }
}
}  // namespace

// Field.Value read: every cell of a late-bound walk comes through here, so the value goes to the
// result without the general member call's argument holders (and, flattened, without a call to
// let go of the empty result it replaces).
__attribute__((flatten)) com::HRESULT FieldValueThunk(com::Object* self, const void*, std::span<Variant> args, Variant* result) {
  if (!args.empty()) return com::DISP_E_BADPARAMCOUNT;
  const Field& field = *static_cast<Field*>(self);
  if (!field.owner_) field.owner();  // raises: the record set is gone
  const Recordset& rs = *field.owner_;
  if (result) FillResult(result, [&] { return rs.CellValue(field.index_); });
  else rs.CellValue(field.index_);
  return com::S_OK;
}

const com::DispatchTable& Field::Table() const {
  static const auto table = BuiltOutOfLine([] {
    com::TableAssembler own("Field");
    own.Add("Value", com::DISPID_VALUE, &com::Member::get, &FieldValueThunk, &kNoMemberFunction, 0, 0);
    void (Field::*setValue)(const Variant&) = &Field::SetValue;
    own.Add("Value", com::DISPID_VALUE, &com::Member::put, &com::detail::ThunkFor<Field, decltype(setValue)>, &setValue,
            sizeof setValue, 1);
    // The members after it, whose entries are the general ones.
    own.Inherit(com::DispatchTable::Build<Field>("Field")
                    .Get("Name", &Field::Name)
                    .Get("Type", &Field::Type)
                    .Get("DefinedSize", &Field::DefinedSize)
                    .Get("ActualSize", &Field::ActualSize)
                    .Get("OriginalValue", &Field::OriginalValue)
                    .Get("UnderlyingValue", &Field::UnderlyingValue)
                    .Get("Attributes", &Field::Attributes)
                    .Get("Precision", &Field::Precision)
                    .Get("NumericScale", &Field::NumericScale)
                    .Done());
    return own.Finish();
  });
  static const bool forAll = (com::OneTableForAll(table), true);
  (void)forAll;
  return table;
}

// ---- Fields ----

Fields::Fields(Recordset* owner) : owner_(owner), items_(owner->FieldCount()) {}
Fields::~Fields() {
  for (auto& f : items_) {
    if (!f || !f->HeldByItsCollectionAlone()) continue;
    f->owner_ = nullptr;  // as a detached field, until a collection takes it
    if (keptFields.Give(f.get())) f.detach();
  }
}
Field* Fields::At(std::size_t i) const {
  if (!items_[i]) [[unlikely]] Make(i);
  return items_[i].get();
}
__attribute__((noinline)) void Fields::Make(std::size_t i) const { items_[i] = Field::MakeHeld(owner_, i); }
void Fields::Detach() {
  owner_ = nullptr;
  for (auto& f : items_)
    if (f) f->Detach();
}
__attribute__((always_inline)) inline Field* Fields::AtPosition(const Variant& v) const {
  // An open owner's collection was made for its rows: a field for each of their columns.
  if ((v.vt() == com::VT_I4 || v.vt() == com::VT_I2) && owner_ && owner_->open_) {
    const std::int64_t i = v.RawInt();
    if (i >= 0 && static_cast<std::size_t>(i) < items_.size()) return At(static_cast<std::size_t>(i));
  }
  return nullptr;
}
Field* Fields::Find(const Variant& index) const {
  // A walk asks for every cell's field by position: a whole number in range goes straight to it.
  if (Field* f = AtPosition(index.Deref())) return f;
  return FindByName(index);
}
__attribute__((noinline)) Field* Fields::FindByName(const Variant& index) const {
  if (!owner_) detail::RaiseObjectError(adErrObjectClosed, kSource);
  return At(owner_->ColumnOf(index));
}
com::ComPtr<Field> Fields::Item(const Variant& index) const { return com::ComPtr<Field>(Find(index)); }
com::ComPtr<com::IEnumVARIANT> Fields::NewEnum() const {
  std::vector<Variant> v;
  for (std::size_t i = 0; i < items_.size(); ++i) v.emplace_back(com::ComPtr<Field>(At(i)));  // detached ones when it is
  return com::MakeSnapshotEnum(std::move(v));
}
// Fields.Item read: a walk asks it for every cell, so the field goes to the result without the
// general member call's argument holders (and, flattened, without calls to find the made field
// or to let go of the empty result it replaces).
__attribute__((flatten)) com::HRESULT FieldsItemThunk(com::Object* self, const void*, std::span<Variant> args, Variant* result) {
  if (args.size() > 1) return com::DISP_E_BADPARAMCOUNT;
  auto* fields = static_cast<Fields*>(self);
  Field* found = args.empty() ? nullptr : fields->AtPosition(args[0].Deref());
  if (!found) found = fields->Find(args.empty() ? com::detail::MissingValue() : args[0].Deref());
  if (result) {
    found->Take();
    FillResult(result, [found]() noexcept { return Variant::Adopt(found); });
  }
  return com::S_OK;
}

const com::DispatchTable& Fields::Table() const {
  static const auto table = BuiltOutOfLine([] {
    com::TableAssembler own("Fields");
    own.Add("Item", com::DISPID_VALUE, &com::Member::get, &FieldsItemThunk, &kNoMemberFunction, 0, 1);
    own.Inherit(com::DispatchTable::Build<Fields>("Fields")
                    .Get("Count", &Fields::Count)
                    .Method("Refresh", &Fields::Refresh)
                    .NewEnum(&Fields::NewEnum)
                    .Done());
    return own.Finish();
  });
  static const bool forAll = (com::OneTableForAll(table), true);
  (void)forAll;
  return table;
}

// ---- Recordset: opening ----

Recordset::Recordset() : data_(std::make_shared<detail::RecordData>()) {}
Recordset::~Recordset() {
  if (fields_) fields_->Detach();
}

void Recordset::RequireScrollable() const {
  RequireOpen();
  if (streamed_) detail::RaiseObjectError(adErrFeatureNotAvailable, kSource);
}

void Recordset::OpenForwardOnly(const std::string& text, Connection& connection, std::size_t blockRows) {
  if (open_) detail::RaiseObjectError(adErrObjectOpen, kSource);
  if (!connection.IsOpen()) detail::RaiseObjectError(adErrInvalidConnection, kSource);
  connection_ = &connection;
  cursorType_ = adOpenForwardOnly;
  lockType_ = adLockReadOnly;
  source_ = text;
  auto stream = connection.Recording([&] { return connection.engine().Stream(text); });
  if (!stream) {
    Run(text, {});
    return;
  }
  detail::ResultSet first;
  connection.Recording([&] { return stream->Next(first, std::max<std::size_t>(blockRows, 1)); });
  Load(std::move(first));
  streamed_ = true;
  stream_ = std::move(stream);
  blockRows_ = std::max<std::size_t>(blockRows, 1);
  rowsBefore_ = 0;
  streamCount_ = -1;
  if (data_->rows == 0) stream_.reset();
}

void Recordset::NextBlock() {
  rowsBefore_ += static_cast<std::int64_t>(data_->rows);
  detail::ResultSet block;
  const bool more = connection_->Recording([&] { return stream_->Next(block, blockRows_); });
  // The types of columns typed from their values may have been settled by this block.
  for (std::size_t i = 0; i < data_->columns.size() && i < block.columns.size(); ++i) {
    data_->columns[i].type = block.columns[i].type;
    data_->columns[i].definedSize = block.columns[i].definedSize;
  }
  data_->cells = std::move(block.cells);
  data_->rows = block.rows;
  data_->deleted.assign(data_->rows, 0);
  order_.resize(data_->rows);
  for (std::size_t r = 0; r < order_.size(); ++r) order_[r] = r;
  pos_ = 0;
  if (!more) stream_.reset();
}

void Recordset::RequireOpen() const {
  if (!open_) detail::RaiseObjectError(adErrObjectClosed, kSource);
}
void Recordset::RequireCurrent() const {
  RequireOpen();
  if (edit_ == Edit::Add) return;
  if (order_.empty() || pos_ < 0 || pos_ >= static_cast<std::int64_t>(order_.size())) NoCurrent();
  if (data_->deleted[order_[static_cast<std::size_t>(pos_)]]) NoCurrent();
}
void Recordset::RequireUpdatable() const {
  RequireOpen();
  if (lockType_ == adLockReadOnly || lockType_ == adLockUnspecified)
    detail::RaiseObjectError(adErrFeatureNotAvailable, kSource);
}

std::size_t Recordset::CurrentRow() const {
  RequireCurrent();
  return order_[static_cast<std::size_t>(pos_)];
}

std::size_t Recordset::FieldCount() const { return data_->width(); }
namespace {
// A field name not where it was last found: an exact match over a narrow row (modules name
// fields as the record set shows them, and that is cheaper than folding the name's case for the
// map), remembered in `hint`; then the map, without regard to case.
__attribute__((noinline)) std::optional<std::size_t> SearchFieldName(const detail::RecordData& d, std::string_view name,
                                                                     std::uint16_t& hint) {
  const std::vector<std::string>& names = d.names;
  if (names.size() <= 32) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (com::SameBytes(names[i], name)) {
        hint = static_cast<std::uint16_t>(i + 1);
        return i;
      }
  }
  return d.FindName(name);
}
}  // namespace

std::optional<std::size_t> Recordset::FieldIndex(std::string_view name) const {
  // A walk asks the same names row after row: the column each was last found at comes first.
  detail::RecordData& d = *data_;
  std::uint16_t& hint = d.nameHints[name.empty() ? 0 : (name.size() * 7 + static_cast<unsigned char>(name[0]) * 3 +
                                                        static_cast<unsigned char>(name.back())) & 31];
  std::size_t at = static_cast<std::size_t>(hint) - 1;  // none (0) wraps past every column
  if (at < d.names.size() && com::SameBytes(d.names[at], name)) return at;
  return SearchFieldName(d, name, hint);
}

std::size_t Recordset::ColumnOf(const Variant& index) const {
  RequireOpen();
  const Variant& v = index.Deref();
  if (v.IsString()) {
    auto c = FieldIndex(v.RawString());
    if (!c) NotFound();
    return *c;
  }
  if (v.IsObject() || v.IsMissing() || v.IsNull()) NotFound();
  std::int64_t i = v.ToInt64();
  if (i < 0 || i >= static_cast<std::int64_t>(data_->width())) NotFound();
  return static_cast<std::size_t>(i);
}

void Recordset::Load(detail::ResultSet&& rows) {
  if (fields_) fields_->Detach();
  auto d = std::make_shared<detail::RecordData>();
  d->columns = std::move(rows.columns);
  d->cells = std::move(rows.cells);
  d->rows = rows.rows;
  if (maxRecords_ > 0 && d->rows > static_cast<std::size_t>(maxRecords_)) {
    d->rows = static_cast<std::size_t>(maxRecords_);
    d->cells.truncate(d->rows * d->width());
  }
  d->deleted.assign(d->rows, 0);
  // Names that occur twice (a join's two Id columns) are qualified by their table, and the plain
  // name still answers the first of them. Most results have none: their names go into the index
  // once, and only a repeated name builds it again.
  d->names.reserve(d->columns.size());
  for (const auto& c : d->columns) d->names.push_back(c.name);
  if (!d->byName.Build(d->names)) {
    std::unordered_map<std::string, int, com::NoCaseHash, com::NoCaseEqual> seen;
    for (const auto& c : d->columns) ++seen[c.name];
    d->plainNames = std::move(d->names);
    std::swap(d->byPlainName, d->byName);
    d->names.clear();
    for (const auto& c : d->columns)
      d->names.push_back(seen[c.name] > 1 && !c.table.empty() ? c.table + "." + c.name : c.name);
    d->byName.Build(d->names);
  }
  data_ = std::move(d);
  edit_ = Edit::None;
  open_ = true;
  fields_ = com::MakeObject<ado::Fields>(this);
  Rebuild();
}

void Recordset::Attach(Connection* connection, detail::ResultSet&& rows, std::string source,
                       std::int32_t cursorType, std::int32_t lockType) {
  connection_ = connection;
  source_ = std::move(source);
  cursorType_ = cursorType;
  lockType_ = lockType;
  Load(std::move(rows));
}

void Recordset::Run(const std::string& text, std::vector<Variant> params, bool table) {
  detail::ResultSet rows;
  connection_->Recording([&] {
    detail::Engine& e = connection_->engine();
    if (table) e.Run(e.TableQuery(text), params, &rows);
    else e.RunText(text, params, &rows);
  });
  runText_ = text;
  runTable_ = table;
  params_ = std::move(params);
  if (rows.columns.empty()) return;  // an action statement: the record set stays closed
  Load(std::move(rows));
}

void Recordset::Open(const Variant& source, const Variant& activeConnection, std::optional<std::int32_t> cursorType,
                     std::optional<std::int32_t> lockType, std::optional<std::int32_t> options) {
  if (open_) detail::RaiseObjectError(adErrObjectOpen, kSource);
  if (cursorType && *cursorType != adOpenUnspecified) cursorType_ = *cursorType;
  if (lockType && *lockType != adLockUnspecified) lockType_ = *lockType;
  const Variant& src = source.Deref();
  Command* command = src.IsObject() ? AsCommand(src.RawDispatch()) : nullptr;
  const Variant& ac = activeConnection.Deref();
  if (!ac.IsMissing() && !ac.IsEmpty()) SetActiveConnection(ac);
  else if (command && command->connection()) connection_ = command->connection();
  if (!connection_ || !connection_->IsOpen())
    detail::RaiseObjectError(adErrInvalidConnection, kSource);
  std::int32_t opts = options.value_or(adCmdUnspecified);
  if (command) {
    source_ = command->CommandText();
    Run(command->RunText(), command->ParameterValues(), command->IsTableCommand());
    return;
  }
  if (!src.IsMissing() && !src.IsEmpty()) source_ = src.ToString();
  bool table = opts != adCmdUnspecified && (opts & (adCmdTable | adCmdTableDirect)) && !(opts & adCmdText);
  if (table || ((opts == adCmdUnspecified || opts == adCmdUnknown) && IsBareTableName(source_)))
    Run(TableName(source_), {}, true);
  else
    Run(source_, {});
}

void Recordset::Close() {
  RequireOpen();
  if (edit_ != Edit::None) detail::RaiseObjectError(adErrIllegalOperation, kSource);
  open_ = false;
  streamed_ = false;
  stream_.reset();
  order_.clear();
  filter_ = Variant(std::int32_t{0});
  sort_.clear();
  if (fields_) fields_->Detach();
  fields_.reset();
  data_ = std::make_shared<detail::RecordData>();
}

void Recordset::Requery(const Variant&) {
  RequireScrollable();
  if (!connection_ || runText_.empty())
    detail::RaiseObjectError(adErrInvalidConnection, kSource);
  Variant keepFilter = filter_;
  Run(runText_, params_, runTable_);
  filter_ = keepFilter;
  Rebuild();
}

// ---- position ----

void Recordset::Rebuild() {
  order_.clear();
  const bool criteria = filter_.IsString() && !filter_.RawString().empty();
  std::optional<detail::Criteria> c;
  if (criteria) {
    c = detail::Criteria::Parse(filter_.RawString(), [this](std::string_view n) {
      auto i = FieldIndex(n);
      if (!i) NotFound();
      return *i;
    });
  }
  std::int32_t mode = filter_.IsNumber() ? filter_.ToInt32() : 0;
  std::vector<bool> pending;
  if (mode == 1) {  // adFilterPendingRecords
    pending.assign(data_->rows, false);
    for (const auto& p : data_->pending) if (p.row < pending.size()) pending[p.row] = true;
  }
  order_.reserve(data_->rows);
  for (std::size_t r = 0; r < data_->rows; ++r) {
    if (data_->deleted[r]) continue;
    if (c && !c->Matches([&](std::size_t col) { return data_->cell(r, col); })) continue;
    if (mode == 1 && !pending[r]) continue;
    order_.push_back(r);
  }
  if (!sort_.empty()) {
    auto keys = detail::ParseSort(sort_, [this](std::string_view n) {
      auto i = FieldIndex(n);
      if (!i) NotFound();
      return *i;
    });
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
      for (const auto& k : keys) {
        int cmp = detail::CompareCells(data_->cell(a, k.column), data_->cell(b, k.column));
        if (cmp != 0) return k.descending ? cmp > 0 : cmp < 0;
      }
      return false;
    });
  }
  pos_ = 0;
}

bool Recordset::EOF_() const {
  RequireOpen();
  if (edit_ == Edit::Add) return false;
  return order_.empty() || pos_ >= static_cast<std::int64_t>(order_.size());
}
bool Recordset::BOF() const {
  RequireOpen();
  if (edit_ == Edit::Add) return false;
  return order_.empty() || pos_ < 0;
}

void Recordset::FinishPendingEdit() {
  if (edit_ != Edit::None) Update(com::Missing(), com::Missing());
}

namespace {
bool Skippable(const detail::RecordData& d, const std::vector<std::size_t>& order, std::int64_t pos) {
  return pos >= 0 && pos < static_cast<std::int64_t>(order.size()) && d.deleted[order[static_cast<std::size_t>(pos)]];
}
}  // namespace

void Recordset::MoveFirst() {
  RequireOpen();
  if (streamed_ && rowsBefore_ > 0) RequireScrollable();  // the first rows are gone
  FinishPendingEdit();
  pos_ = 0;
  while (Skippable(*data_, order_, pos_)) ++pos_;
}
void Recordset::MoveLast() {
  RequireScrollable();
  FinishPendingEdit();
  pos_ = static_cast<std::int64_t>(order_.size()) - 1;
  while (Skippable(*data_, order_, pos_)) --pos_;
  if (pos_ < 0) pos_ = static_cast<std::int64_t>(order_.size());
}
void Recordset::MoveNext() {
  RequireOpen();
  if (edit_ != Edit::None) FinishPendingEdit();
  if (order_.empty() || pos_ >= static_cast<std::int64_t>(order_.size())) NoCurrent();
  do ++pos_; while (Skippable(*data_, order_, pos_));
  if (stream_ && pos_ >= static_cast<std::int64_t>(order_.size())) NextBlock();
}
void Recordset::MovePrevious() {
  RequireScrollable();
  FinishPendingEdit();
  if (BOF()) NoCurrent();
  do --pos_; while (Skippable(*data_, order_, pos_));
}
void Recordset::Move(std::int32_t rows, const Variant& start) {
  RequireOpen();
  if (streamed_) {
    if (rows < 0 || !start.IsMissing()) RequireScrollable();
    for (std::int32_t left = rows; left > 0 && !EOF_(); --left) MoveNext();
    return;
  }
  FinishPendingEdit();
  if (rows == 0 && start.IsMissing()) return;
  if (order_.empty()) NoCurrent();
  if (!start.IsMissing()) SetBookmark(start);
  else if ((rows > 0 && EOF_()) || (rows < 0 && BOF())) NoCurrent();
  std::int64_t step = rows > 0 ? 1 : -1;
  for (std::int32_t left = rows > 0 ? rows : -rows; left > 0; --left) {
    do pos_ += step; while (Skippable(*data_, order_, pos_));
    if (pos_ < 0 || pos_ >= static_cast<std::int64_t>(order_.size())) break;
  }
  if (pos_ < 0) pos_ = -1;
  if (pos_ > static_cast<std::int64_t>(order_.size())) pos_ = static_cast<std::int64_t>(order_.size());
}

std::int32_t Recordset::RecordCount() const {
  RequireOpen();
  if (streamed_) {
    // Every row read once the stream has ended; before, the engine counts the result.
    if (!stream_) return static_cast<std::int32_t>(rowsBefore_ + static_cast<std::int64_t>(data_->rows));
    if (streamCount_ < 0) streamCount_ = connection_->Recording([&] { return stream_->Count(); });
    return static_cast<std::int32_t>(streamCount_);
  }
  if (data_->deletedCount == 0) return static_cast<std::int32_t>(order_.size());
  std::int32_t n = 0;
  for (std::size_t r : order_) n += !data_->deleted[r];
  return n;
}

// ---- fields ----

com::ComPtr<ado::Fields> Recordset::GetFields() const {
  if (!fields_) {  // a closed record set answers an empty collection
    auto* self = const_cast<Recordset*>(this);
    self->fields_ = com::MakeObject<ado::Fields>(self);
  }
  return fields_;
}

Variant Recordset::Default(const Variant& index) const {
  if (index.IsMissing()) return Variant(GetFields());
  // rs("x") and rs.Fields("x") for every cell of a walk: the Field object without the
  // reference counting of passing the collection and the field around by value.
  std::size_t c = ColumnOf(index);
  if (!fields_ || c >= fields_->items_.size()) return Variant(GetFields()->Item(index));
  return Variant(static_cast<com::IDispatch*>(fields_->At(c)));
}
void Recordset::SetDefault(const Variant& index, const Variant& value) { SetValue(ColumnOf(index), value); }
Variant Recordset::Collect(const Variant& index) const { return Value(ColumnOf(index)); }
void Recordset::SetCollect(const Variant& index, const Variant& value) { SetValue(ColumnOf(index), value); }

__attribute__((always_inline)) inline Variant Recordset::CellValue(std::size_t column) const {
  // The walk of a record set reads every cell: the common case first, checks folded.
  if (edit_ == Edit::None && pos_ >= 0 && static_cast<std::size_t>(pos_) < order_.size() && column < data_->width()) {
    std::size_t row = order_[static_cast<std::size_t>(pos_)];
    if (!data_->deleted[row]) return data_->cell(row, column);
  }
  return ValueOff(column);
}
Variant Recordset::Value(std::size_t column) const { return CellValue(column); }
__attribute__((noinline)) Variant Recordset::ValueOff(std::size_t column) const {
  if (column >= data_->width()) {
    RequireOpen();
    NotFound();
  }
  if (edit_ != Edit::None) {
    RequireOpen();
    return buffer_[column];
  }
  return data_->cell(CurrentRow(), column);
}

void Recordset::SetValue(std::size_t column, const Variant& value) {
  RequireUpdatable();
  if (column >= data_->width()) NotFound();
  const detail::ColumnInfo& c = data_->columns[column];
  if (edit_ == Edit::None) {
    std::size_t row = CurrentRow();
    buffer_ = data_->cells.Slice(row * data_->width(), data_->width());
    changed_.assign(data_->width(), false);
    edit_ = Edit::InProgress;
  }
  if (connection_ && c.table.empty())
    throw com::ComError(DB_E_ERRORSOCCURRED, kSource, "Field '" + data_->names[column] + "' cannot be updated; it is not a column of a table.");
  Variant v;
  try {
    v = c.typed ? detail::CoerceToType(value, c.type) : value.Deref();
  } catch (const com::ComError& e) {
    throw com::ComError(DB_E_ERRORSOCCURRED, kSource,
                        "The value given for field '" + data_->names[column] + "' does not fit its type: " + e.description());
  }
  if (c.typed && (c.type == adVarWChar || c.type == adVarChar) && v.IsString() && c.definedSize > 0 &&
      com::Utf16Length(v.RawString()) > static_cast<std::size_t>(c.definedSize))
    throw com::ComError(DB_E_ERRORSOCCURRED, kSource,
                        "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less data. (field '" +
                            data_->names[column] + "')");
  buffer_[column] = std::move(v);
  changed_[column] = true;
}

std::int32_t Recordset::EditMode() const {
  RequireOpen();
  switch (edit_) {
    case Edit::InProgress: return 1;  // adEditInProgress
    case Edit::Add: return 2;         // adEditAdd
    default: return 0;
  }
}

// ---- filter, sort, find ----

void Recordset::SetFilter(const Variant& criteria) {
  RequireScrollable();
  FinishPendingEdit();
  const Variant& v = criteria.Deref();
  filter_ = v.IsString() ? v : Variant(v.IsEmpty() || v.IsNull() ? 0 : v.ToInt32());
  Rebuild();
}

void Recordset::SetSort(const std::string& sort) {
  RequireScrollable();
  FinishPendingEdit();
  sort_ = sort;
  Rebuild();
}

void Recordset::Find(const std::string& criteria, std::optional<std::int32_t> skip, std::optional<std::int32_t> dir,
                     const Variant& start) {
  std::int32_t skipRecords = skip.value_or(0), direction = dir.value_or(adSearchForward);
  RequireScrollable();
  FinishPendingEdit();
  auto c = detail::Criteria::Parse(criteria, [this](std::string_view n) {
    auto i = FieldIndex(n);
    if (!i) NotFound();
    return *i;
  });
  if (!start.IsMissing() && !start.IsEmpty()) SetBookmark(start);
  else if (order_.empty() || (direction >= 0 ? EOF_() : BOF())) NoCurrent();
  std::int64_t step = direction >= 0 ? 1 : -1;
  std::int64_t p = pos_ + step * skipRecords;
  for (; p >= 0 && p < static_cast<std::int64_t>(order_.size()); p += step) {
    std::size_t r = order_[static_cast<std::size_t>(p)];
    if (data_->deleted[r]) continue;
    if (c.Matches([&](std::size_t col) { return data_->cell(r, col); })) break;
  }
  pos_ = p < 0 ? -1 : std::min<std::int64_t>(p, static_cast<std::int64_t>(order_.size()));
}

// ---- bookmarks, positions, pages ----

Variant Recordset::Bookmark() const {
  RequireScrollable();
  return Variant(static_cast<double>(CurrentRow() + 1));
}

void Recordset::SetBookmark(const Variant& bookmark) {
  RequireScrollable();
  std::int64_t row = static_cast<std::int64_t>(bookmark.ToDouble()) - 1;
  auto it = std::find(order_.begin(), order_.end(), static_cast<std::size_t>(row));
  if (row < 0 || it == order_.end() || data_->deleted[*it])
    Fail(adErrInvalidArgument, "The bookmark is invalid.");
  pos_ = it - order_.begin();
}

namespace {
// Visible (not deleted) rows before position `pos`.
std::int64_t VisibleBefore(const detail::RecordData& d, const std::vector<std::size_t>& order, std::int64_t pos) {
  if (d.deletedCount == 0) return pos;
  std::int64_t n = 0;
  for (std::int64_t i = 0; i < pos && i < static_cast<std::int64_t>(order.size()); ++i) n += !d.deleted[order[static_cast<std::size_t>(i)]];
  return n;
}
}  // namespace

std::int32_t Recordset::AbsolutePosition() const {
  RequireOpen();
  if (BOF() && order_.empty()) return adPosEOF;
  if (BOF()) return adPosBOF;
  if (EOF_()) return adPosEOF;
  return static_cast<std::int32_t>(rowsBefore_ + VisibleBefore(*data_, order_, pos_) + 1);
}

void Recordset::SetAbsolutePosition(std::int32_t position) {
  RequireScrollable();
  FinishPendingEdit();
  if (position < 1 || position > RecordCount())
    detail::RaiseObjectError(adErrInvalidArgument, kSource);
  // Without deleted rows a position is an index: grids jump about a large record set.
  if (data_->deletedCount == 0) {
    pos_ = position - 1;
    return;
  }
  std::int64_t seen = 0;
  for (std::size_t i = 0; i < order_.size(); ++i) {
    if (data_->deleted[order_[i]]) continue;
    if (++seen == position) { pos_ = static_cast<std::int64_t>(i); return; }
  }
}

void Recordset::SetPageSize(std::int32_t size) {
  if (size < 1) detail::RaiseObjectError(adErrInvalidArgument, kSource);
  pageSize_ = size;
}
std::int32_t Recordset::PageCount() const {
  std::int32_t n = RecordCount();
  return (n + pageSize_ - 1) / pageSize_;
}
std::int32_t Recordset::AbsolutePage() const {
  std::int32_t p = AbsolutePosition();
  if (p < 0) return p;
  return (p - 1) / pageSize_ + 1;
}
void Recordset::SetAbsolutePage(std::int32_t page) {
  RequireScrollable();
  if (page < 1 || page > PageCount())
    detail::RaiseObjectError(adErrInvalidArgument, kSource);
  SetAbsolutePosition((page - 1) * pageSize_ + 1);
}

// ---- GetRows, Clone ----

std::vector<std::size_t> Recordset::SelectColumns(const Variant& fields) const {
  std::vector<std::size_t> cols;
  const Variant& f = fields.Deref();
  if (f.IsMissing() || f.IsEmpty()) {
    for (std::size_t i = 0; i < data_->width(); ++i) cols.push_back(i);
  } else if (f.IsArray()) {
    const com::SafeArray* a = f.RawArray();
    for (const Variant& item : a->items()) cols.push_back(ColumnOf(item));
  } else {
    cols.push_back(ColumnOf(f));
  }
  return cols;
}

Variant Recordset::GetRows(std::optional<std::int32_t> count, const Variant& start, const Variant& fields) {
  std::int32_t rows = count.value_or(-1);
  RequireScrollable();
  FinishPendingEdit();
  if (!start.IsMissing() && !start.IsEmpty()) SetBookmark(start);
  if (EOF_()) NoCurrent();
  auto cols = SelectColumns(fields);
  std::vector<std::size_t> picked;
  while (pos_ < static_cast<std::int64_t>(order_.size()) && (rows < 0 || static_cast<std::int32_t>(picked.size()) < rows)) {
    std::size_t r = order_[static_cast<std::size_t>(pos_++)];
    if (!data_->deleted[r]) picked.push_back(r);
  }
  com::SafeArray a(com::VT_VARIANT, {com::ArrayBound{0, static_cast<std::uint32_t>(cols.size())},
                                     com::ArrayBound{0, static_cast<std::uint32_t>(picked.size())}});
  for (std::size_t r = 0; r < picked.size(); ++r)
    for (std::size_t c = 0; c < cols.size(); ++c)
      a.At({static_cast<std::int32_t>(c), static_cast<std::int32_t>(r)}) = data_->cell(picked[r], cols[c]);
  return Variant(std::move(a));
}

com::ComPtr<Recordset> Recordset::Clone(const Variant& lockType) {
  RequireScrollable();
  auto c = com::MakeObject<Recordset>();
  c->data_ = data_;
  c->connection_ = connection_;
  c->source_ = source_;
  c->runText_ = runText_;
  c->runTable_ = runTable_;
  c->params_ = params_;
  c->cursorLocation_ = cursorLocation_;
  c->cursorType_ = cursorType_;
  c->lockType_ = lockType.IsMissing() || lockType.ToInt32() == adLockUnspecified ? lockType_ : lockType.ToInt32();
  c->pageSize_ = pageSize_;
  c->open_ = true;
  c->fields_ = com::MakeObject<ado::Fields>(c.get());
  c->Rebuild();
  return c;
}

// ---- properties ----

Variant Recordset::ActiveConnection() const {
  return connection_ ? Variant(connection_) : Variant::Nothing();
}

void Recordset::SetActiveConnection(const Variant& connection) {
  const Variant& v = connection.Deref();
  if (v.IsNothing() || v.IsEmpty() || v.IsNull()) {
    connection_.reset();  // detached: the rows stay
    return;
  }
  if (v.IsObject()) {
    Connection* c = AsConnection(v.RawDispatch());
    if (!c) detail::RaiseObjectError(adErrInvalidConnection, kSource);
    connection_ = c;
    return;
  }
  if (open_) detail::RaiseObjectError(adErrObjectOpen, kSource);
  auto c = com::MakeObject<Connection>();
  c->Open(v, com::Missing(), com::Missing(), com::Missing());
  connection_ = c;
}

void Recordset::SetCursorLocation(std::int32_t v) {
  if (open_) detail::RaiseObjectError(adErrObjectOpen, kSource);
  cursorLocation_ = v;
}
void Recordset::SetCursorType(std::int32_t v) {
  if (open_) detail::RaiseObjectError(adErrObjectOpen, kSource);
  cursorType_ = v;
}
void Recordset::SetLockType(std::int32_t v) {
  if (open_) detail::RaiseObjectError(adErrObjectOpen, kSource);
  lockType_ = v;
}
void Recordset::SetSource(const std::string& v) {
  if (open_) detail::RaiseObjectError(adErrObjectOpen, kSource);
  source_ = v;
}

const com::DispatchTable& Recordset::Table() const {
  static const auto table = BuiltOutOfLine([] { return com::DispatchTable::Build<Recordset>("Recordset")
          .Property("Fields", &Recordset::Default, &Recordset::SetDefault, com::DISPID_VALUE)
          .Method("Open", &Recordset::Open)
          .Method("Close", &Recordset::Close)
          .Get("State", &Recordset::State)
          .Get("EOF", &Recordset::EOF_)
          .Get("BOF", &Recordset::BOF)
          .Method("MoveFirst", &Recordset::MoveFirst)
          .Method("MoveLast", &Recordset::MoveLast)
          .Method("MoveNext", &Recordset::MoveNext)
          .Method("MovePrevious", &Recordset::MovePrevious)
          .Method("Move", &Recordset::Move)
          .Get("RecordCount", &Recordset::RecordCount)
          .Property("Collect", &Recordset::Collect, &Recordset::SetCollect)
          .Method("AddNew", &Recordset::AddNew)
          .Method("Update", &Recordset::Update)
          .Method("CancelUpdate", &Recordset::CancelUpdate)
          .Method("Delete", &Recordset::Delete)
          .Method("UpdateBatch", &Recordset::UpdateBatch)
          .Method("CancelBatch", &Recordset::CancelBatch)
          .Get("EditMode", &Recordset::EditMode)
          .Property("Filter", &Recordset::Filter, &Recordset::SetFilter)
          .Property("Sort", &Recordset::Sort, &Recordset::SetSort)
          .Method("Find", &Recordset::Find)
          .Property("Bookmark", &Recordset::Bookmark, &Recordset::SetBookmark)
          .Property("AbsolutePosition", &Recordset::AbsolutePosition, &Recordset::SetAbsolutePosition)
          .Property("PageSize", &Recordset::PageSize, &Recordset::SetPageSize)
          .Get("PageCount", &Recordset::PageCount)
          .Property("AbsolutePage", &Recordset::AbsolutePage, &Recordset::SetAbsolutePage)
          .Method("GetRows", &Recordset::GetRows)
          .Method("Clone", &Recordset::Clone)
          .Method("Requery", &Recordset::Requery)
          .Property("ActiveConnection", &Recordset::ActiveConnection, &Recordset::SetActiveConnection)
          .PutRef("ActiveConnection", &Recordset::SetActiveConnection)
          .Property("CursorLocation", &Recordset::CursorLocation, &Recordset::SetCursorLocation)
          .Property("CursorType", &Recordset::CursorType, &Recordset::SetCursorType)
          .Property("LockType", &Recordset::LockType, &Recordset::SetLockType)
          .Property("Source", &Recordset::Source, &Recordset::SetSource)
          .Property("MaxRecords", &Recordset::MaxRecords, &Recordset::SetMaxRecords)
          .Done(); });
  return table;
}

}  // namespace ado
