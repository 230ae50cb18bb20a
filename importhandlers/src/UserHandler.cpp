/*
 * Turns a sign-in or full name from a source row into the user's id in the destination, adding the
 * user when none matches. Load fills the name caches from INTERNAL_users, and GetValue fills them
 * on first use and again when the destination changes. A name missing from both goes to
 * InsertUser, which checks the right, writes two tables in one transaction and then caches the new
 * id, so later rows with that name need no query.
 */
#include "importhandlers/UserHandler.h"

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

constexpr std::int32_t kAdministrator = 4;

// True when the signed-in user may administer users, as the security provider's AddUser asks.
bool MayAddUsers() {
  // Without an application there is no signed-in user to check, so the answer is no. A failing
  // property read below ends the same way.
  auto app = benivo::modQuorvane::GetApplication();
  if (!app) return false;
  try {
    const com::Variant user = com::Get(com::Get(com::Variant(app.get()), "Security"), "CurrentUser");
    return user.IsObject() && user.ToDispatch() && com::Get(user, "Role").ToInt32() == kAdministrator;
  } catch (const com::ComError&) {
    return false;
  }
}

// A warning that can't be written is only noted, so a context without a working trace log doesn't
// stop the import.
void TraceWarning(const com::Variant& context, const std::string& message) {
  try {
    com::Call(com::Get(context, "TraceLog"), "TraceWarning", std::int32_t{0}, message);
  } catch (const com::ComError& e) {
    NoteError(e, "TraceWarning");
  }
}

}  // namespace

const com::DispatchTable& cUser::Table() const {
  using C = cUser;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("cUser");
    COM_FIELD(b, C, "UserId", UserId);
    COM_FIELD(b, C, "Signin", Signin);
    COM_FIELD(b, C, "SavedToDb", SavedToDb);
    return b.Done();
  }();
  return table;
}

// Makes both collections anew. They must exist before Load or GetValue runs, since both use them
// without a null check.
void cUserHandler::Reset() {
  users_ = com::MakeObject<com::Collection>();
  fullNames_ = com::MakeObject<com::Collection>();
  loaded_ = false;
}

void cUserHandler::Remember(const std::string& key, std::int32_t id, com::Collection& into) {
  if (key.empty() || into.Exists(key)) return;  // an empty name matches nobody; the first of equals is kept
  auto user = com::MakeObject<cUser>();
  user->Signin = key;
  user->UserId = id;
  into.Add(com::Variant(static_cast<com::IDispatch*>(user.get())), key);
}

void cUserHandler::Load(const com::Variant& context, const std::string& destination) {
  // Cleared first and set again only after the last row, so a load that fails midway is repeated
  // by the next GetValue instead of leaving a partial cache in use.
  loaded_ = false;
  users_->Clear();
  fullNames_->Clear();
  DestinationConnection cn(context, destination);
  auto rs = cn.Query("SELECT * FROM INTERNAL_users");
  auto fields = rs->GetFields();
  // InsertUser reads this flag too, to choose its columns, so a load must come before any insert.
  hasSignin_ = false;
  for (std::int32_t i = 0; i < fields->Count(); ++i)
    if (com::ToLower(fields->Item(com::Variant(i))->Name()) == "signin") hasSignin_ = true;
  for (; !rs->EOF_(); rs->MoveNext()) {
    auto row = rs->GetFields();
    const std::int32_t id = row->Item(com::Variant("userid"))->Value().ToInt32();
    // Without a sign-in column the full name is the user's sign-in, and the cache holds it.
    if (hasSignin_) Remember(benivo::ValueText(row->Item(com::Variant("signin"))->Value()), id, *users_);
    Remember(benivo::ValueText(row->Item(com::Variant("fullName"))->Value()), id, hasSignin_ ? *fullNames_ : *users_);
  }
  rs->Close();
  loadedDsn_ = destination;
  loaded_ = true;
}

