// The row sources new databases share with the step to schema 31 (see RowSources.h). The file's
// joins are wrapped left to right, as the step writes all its row sources.
#include "schema/RowSources.h"

#include "schema/ViewSql.h"

namespace benivo::schema {

// Builds two named queries over gift payments, each as a complete CREATE statement for the chosen
// dialect. The server gets a view, while the file gets a stored procedure. SharedRowSources only
// returns the texts; InstallSharedRowSources drops and recreates each source in turn. The two
// queries do not depend on each other.
RowSource IntegrationInformation(bool server) {
  const ViewSql sql{server};
  // A left join that finds nothing yields Null, which this turns into empty text. The file's
  // IsNull only tests its argument, so the expression has to appear twice there.
  const auto empty = [&](const std::string& x, const char* as) {
    return (server ? "ISNULL(" + x + ", '')" : "IIf(IsNull(" + x + "),''," + x + ")") + " AS " + as;
  };
  // The one row source whose file text keeps "LEFT OUTER JOIN".
  FromClause from(sql, "donor_gifts_payments");
  // Payments without a team, event or fundraiser stay in the result.
  from.LeftOuter("varedidadid_teams", "donor_gifts_payments.VaredIdadidTeamId = varedidadid_teams.id")
      .LeftOuter("varedidadid_events", "donor_gifts_payments.VaredIdadidEventId = varedidadid_events.id")
      .LeftOuter("donor_donors", "donor_gifts_payments.FundraiserId = donor_donors.id");
  const std::string name = "vw_varedidadid_donation_information";
  // The WHERE leaves out payments whose source is empty or Null.
  return {name, (server ? "CREATE VIEW " : "CREATE PROCEDURE ") + name + " AS SELECT " +
                    empty("varedidadid_teams.value", "VaredIdadidTeam") + ", " +
                    empty("varedidadid_events.value", "VaredIdadidEvent") + ", " +
                    empty("donor_donors.display", "VaredIdadidFundraiser") +
                    ", donor_gifts_payments.id AS FKVaredIdadidPaymentId FROM " + from.Text() +
                    " WHERE (donor_gifts_payments.VaredIdadidSource <> '')"};
}

// Works from the inside out: rpc totals the payments in each profile's period, rps compares that
// with the expected amount, and rpr totals payments over all time. The outer query left-joins rps
// and rpr, so every profile appears, even without payments.
RowSource RecurringProfiles(bool server) {
  auto zero = [&](const std::string& x) {
    return server ? "IsNull(" + x + ",0)" : "IIf(IsNull(" + x + "),0," + x + ")";
  };
  const std::string received = server ? "IsNull(SUM(dgp.ActualAmount),0)"
                                      : "IIf(IsNull(SUM(dgp.ActualAmount)),0,SUM(dgp.ActualAmount))";
  // Removes the time of day: converting the float to an integer drops the fraction, so 45000.75
  // becomes 45000, midnight of the same day. Without this, an evening payment on the last day of a
  // period would fall after currentPeriodEnd.
  const std::string day = server ? "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME, dgp.actualDate))))"
                                 : "DateValue(dgp.actualDate)";
  // The server's IsDate returns a number, which cannot stand alone as a condition, hence the
  // comparison with 0.
  const std::string dated = server ? "(NOT IsDate(dgp.actualDate)=0)" : "IsDate(dgp.actualDate)";
  const std::string today = server ? "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate())))" : "Date()";
  const std::string rpc =
      "SELECT drdp.Id, " + received +
      " AS ReceivedAmount FROM (donor_recurring_donation_profiles AS drdp INNER JOIN donor_gifts_payments AS dgp ON "
      "drdp.Id=dgp.FKRecurringProfileId) INNER JOIN donor_gifts AS dg ON dgp.GiftId=dg.Id WHERE dg.deleted=0 And " +
      dated + " And " + day + ">=drdp.currentPeriodStart And " + day + "<=drdp.currentPeriodEnd GROUP BY drdp.Id";
  // Never goes below zero: an amount of 100 with 30 received leaves 70, and with 120 received
  // leaves 0.
  const std::string outstanding =
      server ? "CASE WHEN drdp.Amount-IsNull(RPC.ReceivedAmount,0)>0 THEN drdp.Amount-IsNull(RPC.ReceivedAmount,0) ELSE 0 END"
             : "IIf(drdp.Amount-IIf(IsNull(RPC.ReceivedAmount),0,RPC.ReceivedAmount)>0,drdp.Amount-IIf(IsNull(RPC."
               "ReceivedAmount),0,RPC.ReceivedAmount),0)";
  // Only profiles whose current period includes today get a row. For the others the outer query
  // shows 0 as expected, received and outstanding.
  const std::string rps = "SELECT drdp.Id, drdp.Amount AS profileCurrentExpected, " + zero("RPC.ReceivedAmount") +
                          " AS profileCurrentReceived, " + outstanding +
                          " AS profileCurrentOutstanding FROM donor_recurring_donation_profiles AS drdp LEFT JOIN (" + rpc +
                          ") AS RPC ON drdp.Id=RPC.Id WHERE " + today + ">=drdp.currentPeriodStart And " + today +
                          "<=drdp.currentPeriodEnd";
  // Has no period limit. A profile without dated payments has no row here, so its total becomes 0
  // while its first and last payment dates stay Null.
  const std::string rpr = "SELECT drdp.Id, " + received +
                          " AS profileTotalReceived, MIN(dgp.ActualDate) AS profileFirstPaymentDate, MAX(dgp.ActualDate) AS "
                          "profileLastPaymentDate FROM (donor_recurring_donation_profiles drdp INNER JOIN "
                          "donor_gifts_payments dgp ON drdp.Id=dgp.FKRecurringProfileId) INNER JOIN donor_gifts dg ON "
                          "dgp.GiftId=dg.Id WHERE dg.deleted=0 AND " +
                          dated + " GROUP BY drdp.Id";
  const std::string head = server ? "CREATE VIEW dbo.vw_donor_recurring_donation_profiles AS SELECT "
                                  : "CREATE PROCEDURE vw_donor_recurring_donation_profiles AS SELECT ";
  // On the server, drdp.* is fixed when the view is created, so a column added to the profiles
  // table later shows up only after the view is recreated.
  return {"vw_donor_recurring_donation_profiles",
          head + "drdp.*, " + zero("RPS.profileCurrentExpected") + " AS profileCurrentExpected, " +
              zero("RPS.profileCurrentReceived") + " AS profileCurrentReceived, " + zero("RPS.profileCurrentOutstanding") +
              " AS profileCurrentOutstanding, " + zero("RPR.profileTotalReceived") +
              " AS profileTotalReceived, RPR.profileFirstPaymentDate, RPR.profileLastPaymentDate FROM "
              "((donor_recurring_donation_profiles AS drdp LEFT JOIN (" +
              rps + ") AS RPS ON drdp.Id=RPS.Id) LEFT JOIN (" + rpr + ") AS RPR ON drdp.Id = RPR.Id);"};
}

std::vector<RowSource> SharedRowSources(bool server) { return {IntegrationInformation(server), RecurringProfiles(server)}; }

void InstallSharedRowSources(const Target& target) {
  for (const auto& source : SharedRowSources(target.server)) {
    // The drop uses the source's name field, which must match the name inside the CREATE text. It
    // goes through TryExecute because the source may not exist yet.
    target.TryExecute("DROP VIEW " + source.name);
    target.Execute(source.create);
  }
}

}  // namespace benivo::schema
