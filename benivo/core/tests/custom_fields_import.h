// The custom fields of the import tests and the import road: the database's fields in use and a
// file of new donors that fills them.
#pragma once

namespace benivo::testcore {

// Custom fields in use: the donors' "Level" (a drop-down list holding "Gold", its table as the
// database was made with it), "Volunteer" (a check box) and "Joined" (a date), and the gifts' "Tribute" (a text).
inline constexpr const char* kCustomFieldsInUse[] = {
    "UPDATE donor_field_metadata SET caption = 'Level', visible = -1, [order] = 1 WHERE id = 100",
    "UPDATE donor_field_metadata SET caption = 'Volunteer', [type] = 6, visible = -1, [order] = 2 WHERE id = 2",
    "UPDATE donor_field_metadata SET caption = 'Joined', visible = -1, [order] = 3 WHERE id = 50",
    "UPDATE donor_field_gifts_metadata SET caption = 'Tribute', visible = -1 WHERE id = 3",
    "INSERT INTO donor_list_custom100 ([value], [description], [order], [default], visible) VALUES ('Gold', '', 1, 0, -1)"};
// New donors with a gift each, accented texts, a list entry in another case than the list's and
// one the list does not have, check box values, a leap day and a day 2027 does not have.
inline constexpr const char* kCustomFieldsCsv =
    "First,Last,Amount,Level,Volunteer,Joined,Tribute\r\n"
    "Zoé,Adam,10,gold,yes,2028-02-29,En mémoire de Renée\r\n"
    "André,Martin,20,Argent,no,,Für Éloïse\r\n"
    "Bo,Ng,5,gold,Y,2027-02-29,x\r\n"
    "Cy,Ode,7,ARGENT,,,\r\n";
inline constexpr const char* kCustomFieldsColumns =
    "first=First\nlast=Last\namount=Amount\ncustom100=Level\ncustom2=Volunteer\ncustom50=Joined\ngiftcustom3=Tribute";
inline constexpr const char* kCustomFieldsLines =
    "Row 1: Zoé Adam 10\timported\t\nRow 2: André Martin 20\timported\t\n"
    "Row 3: Bo Ng 5\tnot imported\tThe value \"2027-02-29\" of the custom field \"Joined\" is not a valid date.\n"
    "Row 4: Cy Ode 7\timported\t\n";

}  // namespace benivo::testcore
