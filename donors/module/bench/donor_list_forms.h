// The donor list's page by hand: shared by the donor list benchmark and the first pages one.
// Header-only.
#pragma once

#include <string>
#include <vector>

#include "sql/translator.h"

namespace donors::module::bench {

// The page's statement by hand: as the list writes it (in the server's dialect there), and its
// 50 keys found first in the display-name order and then their rows.
inline std::vector<std::string> HandForms(const std::string& page, bool server) {
  const std::string sql = server ? sql::Translate(page, sql::Dialect::TSql, sql::Target::PostgreSQL) : page;
  const std::size_t from = page.find(" FROM "), order = page.find(" ORDER BY ");
  const std::string top = page.substr(0, page.find(" id, "));  // "SELECT TOP n"
  const std::string keys = top + " id" + page.substr(from);
  std::string keysFirst = page.substr(0, order) + " AND id IN (" + keys + ")" + page.substr(order);
  keysFirst.replace(0, top.size(), "SELECT");
  return {sql, server ? sql::Translate(keysFirst, sql::Dialect::TSql, sql::Target::PostgreSQL) : keysFirst};
}

}  // namespace donors::module::bench
