// What the donations settings lists share (funds, accounts, payment types, honorariums,
// campaigns): a table of records in which a click chooses a row, Add, Edit and Delete buttons
// ("add", "edit", "delete") that work on the chosen row, the module's dialog factory, and the
// checks a name gets before it is stored.
function dialogs() { return donationModule().Dialogs; }
var listItems_ = [], chosenRow_ = -1;
// Shows `items` in the table body "rows" (one row each, cells from `cells`); nothing is chosen.
function showList(items, cells) {
  listItems_ = items;
  fillRows('rows', items, cells);
  var rows = byId('rows').rows;
  for (var i = 0; i < rows.length; i++) {
    (function (i) {
      rows[i].onclick = function () { chooseRow(i); };
      rows[i].ondblclick = function () { chooseRow(i); editChosen(); };
    })(i);
  }
  var empty = byId('empty');
  if (empty) empty.style.display = items.length ? 'none' : 'block';
  chooseRow(-1);
}
function chooseRow(i) {
  chosenRow_ = i;
  var rows = byId('rows').rows;
  for (var k = 0; k < rows.length; k++) rows[k].className = k === i ? 'chosen' : '';
  byId('edit').disabled = byId('delete').disabled = i < 0;
}
// The chosen record, or null.
function chosenItem() { return chosenRow_ >= 0 ? listItems_[chosenRow_] : null; }
// The position of the chosen record in its collection (from 1).
function chosenPosition() { return chosenRow_ + 1; }
// The message for `name` as the name of a `kind` ("fund"), or '' when it can be stored: a name
// is required and no other record of the list (`except` aside) may have it.
function nameProblem(name, kind, nameOf, except) {
  var t = text(name).trim();
  if (!t) return 'Please enter a name for the ' + kind + '.';
  var clash = listItems_.some(function (item) {
    return item !== except && text(nameOf(item)).trim().toLowerCase() === t.toLowerCase();
  });
  var article = /^([aeiou]|hono)/i.test(kind) ? 'An ' : 'A ';
  return clash ? article + kind + " named '" + t + "' already exists; give this " + kind + ' another name.' : '';
}
// Asks before a record goes (Yes answers 6).
function confirmDelete(what, title) {
  return app().Shell.MsgPrompt('Delete ' + what + '?', 36, title) === 6;
}
// Deletes a code of the donor database (a fund, a campaign) and tells the other modules it has
// gone, in one transaction: `remove` deletes it and answers whether it did. Only after a delete
// that succeeded do the modules hear "attribute-delete", with the code's table and id, and reset
// their own records that name it (the events module its events, activities and tasks); a refused
// or failed delete tells no one and keeps nothing. Inside a transaction already open the
// document begins none, and the one who opened it ends it. Answers whether the code was deleted.
function deleteCode(table, id, remove) {
  var doc = app().Document, began = !!doc.BeginTrans();
  try {
    if (!remove()) {
      if (began) doc.RollbackTrans();
      return false;
    }
    var data = app().Modules.Benivo.Donors.GetNewDonorDeleteEventData();
    data.EntityId = Number(id);
    data.EntityType = table;
    app().Modules.Loader.FireEvent('attribute-delete', data);
    if (began) doc.CommitTrans();
    return true;
  } catch (e) {
    try { if (began) doc.RollbackTrans(); } catch (ignored) { if (ignored && ignored.name === 'QuorvaneStop') throw ignored; }
    throw e;
  }
}
// The page of a list of the attribute manager's records (payment types, honorariums): Add and
// Edit open the record's dialog (`dialog`, handed the record as `property`), which changes the
// record it is handed; a name another record has is refused before anything is stored. `o` names
// the record (`kind`, `title`), reads the list (`load`), its cells (`cells`), the manager's
// members that store and delete one record, and the heading of a new one (`newHeading`).
// Answers the page's init, add, edit and remove.
function attributePage(o) {
  var list = null;
  function nameOf(r) { return r.DisplayName; }
  function openDialog(record, action, index) {
    var d = dialogs().NewDialog(o.dialog);
    d.Title = (action === 'add' ? 'Add ' : 'Edit ') + o.title;
    d.Heading = action === 'add' ? o.newHeading : 'Edit ' + text(record.DisplayName);
    d.Action = action;
    d[o.property] = record;
    d.List = list;
    d.Position = index > 0 ? index : prop(list, 'Count') + 1;
    d.Index = index;
    return d.Create() === true;
  }
  function init() {
    try { list = o.load(); showList(each(list), o.cells); } catch (e) { showError(e); }
  }
  function add() {
    try {
      var record = attributes().GetNewAttribute(o.key);
      if (!openDialog(record, 'add', -1)) return;
      var problem = nameProblem(record.DisplayName, o.kind, nameOf, null);
      if (problem) { say(problem); return; }
      record.Order = prop(list, 'Count') + 1;
      if (!attributes()['call:' + o.insert](record)) { say('The ' + o.kind + ' was not stored.'); return; }
      say('');
      init();
    } catch (e) { showError(e); }
  }
  function edit() {
    try {
      var record = chosenItem();
      if (!record) return;
      if (!openDialog(record, 'edit', chosenPosition())) { init(); return; }
      var problem = nameProblem(record.DisplayName, o.kind, nameOf, record);
      if (problem) { say(problem); init(); return; }
      if (!attributes()['call:' + o.update](record)) { say('The ' + o.kind + ' was not stored.'); init(); return; }
      say('');
      init();
    } catch (e) { showError(e); init(); }
  }
  function remove() {
    try {
      var record = chosenItem();
      if (!record || !confirmDelete("the " + o.kind + " '" + text(record.DisplayName) + "'", 'Delete ' + o.title)) return;
      if (!attributes()['call:' + o.remove](record)) { say("The " + o.kind + " '" + text(record.DisplayName) + "' was not deleted."); return; }
      say('');
      init();
    } catch (e) { showError(e); }
  }
  return { init: init, add: add, edit: edit, remove: remove };
}
