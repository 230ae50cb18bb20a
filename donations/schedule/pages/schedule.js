// What the pledge-payment pages of the gift wizard share: the pledge's schedule from the
// dialog clipboard ("allPayments", "nextPayment"), money in whole cents, dates handed to the
// program as it reads them (month/day/year; the user reads and types them in the short-date
// form of donation.js), and the share of the money received that each covered expected payment
// takes ("workingAmount"), which always adds up to the money received.
function allPayments() { return clipValue("allPayments"); }
function nextPayment() { return clipValue("nextPayment"); }
function schedule() {
  var all = allPayments();
  return all ? each(all.List) : [];
}
function centsOf(amount) { return Math.round(Number(amount || 0) * 100); }
function received() { return centsOf(nextPayment().actualAmount); }
function expected() { return centsOf(nextPayment().ExpectedAmount); }
function sameObject(a, b) { return a && b && Number(a.id) === Number(b.id); }
function isOpen(p) { return !p.Deleted && !p.ActualDate; }
function dayOf(d) { return d instanceof Date ? d : (d ? new Date(d) : null); }
// The date as the program reads it back whatever the user's settings, year-month-day.
function dateText(d) {
  d = dayOf(d);
  return d ? d.getFullYear() + "-" + ("0" + (d.getMonth() + 1)).slice(-2) + "-" + ("0" + d.getDate()).slice(-2) : "";
}
// `months` later, on the same day or the month's last day when it is shorter (31 Jan → 29 Feb).
function addMonths(d, months) {
  d = dayOf(d);
  var y = d.getFullYear(), m = d.getMonth() + months;
  var last = new Date(y, m + 1, 0).getDate();
  return new Date(y, m, Math.min(d.getDate(), last));
}
// The open expected payments after the next payment, in date order (list order among equal dates).
function laterOpen() {
  var next = nextPayment(), seen = false, out = [];
  schedule().forEach(function (p, i) {
    if (sameObject(p, next)) { seen = true; return; }
    if (isOpen(p)) out.push({ p: p, i: i });
  });
  out.sort(function (a, b) {
    var d = dayOf(a.p.ExpectedDate) - dayOf(b.p.ExpectedDate);
    return d !== 0 ? d : a.i - b.i;
  });
  return out.map(function (x) { return x.p; });
}
// The day a new expected payment for an unpaid balance falls due: a month after the latest
// expected payment of the schedule.
function balanceDueDate() {
  var latest = null;
  schedule().forEach(function (p) {
    var d = dayOf(p.ExpectedDate);
    if (!p.Deleted && d && (!latest || d > latest)) latest = d;
  });
  return addMonths(latest || new Date(), 1);
}
// Shares the money received out over the next payment and the open payments after it, each
// taking what it expects until the money runs out; money beyond every open payment stays with
// the last one covered. Writes each payment's workingAmount (0 for those not covered) and
// answers the amount the last covered payment still lacks.
function coverPayments() {
  var next = nextPayment(), left = received(), lacking = 0;
  schedule().forEach(function (p) { p.workingAmount = 0; });
  var covered = [next].concat(laterOpen());
  for (var i = 0; i < covered.length && left > 0; i++) {
    var want = centsOf(covered[i].ExpectedAmount);
    var take = i === covered.length - 1 ? left : Math.min(want, left);
    covered[i].workingAmount = money(take);
    left -= take;
    lacking = Math.max(0, want - take);
  }
  return lacking;
}
// The working amount of every covered payment, for the summary.
function coveredPayments() {
  return schedule().filter(function (p) { return !p.Deleted && centsOf(p.workingAmount) > 0; });
}
function choose(name) {
  var boxes = document.getElementsByName(name);
  for (var i = 0; i < boxes.length; i++) if (boxes[i].checked) return boxes[i].value;
  return "";
}
function fundChoices(select, chosen) {
  var funds = each(accounting().GetFunds()).map(function (f) { return { id: f.id, name: f.Name }; });
  if (String(chosen) === "1000") funds.unshift({ id: 1000, name: "Split between funds" });
  fillSelect(select, funds, function (f) { return f.id; }, function (f) { return f.name; }, chosen);
}
// Every step of a payment on a pledge is seen as the gift wizard's other steps are: under its
// heading the donor the payment comes from (the wizard's "display"), then the step's message,
// and Back beside Next while the dialog has a step to go back to. A page that is no wizard step
// (its button is OK) is left as it is.
function wizardStep() {
  var heading = byId("heading"), buttons = document.querySelector(".buttons"), next = byId("ok");
  if (!heading || !buttons || !next || /^OK$/.test(next.textContent)) return;
  var donor = text(clipValue("display"));
  var after = heading;
  if (donor && !byId("donor")) {
    var line = document.createElement("p");
    line.id = "donor";
    line.textContent = donor;
    heading.parentNode.insertBefore(line, heading.nextSibling);
    after = line;
  }
  // What a step says about the values typed goes under its heading, where the buttons at the
  // foot of the dialog cannot cover it.
  var message = byId("message");
  if (message) after.parentNode.insertBefore(message, after.nextSibling);
  if (!byId("back")) {
    var back = document.createElement("button");
    back.id = "back";
    back.type = "button";
    back.textContent = "< Back";
    back.onclick = function () { try { hostDialog().GoBack(); } catch (e) { showError(e); } };
    try { back.disabled = !hostDialog().CanGoBack; } catch (e) { back.disabled = true; }
    buttons.insertBefore(back, buttons.firstChild);
  }
}
window.addEventListener("load", function () { try { wizardStep(); } catch (e) { if (e && e.name === "QuorvaneStop") throw e; } });
