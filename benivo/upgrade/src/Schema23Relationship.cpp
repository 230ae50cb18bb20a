// Step 8 of the schema-23 step: when the user asked for it, the organization relationship of
// schema 22 becomes a drop-down custom field: the first hidden donor field among 7 to 12 (in
// field order) is taken, its list is filled from the relationships keeping their keys, and every
// donor gets its item (organizations their old relationship, everybody else item 1).
//
// The field's definition row is written here rather than through the custom fields service: at
// schema 22 the definitions table lacks the category column the service writes. The order is
// renumbered as the service does when a hidden field is taken into use: the visible fields first,
// the field taken next, then the hidden ones.
#include <vector>

#include "ado/row_reader.h"
#include "procedures/common.h"
#include "upgrade/Schema23.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

std::int32_t Whole(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.ToInt32(); }
bool Shown(const com::Variant& v) { return !v.IsNull() && !v.IsEmpty() && v.ToBool(); }

std::vector<std::int32_t> FieldIds(const std::string& condition) {
  std::vector<std::int32_t> ids;
  ado::RowReader rows(GetDataSet("SELECT id FROM donor_field_metadata WHERE " + condition + " ORDER BY [order], id"));
  for (; !rows.AtEnd(); rows.MoveNext()) ids.push_back(Whole(rows.Value(std::size_t{0})));
  return ids;
}

}  // namespace

void Schema23Run::CopyRelationshipField() {
  if (Option("relationship") != "custom") return;
  com::Variant chosen;
  {
    ado::RowReader rows(GetDataSet("SELECT id, visible FROM donor_field_metadata ORDER BY [order], id"));
    for (; !rows.AtEnd() && chosen.IsEmpty(); rows.MoveNext()) {
      const std::int32_t id = Whole(rows.Value(std::size_t{0}));
      if (id >= 7 && id <= 12 && !Shown(rows.Value(std::size_t{1}))) chosen = rows.Value(std::size_t{0});
    }
  }
  if (chosen.IsEmpty()) return;
  const std::string list = NumberedName("donor_list_custom", chosen, 7, 12);
  const std::string column = NumberedName("FKCustom", chosen, 7, 12);
  const std::string n = std::to_string(Whole(chosen));
  std::int32_t order = 1;
  for (std::int32_t id : FieldIds("NOT visible = 0 AND id <> " + n))
    Execute("UPDATE donor_field_metadata SET [order] = " + std::to_string(order++) + " WHERE id = " + std::to_string(id));
  Execute("UPDATE donor_field_metadata SET visible = -1, [type] = 2, caption = 'Organization Relationship', "
          "[description] = 'Organization Relationship from Benivo 2006', [default] = '1', [order] = " +
          std::to_string(order++) + " WHERE id = " + n);
  for (std::int32_t id : FieldIds("visible = 0 AND id <> " + n))
    Execute("UPDATE donor_field_metadata SET [order] = " + std::to_string(order++) + " WHERE id = " + std::to_string(id));
  relationshipField_ = Whole(chosen);
  Execute("DELETE FROM " + list);
  Execute("UPDATE donor_donors SET " + column + " = 1");
  Execute("UPDATE donor_donors INNER JOIN donor_ext_orgs ON donor_donors.id = donor_ext_orgs.FKdonorId SET donor_donors." +
          column + " = [donor_ext_orgs]![FKrelationship]");
  {
    ado::RowReader rows(GetDataSet("SELECT * FROM donor_list_relationships"));
    if (!rows.AtEnd()) {
      const std::size_t id = rows.Column("id"), value = rows.Column("Value"), description = rows.Column("description"),
                        isDefault = rows.Column("Default"), position = rows.Column("Order"),
                        visible = rows.Column("visible");
      for (; !rows.AtEnd(); rows.MoveNext()) {
        auto text = [&](std::size_t c) {
          const com::Variant v = rows.Value(c);
          return VToSQL(v.IsNull() ? com::Variant(std::string()) : v, icSTRING);
        };
        Execute("INSERT INTO " + list + " ([Id], [Value], [Description], [Default], [Order], [Visible]) VALUES (" +
                VToSQL(rows.Value(id), icNUMBER) + "," + text(value) + "," + text(description) + "," +
                VToSQL(rows.Value(isDefault), icNUMBER) + "," + VToSQL(rows.Value(position), icNUMBER) + "," +
                VToSQL(rows.Value(visible), icBOOLEAN) + ")");
      }
    }
  }
  Execute("UPDATE donor_donors SET " + column + " = 1 WHERE (donor_donors." + column + " = 0 Or donor_donors." + column +
          " IS NULL)");
  Report("Donors", "The organization relationship field was copied to a custom field.");
}

}  // namespace benivo::modUpgrade
