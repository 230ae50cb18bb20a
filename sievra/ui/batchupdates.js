// The batch-update pages: the updates this program offers over a SmartList's records, the
// choice of one, the choice of its SmartList, and each update's page, which takes the values,
// says what is wrong with them, asks, runs the update and says how many records it changed.
// The choice and the list travel between the pages as the session values "batch-updates-choice"
// and "batch-updates-smartlist"; an update whose part of the program is not installed yet
// (`until` names it) opens the program's one "not available" page under its own name; `done`
// says what an update that writes records of its own did to one record and to several.
var kUpdates = [
  { key: 'addto-groups', name: 'Add to a Group', type: 'donors', text: 'Adds every donor of the SmartList to a group.' },
  { key: 'removefrom-groups', name: 'Remove from a Group', type: 'donors', text: 'Removes every donor of the SmartList from a group.' },
  { key: 'addto-mailinglists', name: 'Add to a Mailing List', type: 'donors', text: 'Adds every donor of the SmartList to a mailing list.' },
  { key: 'removefrom-mailinglists', name: 'Remove from a Mailing List', type: 'donors', text: 'Removes every donor of the SmartList from a mailing list.' },
  { key: 'change-status', name: 'Change Status', type: 'donors', text: 'Gives every donor of the SmartList the same status.' },
  { key: 'change-category', name: 'Change Category', type: 'donors', text: 'Gives every donor of the SmartList the same category.' },
  { key: 'change-membersince', name: 'Change Member Since', type: 'donors', text: 'Sets the date each donor of the SmartList has been a member since.' },
  { key: 'change-renewaldate', name: 'Change Renewal Date', type: 'donors', text: 'Sets the renewal date of every donor of the SmartList.' },
  { key: 'change-affiliate', name: 'Change Donor or Affiliate', type: 'donors', text: 'Turns donors into affiliates or back.' },
  { key: 'change-profile', name: 'Change Profile', type: 'donors', text: 'Gives every donor of the SmartList the same profile.' },
  { key: 'change-assignedto', name: 'Change Assigned To', type: 'donors', text: 'Assigns every donor of the SmartList to the same person.' },
  { key: 'change-contactpreferences', name: 'Change Contact Preferences', type: 'donors', text: 'Sets whether the donors of the SmartList may be called, mailed, e-mailed or solicited.' },
  { key: 'primaryemail', name: 'Change Primary E-mail', type: 'donors', text: 'Makes one of each donor\'s e-mail addresses the primary one.' },
  { key: 'change-contacttype', name: 'Change Contact Type', type: 'donors', text: 'Gives every donor of the SmartList the same contact type.' },
  { key: 'change-country', name: 'Change Country', type: 'donors', text: 'Sets the country of the donors\' addresses.' },
  { key: 'change-displayname', name: 'Change Display Name', type: 'donors', text: 'Writes the donors\' display names in a new form.' },
  { key: 'change-salutationaddressee', name: 'Change Salutation and Addressee', type: 'donors', text: 'Writes the donors\' salutations and addressees in a new form.' },
  { key: 'change-organizationname', name: 'Change Organization Name', type: 'donors', text: 'Sets the organization name of the donors.' },
  { key: 'change-address', name: 'Change Address', type: 'donors', text: 'Changes the address of the donors.' },
  { key: 'change-donorreceiptdefaults', name: 'Change Receipt Defaults', type: 'donors', text: 'Sets whether the donors\' gifts are receipted, and their receipt group.' },
  { key: 'change-donorcustomfield', name: 'Change a Custom Field', type: 'donors', text: 'Sets one of the donors\' custom fields to the same value.' },
  { key: 'add-note', name: 'Add a Note', type: 'donors', done: ['was given the note', 'were given the note'], text: 'Adds a note to every donor of the SmartList.' },
  { key: 'add-task', name: 'Add a Task', type: 'donors', done: ['was given the task', 'were given the task'], text: 'Adds a task for every donor of the SmartList.' },
  { key: 'complete-task', name: 'Complete Tasks', type: 'donors', done: ['had the task completed', 'had the task completed'], text: 'Marks the tasks of the donors of the SmartList complete.' },
  { key: 'add-mailing', name: 'Add a Mailing', type: 'donors', text: 'Starts a mailing (letters or e-mail, labels or envelopes) to every donor of the SmartList.' },
  { key: 'acknowledge-donations', name: 'Acknowledge Donations', type: 'donations', text: 'Marks every donation of the SmartList acknowledged.' },
  { key: 'change-campaign', name: 'Change Campaign', type: 'donations', text: 'Gives every donation of the SmartList the same campaign.' },
  { key: 'change-appeal', name: 'Change Appeal', type: 'donations', text: 'Gives every donation of the SmartList the same appeal.' },
  { key: 'change-solicitor', name: 'Change Solicitor', type: 'donations', text: 'Gives every donation of the SmartList the same solicitor.' },
  { key: 'change-directedpurpose', name: 'Change Directed Purpose', type: 'donations', text: 'Sets whether the donations are directed, and their purpose.' },
  { key: 'change-fund', name: 'Change Fund', type: 'donations', text: 'Moves every donation of the SmartList to another fund.' },
  { key: 'change-donationcustomfield', name: 'Change a Donation Custom Field', type: 'donations', text: 'Sets one of the donations\' custom fields to the same value.' },
  { key: 'change-donation-amount', name: 'Change Donation Amount', type: 'donations', text: 'Changes the amount of the donations.' },
  { key: 'change-donationreceiptsettings', name: 'Change Receipt Settings', type: 'donations', text: 'Sets the receipt group of the donations and whether each payment is receipted.' },
  { key: 'reset-donationreceipts', name: 'Reset Receipts', type: 'donations', text: 'Marks the donations\' receipts as not yet printed.' },
  { key: 'change-pledgereceiptdefaults', name: 'Change Pledge Receipt Defaults', type: 'pledges', text: 'Sets the receipt group of the pledges and whether each payment is receipted.' },
  { key: 'change-pledgeclosedstatus', name: 'Open or Close Pledges', type: 'pledges', text: 'Closes the pledges of the SmartList, or opens them again.' }
];
var kTypeWords = { donors: ['donor', 'donors'], donations: ['donation', 'donations'], pledges: ['pledge', 'pledges'] };
var kPages = 'quorvane://sievra/manage-batchupdates';

