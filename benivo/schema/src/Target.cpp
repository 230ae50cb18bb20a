// The installers' statements on their target, and the literals they are written with.
#include "schema/Target.h"

#include "ado/constants.h"
#include "com/error.h"
#include "procedures/common.h"
#include "procedures/international.h"
#include "schema/Literals.h"

namespace benivo::schema {

bool IsNotFound(const std::exception& error) {
  const auto* com = dynamic_cast<const com::ComError*>(&error);
  return com && com->hr() == ado::DB_E_NOTABLE;
}

bool Target::TryExecute(const std::string& sql) const {
  try {
    Execute(sql);
    return true;
  } catch (const std::exception& e) {
    if (tolerated != Tolerated::AnyFailure && !IsNotFound(e)) throw;
    return false;  // what it drops is not there, or stays for the statement after it to meet
  }
}

void Target::ExecuteIgnoringErrors(const std::string& sql) const {
  try {
    Execute(sql);
  } catch (const std::exception&) {
  }
}

std::string Text(const std::string& text) { return modCommon::ExactTextLiteral(text); }

// A file stores a set yes/no as -1, the server as 1.
std::string Bool(bool server, bool value) { return value ? (server ? "1" : "-1") : "0"; }

std::string Number(std::int32_t n) { return Number(com::Variant(n)); }

std::string Number(const com::Variant& n) { return modCommon::VToSQL(n, icNUMBER); }

std::string DateTime(bool server, double days) {
  const std::string text = modInternational::DateTimeToString(com::Date{days});
  return server ? "'" + text + "'" : "#" + text + "#";
}

}  // namespace benivo::schema
