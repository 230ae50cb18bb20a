// Step 5 of the schema-23 step: the name and organization fields that schema 22 kept in the two
// extension tables are copied into the donor row, organizations take the person fields of their
// primary contact, and organizations get their mailing texts as the user chose ("overwrite": the
// contact's own; "benivo": built from the contact's name fields).
#include "ado/row_reader.h"
#include "procedures/common.h"
#include "upgrade/NameBuilders.h"
#include "upgrade/Schema23.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

namespace {

// The organizations that have a primary contact, joined to the contact's donor row (donor_pc).
constexpr const char* kOrganizationsWithContact =
    "(donor_donors INNER JOIN donor_ext_orgs ON donor_donors.id = donor_ext_orgs.FKdonorId) "
    "INNER JOIN donor_donors AS donor_pc ON donor_ext_orgs.FKprimaryContact = donor_pc.id";

// Null and empty columns both become the empty text, so the name parts built below hold plain
// strings whatever the row lacks.
std::string TextOf(const com::Variant& value) {
  return value.IsNull() || value.IsEmpty() ? std::string() : value.ToDisplayString();
}

}  // namespace

// The order of the statements carries the result: each donor row is filled from its extension
// table first, and later statements read those filled rows through a second join on donor_donors.
// Moving a later copy ahead of its source would spread the values the rows held before this step.
void Schema23Run::CopyInitialData() {
  Execute("UPDATE donor_donors INNER JOIN donor_ext_inds ON donor_donors.id = donor_ext_inds.FKdonorId SET "
          "donor_donors.fName = donor_ext_inds.fname, donor_donors.mName = donor_ext_inds.mName, "
          "donor_donors.lName = donor_ext_inds.lName, donor_donors.title = donor_ext_inds.title, "
          "donor_donors.suffix = donor_ext_inds.suffix, donor_donors.nickname = donor_ext_inds.nickname, "
          "donor_donors.gender = donor_ext_inds.gender, donor_donors.maritalStatus = donor_ext_inds.maritalStatus, "
          "donor_donors.jobTitle = donor_ext_inds.jobTitle, donor_donors.department = donor_ext_inds.department, "
          "donor_donors.profession = donor_ext_inds.profession, donor_donors.managerName = donor_ext_inds.managerName, "
          "donor_donors.assistantName = donor_ext_inds.assistantName, "
          "donor_donors.FKcontactType = donor_ext_inds.FKcontactType");
  // Option gives lower-case text, or the empty text when the page holds no string, so the literals
  // compared here must be lower case. Without "fnln" the display names stay as they are.
  if (Option("nameformat") == "fnln") Execute("UPDATE donor_donors SET donor_donors.display = donor_donors.friendlyDisplay");
  Execute("UPDATE donor_donors SET donor_donors.pictureExt = ''");
  // Has to come before the next statement, which reads companyname from the organization's donor
  // row and not from donor_ext_orgs.
  Execute("UPDATE donor_donors INNER JOIN donor_ext_orgs ON donor_donors.id = donor_ext_orgs.FKdonorId SET "
          "donor_donors.companyname = donor_ext_orgs.name, donor_donors.url = donor_ext_orgs.url, "
          "donor_donors.matchdescription = donor_ext_orgs.matchdescription, "
          "donor_donors.acceptsmatch = donor_ext_orgs.acceptsmatch");
  // Example: donor 40 is an organization named "Hill School" and donor 7 has FKorg 40. The
  // statement above sets companyname on row 40, and this one copies it to row 7. A person whose
  // FKorg matches no donor drops out of the inner join and keeps the companyname already there.
  Execute("UPDATE (donor_donors INNER JOIN donor_ext_inds ON donor_donors.id = donor_ext_inds.FKdonorId) "
          "INNER JOIN donor_donors AS donor_org ON donor_ext_inds.FKorg = donor_org.id "
          "SET donor_donors.companyname = donor_org.companyname");
  // Reads the contact's donor row, which the first statement filled from donor_ext_inds. The
  // contact's values replace the organization's even where they are null; organizations without a
  // matching primary contact are left alone.
  Execute(std::string("UPDATE ") + kOrganizationsWithContact +
          " SET donor_donors.title = donor_pc.title, donor_donors.fName = donor_pc.fName, "
          "donor_donors.mName = donor_pc.mName, donor_donors.lName = donor_pc.lName, "
          "donor_donors.suffix = donor_pc.suffix, donor_donors.jobtitle = donor_pc.jobtitle, "
          "donor_donors.department = donor_pc.department, donor_donors.profession = donor_pc.profession, "
          "donor_donors.managername = donor_pc.managername, donor_donors.assistantname = donor_pc.assistantname");
  // Any answer other than the two tested below, a missing one included, leaves the mailing texts
  // of the organizations unchanged.
  const std::string mailing = Option("orgmailing");
  if (mailing == "overwrite") {
    Execute(std::string("UPDATE ") + kOrganizationsWithContact +
            " SET donor_donors.salutationFormal = donor_pc.salutationFormal, "
            "donor_donors.salutationInformal = donor_pc.salutationInformal, "
            "donor_donors.addresseeFormal = donor_pc.addresseeFormal, "
            "donor_donors.addresseeInformal = donor_pc.addresseeInformal");
    return;
  }
  if (mailing != "benivo") return;
  // The name fields come from the organization's own row, where the contact's were copied above;
  // donor_pc is joined only to leave out organizations without a primary contact.
  ado::RowReader rows(GetDataSet(
      "SELECT dd.id, dd.title, dd.fname, dd.mname, dd.lname, dd.suffix, dd.companyname "
      "FROM (donor_donors AS dd INNER JOIN donor_ext_orgs ON dd.id = donor_ext_orgs.FKdonorId) "
      "INNER JOIN donor_donors AS donor_pc ON donor_ext_orgs.FKprimaryContact = donor_pc.id"));
  const std::size_t id = rows.Column("id"), title = rows.Column("title"), first = rows.Column("fname"),
                    middle = rows.Column("mname"), last = rows.Column("lname"), suffix = rows.Column("suffix"),
                    company = rows.Column("companyname");
  for (; !rows.AtEnd(); rows.MoveNext()) {
    // Made anew for each row, so no name part carries over from the previous organization.
    NameParts parts;
    parts.outputFormat = kOutputOrganization;
    parts.Prefix = TextOf(rows.Value(title));
    parts.FirstName = TextOf(rows.Value(first));
    parts.MiddleName = TextOf(rows.Value(middle));
    parts.LastName = TextOf(rows.Value(last));
    parts.Suffix = TextOf(rows.Value(suffix));
    parts.CompanyName = TextOf(rows.Value(company));
    // All four texts are built from the same parts and written in one statement, limited by key to
    // this organization.
    Execute("UPDATE donor_donors SET salutationFormal = " + VToSQL(com::Variant(GetFormalSalutation(parts)), icSTRING) +
            ", salutationInformal = " + VToSQL(com::Variant(GetInformalSalutation(parts)), icSTRING) +
            ", addresseeFormal = " + VToSQL(com::Variant(GetFormalAddressee(parts)), icSTRING) +
            ", addresseeInformal = " + VToSQL(com::Variant(GetInformalAddressee(parts)), icSTRING) +
            " WHERE donor_donors.Id = " + VToSQL(rows.Value(id), icNUMBER));
  }
}

}  // namespace benivo::modUpgrade
