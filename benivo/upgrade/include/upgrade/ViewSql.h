// The views' idioms per dialect (schema/ViewSql.h), shared with new databases.
#pragma once

#include "schema/ViewSql.h"

namespace benivo::modUpgrade {

using schema::FromClause;
using schema::Numbered;
using schema::SelectList;
using schema::ViewSql;

}  // namespace benivo::modUpgrade