// Returns the new id, or nothing when the right is missing; a database failure is rolled back and
// thrown on. The user is created with the given name as full name too, role 2 and inactive.
std::optional<std::int32_t> cUserHandler::InsertUser(const com::Variant& context, const std::string& signin) {
  if (!MayAddUsers()) {
    TraceWarning(context, "The user \"" + signin + "\" was not added: you may not add users.");
    return std::nullopt;
  }
  DestinationConnection cn(context, State().destinationDsn);
  const std::string name = SqlText(signin);
  std::int32_t id = 0;
  cn->BeginTrans();
  try {
    cn.Run(std::string("INSERT INTO INTERNAL_users (") + (hasSignin_ ? "[signin], " : "") +
           "[fullName], [roleId], [active]) VALUES (" + (hasSignin_ ? name + ", " : "") + name + ", 2, " +
           SqlBool(cn, false) + ")");
    // Must be read before the next INSERT on this connection, which could replace the identity
    // value.
    id = cn.Scalar("SELECT @@IDENTITY").ToInt32();
    const com::Variant last = cn.Scalar("SELECT MAX([order]) FROM donor_list_assignedto");
    // The new entry goes last: a highest order of 7 gives 8, and an empty table, whose MAX is
    // Null, gives 1.
    const std::int64_t order = last.IsNumber() ? static_cast<std::int64_t>(last.ToDouble()) + 1 : 1;
    const std::string yes = SqlBool(cn, true);
    cn.Run("INSERT INTO donor_list_assignedto ([value], [description], [order], [default], [visible], [FKuserid]) "
           "VALUES (" + name + ", '', " + SqlNumber(order) + ", " + yes + ", " + yes + ", " + SqlNumber(id) + ")");
    cn->CommitTrans();
  } catch (...) {
    // A failing rollback is swallowed so that the caller sees the error that caused it.
    try {
      cn->RollbackTrans();
    } catch (const com::ComError&) {
    }
    throw;
  }
  // Cached only after the commit, so a rolled-back id is never handed out.
  Remember(signin, id, *users_);
  if (hasSignin_) Remember(signin, id, *fullNames_);
  return id;
}

com::Variant cUserHandler::GetValue(const com::Variant& context, const com::Variant& oSource, const std::string&,
                                    std::int16_t, std::int16_t, const std::string&, const std::string&,
                                    const std::string& sParam3, std::int16_t, const com::Variant& defaultValue) {
  const std::string& dsn = CopyDestination(context);
  if (com::ToUpper(sParam3) == "?IGNORE?" || importMode_ != 3) return com::Variant(benivo::ValueText(defaultValue));
  const std::string signin = SourceValue(oSource, sParam3).ToString();  // a Null has no sign-in: it fails
  // The caches belong to one destination; ids from another would point at the wrong users.
  if (!loaded_ || loadedDsn_ != dsn) Load(context, dsn);
  // The name is looked up and added trimmed: the text literal stores it trimmed, so a name kept
  // with its blanks would miss its own row at the next import and be added again.
  const std::string trimmed = benivo::TrimBlanks(signin);
  if (trimmed.empty()) {
    // The default as a whole number, rounded as a number converts (half to even), else 0.
    const auto number = ReadNumber(defaultValue);
    // With a blank name, a default of 2.5 gives 2, 3.5 gives 4 and a text that is no number gives
    // 0.
    return com::Variant(number ? com::Variant(*number).ToInt32() : std::int32_t{0});
  }
  // Sign-ins go first: a value that is one user's sign-in and another's full name gives the first
  // user's id.
  const com::Variant* found = users_->Find(trimmed);
  if (!found) found = fullNames_->Find(trimmed);
  // The cast result is used unchecked, which relies on Remember putting nothing but cUser objects
  // into the caches.
  if (found) return com::Variant(dynamic_cast<cUser*>(found->ToDispatch().get())->UserId);
  // A user not added (refused, or the insert failed) gives 0; the next equal sign-in tries again.
  try {
    if (const auto id = InsertUser(context, trimmed)) return com::Variant(*id);
  } catch (const std::exception& e) {
    NoteError(e, "GetValue");
  }
  return com::Variant(std::int32_t{0});
}

const com::DispatchTable& cUserHandler::Table() const {
  using C = cUserHandler;
  // NewEnum is entered twice, as the collection's enumerator and as a property that can be read by
  // name.
  static const auto table = com::DispatchTable::Build<C>("cUserHandler")
                                .Method("DoAction", &C::DoAction)
                                .Method("GetValue", &C::GetValue)
                                .Method("LoadUsers", &C::LoadUsers)
                                .Method("Init", &C::Init)
                                .Method("Remove", &C::Remove)
                                .Method("Item", &C::Item)
                                .Get("Count", &C::Count)
                                .NewEnum(&C::NewEnum)
                                .Get("NewEnum", &C::NewEnum)
                                .Method("Reset", &C::Reset)
                                .Done();
  return table;
}

}  // namespace bvhandler