function updateOf(key) {
  for (var i = 0; i < kUpdates.length; i++) if (kUpdates[i].key === key) return kUpdates[i];
  return null;
}
function session(name) {
  var v = app().Session['get:Value'](name);
  return v === null || v === undefined ? '' : String(v);
}
function setSession(name, value) { app().Session['put:Value'](name, value); }
function words(type, n) { var w = kTypeWords[type] || ['record', 'records']; return n === 1 ? '1 ' + w[0] : n + ' ' + w[1]; }
function chosenList(type) {
  var id = Number(session('batch-updates-smartlist'));
  if (!id) return null;
  try { var l = manager().GetList(id); return l && l.id && String(l.ContentType) === type ? l : null; } catch (e) { return null; }
}
// The navigation bar's Next, for whichever of the pages this is.
var pageMode = '';
function navNext() {
  if (pageMode === 'choice') navNextChoice();
  else if (pageMode === 'select') navNextSelect();
  else if (pageMode === 'update') navNextUpdate();
  else if (pageMode === 'mailing') navNextMailing();
  else go(kPages);
}
function heading(text) { var h = byId('heading'); if (h) h.textContent = text; }

// ---- the first page: which update ----

function initChoice() {
  pageMode = 'choice';
  try {
    var choice = session('batch-updates-choice'), table = byId('updates');
    var groups = [['donors', 'DONORS'], ['donations', 'DONATIONS'], ['pledges', 'PLEDGES']];
    groups.forEach(function (g) {
      var head = row([g[1]]);
      head.className = 'group';
      table.appendChild(head);
      kUpdates.forEach(function (u) { if (u.type === g[0]) table.appendChild(choiceRow(u.key, u.name, u.text, choice)); });
    });
    otherOptions().forEach(function (o) { table.appendChild(choiceRow(o.key, o.name, o.text, choice)); });
    showChosenList();
  } catch (e) { showError(e); }
}
// The updates other modules offer ("smartlist-updates"), each with its own page.
var otherOptionsSeen = null;
function otherOptions() {
  if (otherOptionsSeen) return otherOptionsSeen;
  otherOptionsSeen = [];
  try {
    app().Modules.Loader.FireEvent('smartlist-updates');
    var options = app().Modules.Benivo.SmartListUpdate.Options();
    each(options, function (o) {
      otherOptionsSeen.push({ key: 'option:' + o.Key, name: o.Name, text: o.DescriptionSelectSmartList, path: o.Path, type: o.SmartListType });
    });
  } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  return otherOptionsSeen;
}
function choiceRow(key, name, text, choice) {
  var input = document.createElement('input');
  input.type = 'radio';
  input.name = 'update';
  input.value = key;
  input.id = 'update-' + key;
  input.checked = key === choice;
  input.onclick = function () { setSession('batch-updates-choice', key); showChosenList(); };
  var label = document.createElement('label');
  label.htmlFor = input.id;
  label.textContent = name;
  var cell = document.createElement('span');
  cell.appendChild(input);
  cell.appendChild(label);
  // The whole row chooses its update, not only the button and its name: a longer name of
  // another module's update widens the column.
  var tr = row([cell, text]);
  tr.className = 'choice';
  tr.onclick = function (e) {
    if (e.target === input || e.target === label) return;
    input.focus();  // as a click on the button itself: the arrow keys then move the choice
    input.click();
  };
  return tr;
}
function currentChoice() {
  var key = session('batch-updates-choice');
  if (!key) return null;
  if (key.indexOf('option:') === 0) {
    var o = otherOptions().filter(function (x) { return x.key === key; })[0];
    return o || null;
  }
  return updateOf(key);
}
function showChosenList() {
  var c = currentChoice(), box = byId('chosen');
  if (!box) return;
  box.className = 'count';
  var l = c && c.type ? chosenList(c.type) : null;
  box.textContent = !c ? 'Choose an update, then Next.'
    : l ? 'SmartList: ' + l.Name + '. Next runs "' + c.name + '" over it.'
    : 'Next chooses the SmartList of ' + (kTypeWords[c.type] || ['', 'records'])[1] + ' to update.';
}
function navNextChoice() {
  var c = currentChoice();
  if (!c) {
    // Said in the line that asks for the choice, so the list of updates stays where it is
    // under the pointer.
    var box = byId('chosen');
    if (!box) { showError(new Error('Choose an update.')); return; }
    box.textContent = 'Choose an update.';
    box.className = 'count refused';
    return;
  }
  if (c.path) { go(c.path); return; }
  if (c.until || chosenList(c.type)) { go(kPages + '-' + c.key); return; }
  go(kPages + '-select-smartlist');
}

