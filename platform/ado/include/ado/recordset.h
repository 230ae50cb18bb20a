// ADODB.Recordset with its Fields and Field objects: a client-side record set. The rows of
// its statement are read at once and the statement finalised, so no reader holds a lock;
// moving, filtering, sorting, finding and paging work on the rows in memory. Edits are
// written back to the origin tables by their keys (a new row reads back its assigned key),
// at once or, with batch locking, on UpdateBatch. A record set detached from its connection
// keeps its rows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ado/constants.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace ado {

namespace detail { struct RecordData; struct ResultSet; class RowStream; }
class Connection;
class Recordset;
class RowBlock;

// A field is made by its Fields on the thread that first asks for it, and a walk takes and lets
// go of a reference to it for every cell it reads. References taken and let go on that thread
// are counted without a locked instruction: while any is held they hold one reference of the
// shared count between them. References on any other thread use the shared count directly, so
// the object is safe wherever it is reached, as long as a reference is let go on the thread that
// took it (as every object of this runtime is: a worker reaches objects only through proxies,
// which let go on the object's own thread).
class Field final : public com::Object {
 public:
  Field(Recordset* owner, std::size_t index);
  // A wide result makes and lets go of a field per column each time it is read: the memory of
  // fields let go on a thread is kept there for the next ones.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  com::Variant Value() const;
  void SetValue(const com::Variant& v);
  std::string Name() const;
  std::int32_t Type() const;
  std::int32_t DefinedSize() const;
  std::int32_t ActualSize() const;
  com::Variant OriginalValue() const;
  com::Variant UnderlyingValue() const { return OriginalValue(); }
  std::int32_t Attributes() const;
  std::uint8_t Precision() const;
  std::uint8_t NumericScale() const { return 0; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ADODB.Field"; }
  void Detach() { owner_ = nullptr; }

 private:
  friend com::HRESULT FieldsItemThunk(com::Object*, const void*, std::span<com::Variant>, com::Variant*);
  friend com::HRESULT FieldValueThunk(com::Object*, const void*, std::span<com::Variant>, com::Variant*);
  Recordset& owner() const;
  // Whether the calling thread is the one the field was made on.
  bool OnOwnThread() const noexcept;
  // AddRef's work, inline where the library hands out a field; Take without the count answered.
  std::uint32_t Hold();
  void Take();
  // A new field and its first reference, the collection's: a field kept by this thread when
  // one is (see Fields::~Fields), else one made.
  static com::ComPtr<Field> MakeHeld(Recordset* owner, std::size_t index);
  // Whether nothing but its collection's reference holds the field, on the field's own thread,
  // and no weak reference was ever taken to it: nobody can reach it once the collection lets go.
  bool HeldByItsCollectionAlone() const noexcept;
  friend class Fields;
  Recordset* owner_;
  std::size_t index_;
  const void* thread_;        // a mark of the thread the field was made on
  std::uint32_t local_ = 0;   // references held on that thread; touched on it alone
};

class Fields final : public com::Object {
 public:
  explicit Fields(Recordset* owner);
  // Its fields that nothing else holds are kept by the thread for the next collection's.
  ~Fields() override;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  // By name (without regard to case) or by 0-based index; adErrItemNotFound otherwise.
  com::ComPtr<Field> Item(const com::Variant& index) const;
  // Item's field without a reference of the caller's: the collection keeps it while it lives.
  Field* Find(const com::Variant& index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Refresh() {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ADODB.Fields"; }
  void Detach();

 private:
  friend class Recordset;
  friend com::HRESULT FieldsItemThunk(com::Object*, const void*, std::span<com::Variant>, com::Variant*);
  // The field at the position `v` holds when it is a whole number in range of an open record
  // set (the way a walk asks for every cell's field); null otherwise.
  Field* AtPosition(const com::Variant& v) const;
  // The field of column `i`, made when first asked for (a wide row read by a few names makes a
  // few); the same object on every later call.
  Field* At(std::size_t i) const;
  void Make(std::size_t i) const;
  // Find's answer for what is not a position in range: a column by name, or adErrItemNotFound.
  Field* FindByName(const com::Variant& index) const;
  Recordset* owner_;
  mutable std::vector<com::ComPtr<Field>> items_;
};

class Recordset : public com::Object {
 public:
  Recordset();
  ~Recordset() override;

  void Open(const com::Variant& source, const com::Variant& activeConnection,
            std::optional<std::int32_t> cursorType, std::optional<std::int32_t> lockType,
            std::optional<std::int32_t> options);
  void Close();
  std::int32_t State() const { return open_ ? adStateOpen : adStateClosed; }
  bool EOF_() const;
  bool BOF() const;
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  void Move(std::int32_t rows, const com::Variant& start);
  std::int32_t RecordCount() const;
  com::ComPtr<ado::Fields> GetFields() const;
  // The default member: rs("Name") is the field, rs("Name") = v sets its value.
  com::Variant Default(const com::Variant& index) const;
  void SetDefault(const com::Variant& index, const com::Variant& value);
  com::Variant Collect(const com::Variant& index) const;
  void SetCollect(const com::Variant& index, const com::Variant& value);

  void AddNew(const com::Variant& fieldList, const com::Variant& values);
  void Update(const com::Variant& fields, const com::Variant& values);
  void CancelUpdate();
  void Delete(const com::Variant& affectRecords);
  void UpdateBatch(const com::Variant& affectRecords);
  void CancelBatch(const com::Variant& affectRecords);
  std::int32_t EditMode() const;

  com::Variant Filter() const { return filter_; }
  void SetFilter(const com::Variant& criteria);
  std::string Sort() const { return sort_; }
  void SetSort(const std::string& sort);
  void Find(const std::string& criteria, std::optional<std::int32_t> skipRecords,
            std::optional<std::int32_t> direction, const com::Variant& start);
  com::Variant Bookmark() const;
  void SetBookmark(const com::Variant& bookmark);
  std::int32_t AbsolutePosition() const;
  void SetAbsolutePosition(std::int32_t position);
  std::int32_t PageSize() const { return pageSize_; }
  void SetPageSize(std::int32_t size);
  std::int32_t PageCount() const;
  std::int32_t AbsolutePage() const;
  void SetAbsolutePage(std::int32_t page);
  com::Variant GetRows(std::optional<std::int32_t> rows, const com::Variant& start, const com::Variant& fields);
  com::ComPtr<Recordset> Clone(const com::Variant& lockType);
  void Requery(const com::Variant& options);

  com::Variant ActiveConnection() const;
  void SetActiveConnection(const com::Variant& connection);
  std::int32_t CursorLocation() const { return cursorLocation_; }
  void SetCursorLocation(std::int32_t v);
  std::int32_t CursorType() const { return cursorType_; }
  void SetCursorType(std::int32_t v);
  std::int32_t LockType() const { return lockType_; }
  void SetLockType(std::int32_t v);
  std::string Source() const { return source_; }
  void SetSource(const std::string& v);
  std::int32_t MaxRecords() const { return maxRecords_; }
  void SetMaxRecords(std::int32_t v) { maxRecords_ = v; }

  // ---- typed access for this program's own code ----
  std::size_t FieldCount() const;
  // 0-based column of a field name, or nullopt.
  std::optional<std::size_t> FieldIndex(std::string_view name) const;
  // The value of a field of the current row (or of the row being edited), as a Variant of its own.
  com::Variant Value(std::size_t column) const;
  void SetValue(std::size_t column, const com::Variant& value);
  // The rows as they stand, to be read typed after the record set has closed (row_block.h).
  RowBlock Rows() const;
  // Opens `text` (the provider's dialect, one query) on `connection` for a forward-only,
  // read-only walk: the rows come from the engine `blockRows` at a time as MoveNext reaches
  // them, so a large result never sits in memory whole. RecordCount counts the result; moving
  // back, Sort, Filter, Find, bookmarks, positions, pages, GetRows, Rows, Clone and Requery are
  // refused. A text or engine that cannot be read so is read whole, as Open reads it.
  void OpenForwardOnly(const std::string& text, Connection& connection, std::size_t blockRows = 1024);
  // Whether the rows come a block at a time (OpenForwardOnly).
  bool Streamed() const { return streamed_; }
  // Fills the record set from rows already read (Connection.Execute, Command.Execute).
  void Attach(Connection* connection, detail::ResultSet&& rows, std::string source,
              std::int32_t cursorType, std::int32_t lockType);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ADODB.Recordset"; }

 private:
  friend class Field;
  friend class Fields;
  friend com::HRESULT FieldValueThunk(com::Object*, const void*, std::span<com::Variant>, com::Variant*);
  // Value's work, inline where a field reads its cell; ValueOff for what is not a plain
  // current row's cell.
  com::Variant CellValue(std::size_t column) const;
  com::Variant ValueOff(std::size_t column) const;
  void RequireOpen() const;
  void RequireCurrent() const;
  void RequireUpdatable() const;
  std::size_t ColumnOf(const com::Variant& index) const;
  std::size_t CurrentRow() const;
  // Runs `text` (the provider's dialect, or a table's name when `table`) and loads its rows.
  void Run(const std::string& text, std::vector<com::Variant> params, bool table = false);
  void Load(detail::ResultSet&& rows);
  // A forward-only walk's next block of rows in place of the last; at its end, no rows left.
  void NextBlock();
  // Refuses what a forward-only walk cannot do.
  void RequireScrollable() const;
  void Rebuild();
  void FinishPendingEdit();
  void WriteEdit(std::size_t row, const std::vector<com::Variant>& values,
                 const std::vector<bool>& changed);
  void WriteInsert(std::vector<com::Variant>& values, const std::vector<bool>& changed);
  void WriteDelete(std::size_t row);
  void SendPending();
  bool Immediate() const;
  bool Matches(std::size_t row, const std::string& criteria) const;
  std::vector<std::size_t> SelectColumns(const com::Variant& fields) const;

  std::shared_ptr<detail::RecordData> data_;
  std::vector<std::size_t> order_;  // visible rows, in sort order
  std::int64_t pos_ = 0;            // index into order_; -1 before the first
  bool open_ = false;
  bool justDeleted_ = false;        // the current row was deleted; MoveNext stays put once

  enum class Edit { None, InProgress, Add };
  Edit edit_ = Edit::None;
  std::vector<com::Variant> buffer_;
  std::vector<bool> changed_;

  com::ComPtr<Connection> connection_;
  com::ComPtr<ado::Fields> fields_;
  std::string source_;
  std::string runText_;             // the statement (or table) as run, for Requery
  bool runTable_ = false;
  std::vector<com::Variant> params_;
  com::Variant filter_ = com::Variant(std::int32_t{0});
  std::string sort_;
  std::int32_t cursorLocation_ = adUseServer;
  std::int32_t cursorType_ = adOpenForwardOnly;
  std::int32_t lockType_ = adLockReadOnly;
  std::int32_t pageSize_ = 10;
  std::int32_t maxRecords_ = 0;
  // A forward-only walk (OpenForwardOnly): the engine's stream while rows are left, the rows
  // of the blocks before the one held, and the result's count once asked.
  bool streamed_ = false;
  std::unique_ptr<detail::RowStream> stream_;
  std::size_t blockRows_ = 0;
  std::int64_t rowsBefore_ = 0;
  mutable std::int64_t streamCount_ = -1;
};

}  // namespace ado
