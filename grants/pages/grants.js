// What the grants pages share, on top of the core's page helpers (provider.js) and the donations
// pages' helpers (../donation/donation.js: days and money as the user types them, the message
// line, select lists, collections): the module's services, a grant as a plain row, the lookup
// lists, and the links and verbs that open a grant.
function app() { return window.external; }
function grantsModule() { return app().Modules.grants; }
function grantsManage() { return grantsModule().GrantsManage; }
function grantLists() { return grantsModule().ListManage; }
function grantVerbs() { return grantsModule().Workflow.Grants; }
// Whether the signed-in user holds the right the page needs; a user without it is told on the
// page, and the page's own controls (by id) are disabled.
function pageAllowed(operation, controls) {
  if (app().Security.IsAllowed(operation) === true) return true;
  showError('Based on your current security settings, you are not authorized to open this page.  Contact your database administrator');
  (controls || []).forEach(function (id) { byId(id).disabled = true; });
  return false;
}

// A donor's name, '' when there is none.
function donorName(id) {
  if (!Number(id)) return '';
  // A donor saved without a name yet is named by its number.
  try { var d = app().Modules.Donor.DonorManage.GetDonor(id); return d ? text(d.Display) || text(d.CompanyName) || 'Donor ' + id : ''; } catch (e) { return ''; }
}
// The entries of a grant list as [{ id, name }]: the plain lists and the statuses by key, the
// grant managers and writers as their donors.
function listEntries(key, withHidden) {
  var lists = grantLists(), items;
  if (key === 'grantstatus') items = lists.GetGrantStatuses(key, '', !!withHidden);
  else if (key === 'grantmanager' || key === 'grantwriter') items = lists.GetFieldDonors(key, '', !!withHidden);
  else items = lists.GetFieldItems(key, '', !!withHidden);
  return each(items).map(function (i) { return { id: Number(i.Id), name: text(i.Value), type: Number(i.ItemType) || 0 }; });
}
// The fund, campaign and appeal lists (the core's code lists) as [{ id, name }].
function codeEntries(key) {
  return each(app().Modules.Provider.Codes.GetList(key, false)).map(function (i) { return { id: Number(i.Id), name: text(i.Value) }; });
}
// Fills the select `id` with "(none)" (value 0) and the entries, choosing `chosen` when it is one.
function fillEntries(id, entries, chosen, noneText) {
  var select = byId(id), known = false;
  select.innerHTML = '';
  // A list whose first entry stands for "not chosen" (type, rating, target) offers no "(none)".
  var none = document.createElement('option');
  none.value = '0';
  none.textContent = noneText || '(none)';
  if (noneText !== false) select.appendChild(none);
  entries.forEach(function (e) {
    var o = document.createElement('option');
    o.value = String(e.id);
    // The empty first entry of such a list reads as nothing chosen.
    o.textContent = e.name || (noneText === false ? '' : '(no name)');
    if (String(e.id) === String(chosen)) { o.selected = true; known = true; }
    select.appendChild(o);
  });
  if (!known && noneText !== false) none.selected = true;
}
function nameOf(entries, id) {
  for (var i = 0; i < entries.length; i++) if (String(entries[i].id) === String(id)) return entries[i].name;
  return '';
}
// The status types of the grant status list, [type, name]: the type decides a grant's state.
var statusTypes = [[0, 'New'], [1, 'In Process'], [2, 'Submitted'], [3, 'Approved'], [4, 'Closed-Declined'], [5, 'Closed-Approved'], [6, 'Closed']];
// The name of a status type ('' for a type the list does not know).
function statusTypeName(type) {
  for (var i = 0; i < statusTypes.length; i++) if (statusTypes[i][0] === Number(type)) return statusTypes[i][1];
  return '';
}
// The state of a grant's status type, as the grants show it.
function stateText(state) { return { 1: 'Open', 2: 'Active', 3: 'Closed' }[Number(state)] || ''; }
// A grant as a row of plain values, each read once.
function grantRow(g) {
  return { id: Number(g.Id), name: text(g.Name), donorId: Number(g.FKDonorId), status: Number(g.FKGrantStatus),
           state: Number(g.State), requested: g.requestedAmount, awarded: g.awardedAmount, due: g.dueDate };
}
// A link with `caption` as its text that opens the grant `id` through the workflow.
function grantLink(caption, id) {
  var a = document.createElement('a');
  a.href = '#';
  a.className = 'grant';
  a.textContent = caption || '(no name)';
  a.onclick = function () { try { grantVerbs().ViewGrant(id); } catch (e) { showError(e); } return false; };
  return a;
}
// The shell's last reported error, as text ('' when none).
function lastError() {
  try { var e = app().Shell.LastError; return e && Number(e.Code) ? text(e.Message) : ''; } catch (x) { return ''; }
}
// Forgets the last reported error, so that what a save reports is its own.
function clearLastError() {
  try { app().Shell.LastError.Code = 0; } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
}
// A check the program reports without stopping the page (a list entry gone, a status that does
// not fit) is shown on the page that is open.
function OnShellError(message) { showError(String(message)); }
// The grant's fields a form shows: the element id, the grant's property, its kind (text, date,
// money, list) and how its message names it.
var grantFields = [
  { id: 'name', prop: 'Name', kind: 'text', label: 'the grant name', max: 255 },
  { id: 'description', prop: 'Description', kind: 'text', label: 'the description' },
  { id: 'type', prop: 'FKGrantType', kind: 'list', list: 'granttype' },
  { id: 'status', prop: 'FKGrantStatus', kind: 'list', list: 'grantstatus' },
  { id: 'rating', prop: 'FKGrantRating', kind: 'list', list: 'grantrating' },
  { id: 'target', prop: 'FKGrantTarget', kind: 'list', list: 'granttarget' },
  { id: 'manager', prop: 'FKGrantManager', kind: 'list', list: 'grantmanager' },
  { id: 'writer', prop: 'FKGrantWriter', kind: 'list', list: 'grantwriter' },
  { id: 'due', prop: 'dueDate', kind: 'date', label: 'the due date' },
  { id: 'submitted', prop: 'submittedDate', kind: 'date', label: 'the submitted date' },
  { id: 'expected', prop: 'expectedResponseDate', kind: 'date', label: 'the expected response date' },
  { id: 'response', prop: 'responseDate', kind: 'date', label: 'the response date' },
  { id: 'reason', prop: 'responseReason', kind: 'text', label: 'the response reason' },
  { id: 'requested', prop: 'requestedAmount', kind: 'money', label: 'the requested amount' },
  { id: 'awarded', prop: 'awardedAmount', kind: 'money', label: 'the awarded amount' },
  { id: 'fund', prop: 'FKFund', kind: 'list', code: 'fund' },
  { id: 'campaign', prop: 'FKCampaign', kind: 'list', code: 'campaign' },
  { id: 'appeal', prop: 'FKAppeal', kind: 'list', code: 'giftsource' }
];
// Shows the grant's values in the form's fields that the page has (its lists filled first).
function showGrantFields(g) {
  grantFields.forEach(function (f) {
    var el = byId(f.id);
    if (!el) return;
    var v = g[f.prop];
    if (f.kind === 'list') fillEntries(f.id, f.code ? codeEntries(f.code) : listEntries(f.list, false), v,
                                       /^grant(type|rating|target)$/.test(f.list) ? false : '(none)');
    else if (f.kind === 'date') el.value = shortDate(v);
    else if (f.kind === 'money') el.value = Number(v) ? amountValue(v) : '';
    else el.value = text(v);
  });
}
// Writes the form's fields into the grant; the first field the user must mend is named in the
// answer ('' when every field reads), and so is a response dated before the submission. Nothing
// is written when one does not.
function readGrantFields(g) {
  var values = {};
  for (var i = 0; i < grantFields.length; i++) {
    var f = grantFields[i], el = byId(f.id);
    if (!el) continue;
    var t = el.value.trim();
    if (f.kind === 'date') {
      if (!t) { values[f.prop] = new Date(1899, 11, 30); continue; }  // no date
      var d = readDate(t, f.label);
      if (!d.date) { el.focus(); return d.error; }
      values[f.prop] = d.date;
    } else if (f.kind === 'money') {
      var c = t ? cents(t) : 0;
      if (isNaN(c) || c < 0) { el.focus(); return 'Type ' + f.label + ' as an amount of money, for example 2500.00.'; }
      values[f.prop] = money(c);
    } else if (f.kind === 'list') values[f.prop] = parseInt(el.value, 10) || 0;
    else {
      if (f.max && t.length > f.max) { el.focus(); return 'Keep ' + f.label + ' to ' + f.max + ' characters.'; }
      values[f.prop] = f.prop === 'Name' ? t : el.value;
    }
  }
  // A funder answers a request once it has been sent: a response dated before the submission is
  // a typing slip (either day may be the wrong one; the cursor goes to the response's).
  var sent = values.submittedDate, answered = values.responseDate;
  if (sent && answered && sent.getFullYear() > 1900 && answered.getFullYear() > 1900 && answered < sent) {
    byId('response').focus();
    return 'The response date is before the submitted date: a grant is answered on or after the day it was submitted.';
  }
  for (var p in values) g[p] = values[p];
  return '';
}
// The sections of the grant's details page the user may hide (the customise dialog's choices,
// kept in the session's settings under the prefix and the section's name; unset means shown).
var kGrantDetailSections = [['gifts', 'Gifts of this grant'], ['tasks', 'Next task, notes and tasks'],
                            ['funder', 'The funder\'s grants']];
var kGrantDetailPrefix = 'grantdetails-show-';
function grantSectionShown(settings, name) {
  var v = settings ? settings.Value(kGrantDetailPrefix + name) : '';
  return v === '' || v === null || v === undefined || !!v;
}