// ---- the SmartList of the update ----

function initSelect() {
  pageMode = 'select';
  try {
    var c = updateOf(session('batch-updates-choice') || arg('choice'));
    if (!c) { showError(new Error('Choose an update first.')); byId('message').appendChild(button('Batch Updates', function () { go(kPages); })); return; }
    setSession('batch-updates-choice', c.key);
    heading(c.name + ': choose the SmartList');
    byId('what').textContent = 'The update changes every ' + kTypeWords[c.type][0] + ' of the SmartList you choose.';
    var select = byId('list'), chosen = Number(session('batch-updates-smartlist')), newest = 0;
    each(manager().GetLists(app().Security.CurrentUser.id, c.type), function (l) {
      var o = document.createElement('option');
      o.value = l.id; o.textContent = l.Name;
      select.appendChild(o);
      if (Number(l.id) > newest) newest = Number(l.id);
    });
    // Back from building a new list: it is the newest one.
    if (arg('made') === '1' && newest) chosen = newest;
    if (chosen) select.value = String(chosen);
    if (!select.options.length) byId('what').textContent += ' There is no SmartList of ' + kTypeWords[c.type][1] + ' yet: make one with New SmartList.';
  } catch (e) { showError(e); }
}
function createListForUpdate() {
  try {
    var c = updateOf(session('batch-updates-choice'));
    // The builder comes back here when the list is saved. These pages are not kept in the
    // history, and the builder rewinds the history to its caller: the caller stays the page
    // the user came from, and only the return goes here.
    setSession('batch-updates-caller', '');
    var context = builderContext();
    context.ReturnTask = kPages + '-select-smartlist';
    context.ReturnTaskArgs = 'choice=' + (c ? c.key : '') + '&made=1';
    if (!manager().Builder.CreateList()) { context.ReturnTask = ''; context.ReturnTaskArgs = ''; }
  } catch (e) { showError(e); }
}
function navNextSelect() {
  var c = updateOf(session('batch-updates-choice')), id = byId('list').value;
  if (!c) { showError(new Error('Choose an update first.')); return; }
  if (!id) { showError(new Error('Choose a SmartList, or make one with New SmartList.')); return; }
  setSession('batch-updates-smartlist', id);
  go(kPages + '-' + c.key);
}

// ---- an update's page ----

