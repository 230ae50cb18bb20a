// The letter categories list and its registration.
#include "schema/LetterCategories.h"

namespace benivo::schema {

ListRegistration LetterCategoriesRegistration() {
  ListRegistration r;
  r.displayName = "Letter Categories";
  r.key = "lettercategories";
  r.description = "Categories for letter templates";
  r.table = "donor_mailing_template_categories";
  r.special = true;
  r.defaultValue = 0;
  r.updateQuery1 = "UPDATE donor_mailing_templates SET FKcategory = ## WHERE Fkcategory=%%";
  return r;
}

// "Uncategorized" comes first so that it is item 1, where every letter is filed.
LookupList LetterCategoriesList() {
  LookupList list;
  list.table = "donor_mailing_template_categories";
  list.extraColumns = {{"reserved", "Reserved", "[bit] NOT NULL", "YESNO", "((0))", ColumnPlace::AfterVisible}};
  list.seedOrderFirst = true;
  list.seedRows = {{"Uncategorized", true, 4, true, {}},
                   {"Welcome Letters", false, 1, true, {}},
                   {"Thank-You Letters", false, 2, true, {}},
                   {"Receipts", false, 3, true, {}},
                   {"Archived Letters", false, 5, true, {}}};
  return list;
}

}  // namespace benivo::schema