var pageUpdate = null, pageList = null, pageDone = false;
// The SmartList the update `c` runs over, kept as the page's; without one the page offers to
// choose it instead of its fields.
function listOfPage(c) {
  pageList = chosenList(c.type);
  if (pageList) return pageList;
  var about = byId('about');
  byId('update').style.display = 'none';
  about.textContent = c.text + ' Choose its SmartList first.';
  about.appendChild(button('Choose a SmartList', function () { go(kPages + '-select-smartlist'); }));
  return null;
}
// The module's batch update of the kind `key` (the update page's name after
// "manage-batchupdates-"); a kind this program does not run is refused here.
function newUpdate(key) {
  var update = app().CreateObject('Sievra.BatchUpdate');
  update.Kind = key;
  return update;
}
function initUpdate(key) {
  pageMode = 'update';
  try {
    var c = updateOf(key);
    heading(c.name);
    setSession('batch-updates-choice', key);
    pageUpdate = newUpdate(key);
    if (!listOfPage(c)) return;
    var about = byId('about');
    var n = pageUpdate.RecordCount(pageList.id);
    about.textContent = c.text + ' SmartList: ' + pageList.Name + ' (' + words(c.type, n) + ').';
    var fields = document.querySelectorAll('[data-choices]');
    for (var i = 0; i < fields.length; i++) fillChoices(fields[i]);
  } catch (e) { showError(e); }
}
function fillChoices(select) {
  var rs = pageUpdate.Choices(select.getAttribute('data-choices'));
  var data = readRecordset(rs, 10000);
  var none = document.createElement('option');
  none.value = ''; none.textContent = '(choose)';
  select.appendChild(none);
  data.rows.forEach(function (r) {
    var o = document.createElement('option');
    o.value = r[0]; o.textContent = r[1];
    select.appendChild(o);
  });
}
// The values of the page's fields, by their data-value names: a check box gives 1 or 0.
function giveValues() {
  var fields = document.querySelectorAll('[data-value]');
  for (var i = 0; i < fields.length; i++) {
    var f = fields[i];
    pageUpdate.SetValue(f.getAttribute('data-value'), f.type === 'checkbox' ? (f.checked ? '1' : '0') : f.value);
  }
}
function navNextUpdate() {
  try {
    if (pageDone || !pageList) { go(kPages); return; }
    var box = byId('message');
    box.style.display = 'none';
    box.textContent = '';
    giveValues();
    var problem = pageUpdate.Problem();
    if (problem) { showError(new Error(problem)); return; }
    var c = updateOf(pageUpdate.Kind), n = pageUpdate.RecordCount(pageList.id);
    if (app().Shell.MsgPrompt('Run "' + c.name + '" on the ' + words(c.type, n) + ' of the SmartList "' + pageList.Name + '"?', 36, c.name) != 6) return;
    var changed = pageUpdate.Run(pageList.id);
    pageDone = true;
    byId('update').style.display = 'none';
    var done = byId('about'), left = Number(pageUpdate.Skipped) || 0, held = Number(pageUpdate.Held) || 0;
    // The updates that write records of their own (`done`) leave the donors unedited.
    var did = c.done || ['was changed', 'were changed'];
    done.textContent = '"' + c.name + '" is done: ' + words(c.type, changed) + ' ' + did[changed === 1 ? 0 : 1] + '.' +
        (left ? ' ' + words(c.type, left) + (left === 1 ? ' was' : ' were') + ' left as before: ' + pageUpdate.SkipReason : '') +
        (held ? ' ' + words(c.type, held) + (held === 1 ? ' was' : ' were') + ' not changed, held by another user: ' + pageUpdate.HeldReason : '');
    var list = pageList, next = document.createElement('div');
    next.className = 'actions';
    next.appendChild(button('Open the SmartList', function () { go('quorvane://sievra/list-browse-list?id=' + list.id); }));
    next.appendChild(button('Another Batch Update', function () { go(kPages); }));
    // Each record changed has its history entry, as its own save would write it.
    if (changed && !c.done) next.appendChild(button('See the History', function () { go('quorvane://donor/manage-benivo-history'); }));
    done.appendChild(next);
  } catch (e) { showError(e); }
}

// ---- a mailing to the SmartList's donors ----

// The mailing is the donors module's: its manager checks the right of the kind chosen, builds
// the recipients from the SmartList and moves on to the mailing's own pages.
function initMailing() {
  pageMode = 'mailing';
  try {
    var c = updateOf('add-mailing');
    setSession('batch-updates-choice', c.key);
    if (!listOfPage(c)) return;
    var about = byId('about');
    if (!mailingManager()) {
      byId('update').style.display = 'none';
      about.textContent = 'Mailings are not installed in this copy of Benivo.';
      return;
    }
    // Counted as the donors' updates count the SmartList's donors.
    var n = newUpdate('addto-groups').RecordCount(pageList.id);
    about.textContent = c.text + ' SmartList: ' + pageList.Name + ' (' + words(c.type, n) + ').';
  } catch (e) { showError(e); }
}
function navNextMailing() {
  try {
    if (!pageList) { go(kPages + '-select-smartlist'); return; }
    var chosen = document.querySelector('[data-mailing]:checked');
    if (!chosen) { showError(new Error('Choose what the mailing makes: letters or e-mail, labels or envelopes.')); return; }
    startMailing(Number(chosen.value), 1, Number(pageList.id));
  } catch (e) { showError(e); }
}
