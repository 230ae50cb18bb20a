// The families of donor dialog pages that differ only in their words and fields: the contact
// editors, the donor finders, the add-donor pages, the action pages, the choosers of several
// groups or lists, and the settings pages. A page loads this after donor-dialogs.js and calls
// its family's function with what sets it apart; the function draws the page's form into its
// body and defines the page's init and ok (and its other handlers).

function escapeHtml(value) {
  return text(value).replace(/[&<>"]/g, function (c) { return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]; });
}
// The page's body: its heading, `form` (HTML), the buttons (OK and Cancel unless `buttons` says
// otherwise) and the message line under them, so a refusal never moves a button from under the
// pointer.
function drawPage(form, buttons) {
  document.body.innerHTML = '<h2 id="heading"></h2>' + form + '<div class="buttons">' +
      (buttons || '<button class="primary" id="ok" onclick="ok()">OK</button>' +
                  '<button id="cancel" onclick="closeDialog(false)">Cancel</button>') + '</div><div id="message"></div>';
  // A refusal goes once the user types again.
  document.body.oninput = function () { var m = byId('message'); if (m) m.style.display = 'none'; };
  // Its date fields are text fields before the page writes a date into one.
  typedDateFields(document.body);
}
function textField(id, label, maxLength) {
  return '<label for="' + id + '">' + escapeHtml(label) + '</label><input type="text" id="' + id + '" maxlength="' +
         (maxLength || 255) + '">';
}
function startPage(draw, init) {
  window.init = guarded(function () {
    draw();
    init();
  });
}

// A phone number, e-mail address or postal address of the donor, edited in the donor's own
// collection: "action" is "add" (a new record from the contact manager, added under a
// temporary key) or "edit" (the record under the key `idName`). `c.fields` are the record's
// text members with their labels and columns (each field holds what its column of `c.table`
// holds), `c.lists` its members chosen from a code list (a list's fourth item names the setting
// a new record's choice starts from), `c.rows` the controls that share a line, `c.check` the
// test of the values (for the records that have a Validate, the same rules and words: told on
// the page, since the program's message box comes up behind a dialog), and `c.country`
// (addresses) the list member whose chosen country the test hears. `c.more` (addresses: the
// season) adds controls of its own: `html`, `load(record)`, `check(value, where)` with where's
// collection, action and record id, and `write(item)`.
function contactPage(c) {
  var record = null, lists = c.lists || [];
  function sizes() {
    var found = {};
    // A database that cannot say leaves the fields unbounded; the donor's save still checks.
    try {
      var rs = window.external.Document.GetDataSet('SELECT * FROM ' + c.table + ' WHERE 0 = 1');
      c.fields.forEach(function (f) { found[f[0]] = Number(rs.Fields(f[2]).DefinedSize) || 0; });
      rs.Close();
    } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
    return found;
  }
  // The organization's setting `name` for new addresses and phone numbers, trimmed; empty when
  // there is none.
  function orgSetting(name) {
    try { return text(window.external.Document['get:Setting'](name)).trim(); }
    catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
    return '';
  }
  // A new record's list `key` (`starts`, the name of the organization's setting for new
  // addresses) starts at the entry that setting names, or else at the list's own default entry
  // (the first visible one flagged in its table).
  function startingEntry(codes, key, starts) {
    var named = orgSetting(starts).toLowerCase();
    for (var i = 1; named && i <= codes.Count; i++) {
      var entry = codes.Item(i);
      if (text(entry.Value).trim().toLowerCase() === named) return Number(entry.id);
    }
    var table = text(window.external.Modules.Provider.Codes.GetListAttributes(key).Table);
    var flagged = codeRows('SELECT id, value FROM ' + table + ' WHERE NOT [default] = 0 AND NOT visible = 0 ORDER BY [order]');
    return flagged.length ? Number(flagged[0].id) : 0;
  }
  function fill(select, key, chosen, starts) {
    var codes = window.external.Modules.Provider.Codes(key, true), options = ['<option value="0">(none)</option>'];
    // Hidden entries of the states' list are not offered; an address that holds one keeps it.
    for (var i = 1; i <= codes.Count; i++) {
      var entry = codes.Item(i);
      if (key === 'state' && !entry.Visible && Number(entry.id) !== Number(chosen)) continue;
      if (text(entry.Value)) options.push('<option value="' + Number(entry.id) + '">' + escapeHtml(entry.Value) + '</option>');
    }
    select.innerHTML = options.join('');
    if (chosen === null) chosen = starts ? startingEntry(codes, key, starts) : 0;
    select.value = String(Number(chosen) || 0);
    if (select.selectedIndex < 0) select.value = '0';
  }
  startPage(function () {
    var html = {}, order = [], drawn = {}, form = '';
    c.fields.forEach(function (f) { html[f[0]] = textField(f[0], f[1], 100000); order.push(f[0]); });
    lists.forEach(function (l) {
      html[l[0]] = '<label for="' + l[0] + '">' + escapeHtml(l[1]) + '</label><select id="' + l[0] + '"></select>';
      order.push(l[0]);
    });
    // Controls that `c.rows` groups stand side by side, where the first of them comes.
    order.forEach(function (id) {
      if (drawn[id]) return;
      var row = (c.rows || []).filter(function (r) { return r.indexOf(id) >= 0; })[0] || [id];
      form += row.length > 1 ? '<div class="row">' + row.map(function (r) { return '<div>' + html[r] + '</div>'; }).join('') + '</div>'
                             : html[id];
      row.forEach(function (r) { drawn[r] = true; });
    });
    drawPage(form + (c.more ? c.more.html : ''));
  }, function () {
    var editing = text(clipValue('action')) === 'edit';
    showHeading(editing ? c.editHeading : c.addHeading);
    if (editing) record = clipValue(c.collection).ItemByKey(clipValue(c.idName));
    // A new record's text field starts from the organization's setting it names (`f[3]`), as
    // `f[4]` shapes it.
    c.fields.forEach(function (f) {
      var starts = f[3] ? orgSetting(f[3]) : '';
      byId(f[0]).value = record ? text(record[f[0]])
                       : f[0] === 'DisplayName' ? (Number(clipValue('type')) === 1 ? 'Work' : 'Home')
                       : starts ? (f[4] ? f[4](starts) : starts) : '';
    });
    lists.forEach(function (l) { fill(byId(l[0]), l[2], record ? record[l[0]] : null, l[3]); });
    if (c.more) c.more.load(record);
    keys(window.ok);
    var first = byId(c.fields[1][0]);
    first.focus();
    // Typing goes on after what the field starts with.
    if (!record && first.value && first.setSelectionRange) first.setSelectionRange(first.value.length, first.value.length);
  });
  window.ok = guarded(function () {
    var value = function (id) { return byId(id).value.trim(); };
    // A text longer than its column is told, never cut: the field keeps what was typed.
    var size = sizes(), long = c.fields.filter(function (f) { return size[f[0]] && value(f[0]).length > size[f[0]]; })[0];
    if (long) {
      byId(long[0]).focus();
      return say('The ' + long[1].replace(/ \(.*\)$/, '').toLowerCase() + ' is too long: it has ' + value(long[0]).length +
                 ' characters, and at most ' + size[long[0]] + ' can be stored.  Shorten it, then try again.');
    }
    // The check hears the chosen country's name (an address's postal code follows its country).
    var country = c.country ? byId(c.country) : null;
    var message = c.check(value, country && country.selectedIndex > 0 ? country.options[country.selectedIndex].textContent : '');
    if (!message && c.more)
      message = c.more.check(value, { collection: clipValue(c.collection), action: text(clipValue('action')),
                                      id: record ? record.id : 0 });
    if (message) return say(message);
    byId('message').style.display = 'none';
    var item = record || donorModule().ContactManage.GetNewContact(c.kind), names = [];
    c.fields.forEach(function (f) { names.push([f[0], value(f[0])]); });
    lists.forEach(function (l) { names.push([l[0], Number(byId(l[0]).value) || 0]); });
    names.forEach(function (n) { item[n[0]] = n[1]; });
    if (c.more) c.more.write(item);
    if (record) return closeDialog(true);
    var donor = clipValue('DonorObject');
    if (donor) item.DonorId = donor.id;
    var key = new Ref(0);
    clipValue(c.collection).Add(item, key);
    item.id = key.value;
    closeDialog(true);
  });
}

// The season of an address: valid from a month and day to a month and day of every year (one
// that ends before it starts runs across the turn of the year). The contact manager judges the
// month-days and refuses a season that overlaps another seasonal address of the donor, before
// anything is written; an address that is not seasonal keeps 0 in the four numbers.
function seasonControls() {
  var parts = [['BegMonth', 'Starts: month'], ['BegDay', 'day'], ['EndMonth', 'Ends: month'], ['EndDay', 'day']];
  function shown() { byId('season').style.display = byId('Seasonal').checked ? '' : 'none'; }
  window.seasonShown = shown;
  return {
    // One line for the box and one for the season, so the dialog's buttons and a refusal under
    // them stay in its window.
    html: '<div class="check"><input type="checkbox" id="Seasonal" onclick="seasonShown()"> <label for="Seasonal">' +
          'Seasonal address (mailed to during its season every year)</label></div><div class="season" id="season">' +
          parts.map(function (p) {
            return '<label for="' + p[0] + '">' + escapeHtml(p[1]) + '</label><input type="text" id="' + p[0] +
                   '" maxlength="2" size="2">';
          }).join('') + '</div>',
    load: function (record) {
      var seasonal = !!(record && record.Seasonal);
      byId('Seasonal').checked = seasonal;
      parts.forEach(function (p) { byId(p[0]).value = seasonal ? text(record[p[0]]) : ''; });
      shown();
    },
    check: function (value, where) {
      if (!byId('Seasonal').checked) return '';
      var contacts = donorModule().ContactManage;
      if (!contacts.SeasonalMonthDayIsValid(value('BegMonth'), value('BegDay')))
        return 'Enter the month (1 to 12) and the day the season starts, not 29 February.';
      if (!contacts.SeasonalMonthDayIsValid(value('EndMonth'), value('EndDay')))
        return 'Enter the month (1 to 12) and the day the season ends, not 29 February.';
      if (!contacts.SeasonalAddressRangeIsValid(where.collection, where.action, where.id, value('BegMonth'),
                                                value('BegDay'), value('EndMonth'), value('EndDay')))
        return "The season overlaps another seasonal address of this donor.";
      return '';
    },
    write: function (item) {
      var seasonal = byId('Seasonal').checked;
      item.Seasonal = seasonal;
      parts.forEach(function (p) { item[p[0]] = seasonal ? Number(byId(p[0]).value.trim()) : 0; });
    }
  };
}

// A phone number of the donor: the add verb opens the page named with a small p, the edit verb
// the one with a capital P, and both draw this.
function phonePage() {
  contactPage({
    kind: 'phone', collection: 'phones', idName: 'PhoneId', table: 'donor_contactInfo_phones',
    // A new number starts with the organization's area code.
    fields: [['DisplayName', 'Name (home, work, mobile)', 'name'],
             ['Number', 'Number', 'value', 'default-areacode', function (code) { return '(' + code + ') '; }]],
    check: function (value) {
      if (!value('DisplayName')) return 'All phone numbers must specify a display name.';
      if (!value('Number')) return "The '" + value('DisplayName') + "' phone number must not be blank.";
      if (!isPhoneNumber(value('Number'))) return phoneNumberRule(value('DisplayName'));
    },
    addHeading: 'Add Phone Number', editHeading: 'Edit Phone Number'
  });
}

// Finds a donor by name. `c.store(donor)` leaves the pick on the clipboard; the find-donor
// pages (`c.findDonor`) also start from "search-str" and offer the add-donor step when
// "allow-new" is True.
function findDonorPage(c) {
  var chosen = null;
  startPage(function () {
    drawPage('<p class="note" id="description"></p><div class="row"><div>' +
             '<input type="text" id="search" maxlength="100" onkeydown="searchKey(event)"></div>' +
             '<div style="flex:0"><button onclick="find()">Find</button></div></div><ul class="choices" id="results"></ul>' +
             '<p id="addnew" style="display:none"><a class="link" onclick="addDonor()">Add a new donor</a></p>');
  }, function () {
    showHeading(c.heading);
    if (c.findDonor) {
      // A caller's description may break its lines with <br>.
      byId('description').textContent = breaksAsLines(text(clipValue('description'))).trim();
      if (clipValue('allow-new') === true) byId('addnew').style.display = 'block';
      byId('search').value = text(clipValue('search-str'));
      if (byId('search').value) window.find();
    }
    keys(window.ok);
    byId('search').focus();
  });
  window.find = guarded(function () {
    var search = byId('search').value.trim();
    chosen = null;
    if (!search) return say('Please enter part of a name.');
    byId('message').style.display = 'none';
    var found = searchDonors(search, 100);
    if (!found.length) say('No donor has a name like "' + search + '".');
    showChoices(byId('results'), found, function (d) { chosen = d; }, function () { window.ok(); });
  });
  window.searchKey = function (e) {
    if (e.key !== 'Enter') return;
    e.stopPropagation();
    e.preventDefault();
    window.find();
  };
  window.ok = guarded(function () {
    if (!chosen) {
      if (byId('search').value.trim() && !byId('results').children.length) return window.find();
      return say('Please choose a donor from the list.');
    }
    c.store(chosen);
    closeDialog(true);
  });
  // The add-donor dialog as a step of this one: its new donor comes back as the pick.
  window.addDonor = guarded(function () {
    var name = byId('search').value.trim();
    openStep('adddonor', 'adddonor', function (d) { d.Title = 'Add a Donor'; d.DonorName = name; });
  });
}

// Adds a donor (`c.kind`: 0 an individual, 1 an organization, null the user's choice),
// starting from "donorname"; the donor is saved through the donor manager and its id, name
// and entity type are left as "donorId", "donorName" and "donor-entitytype".
function addDonorPage(c) {
  function kind() { return c.kind === null ? (byId('isorg').checked ? 1 : 0) : c.kind; }
  window.showKind = function () {
    var organisation = kind() === 1;
    byId('person').style.display = organisation ? 'none' : 'block';
    byId('organisation').style.display = organisation ? 'block' : 'none';
  };
  startPage(function () {
    var choice = c.kind !== null ? '' :
        '<div class="check"><input type="radio" name="kind" id="isind" checked onclick="showKind()">' +
        '<label for="isind">An individual</label> <input type="radio" name="kind" id="isorg" onclick="showKind()">' +
        '<label for="isorg">An organization</label></div>';
    drawPage(choice + '<div id="person"><div class="row"><div>' + textField('FName', 'First name', 50) +
             '</div><div>' + textField('LName', 'Last name', 50) + '</div></div></div>' +
             '<div id="organisation">' + textField('CompanyName', 'Organization name', 100) + '</div>');
  }, function () {
    // The add-donor dialog takes a title and no heading: a "heading" on the clipboard is the
    // dialog's that opened this one as its step ("Find a Donor for the Membership").
    var heading = byId('heading');
    if (heading) heading.textContent = text(clipValue('title')) || c.heading;
    var name = text(clipValue('donorname')).trim();
    if (name) {
      var parts = name.split(/\s+/);
      byId('LName').value = parts.pop();
      byId('FName').value = parts.join(' ');
      byId('CompanyName').value = name;
    }
    window.showKind();
    byId(kind() === 1 ? 'CompanyName' : 'FName').focus();
    keys(window.ok);
  });
  window.ok = guarded(function () {
    var organisation = kind() === 1;
    var first = byId('FName').value.trim(), last = byId('LName').value.trim();
    var company = byId('CompanyName').value.trim();
    if (organisation && !company) return say("Please enter the organization's name.");
    if (!organisation && !last) return say('Please enter the last name.');
    var manage = donorModule().DonorManage;
    var donor = manage.GetNewDonor();
    // Either is a donor (entity type 0; 1 is a donor affiliate): an organization is told by its
    // profile, which names and greets it by the organization's name.
    donor.EntityType = 0;
    donor.Profile = organisation ? 1 : 0;
    if (organisation) donor.CompanyName = company;
    else { donor.FName = first; donor.LName = last; }
    // The display name is what lists and searches find a donor by, the salutations and
    // addressees what its letters greet it by: named as the full edit page names them.
    fillEmptyNameTexts(manage, donor);
    manage.UpdateDonor(donor);
    setClipValue('donorId', donor.id);
    setClipValue('donorName', text(donor.Display) || (organisation ? company : (first + ' ' + last).trim()));
    setClipValue('donor-entitytype', donor.EntityType);
    closeDialog(true);
  });
}

// A meeting, task, note or file. The action comes by reference as "action" (new from the
// add-action dialog or saved from the edit-action dialog, "editing" telling which); the page
// saves it and leaves its id as "actionid". Another donor can be attached through the
// find-donor dialog; `c.makeAction()` makes one when the page was opened without.
function actionPage(c) {
  var action = null;
  function showAssignees() {
    var names = [];
    // An assignee list that cannot be walked from a page shows nothing rather than failing.
    try {
      var manage = donorModule().DonorManage, assignees = action.Assignees;
      for (var i = 1; i <= assignees.Count; i++) {
        var a = assignees.Item(i);
        if (a.IsUser) { names.push('you'); continue; }
        var donor = manage.GetSmallDonor(a.EntityId);
        names.push(donor ? text(donor.Display) : 'donor ' + a.EntityId);
      }
    } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
    byId('assignees').textContent = names.length ? 'For: ' + names.join(', ') : '';
  }
  function apply() {
    action.Title = byId('Title').value.trim();
    // Typed as text in the user's day form (the page helpers' date-and-time fields).
    var when = null;
    try { when = readDateTime(byId('when').value, '"' + c.whenLabel + '"'); } catch (e) { refuseField('when', e.message); }
    if (when) action[c.dateField] = when;
  }
  startPage(function () {
    drawPage(textField('Title', 'Title') + '<label for="when">' + escapeHtml(c.whenLabel) +
             '</label><input type="datetime-local" id="when"><p class="note" id="assignees"></p>' +
             (c.canComplete ? '<div class="check" id="completedRow" style="display:none"><input type="checkbox" ' +
                              'id="completed"><label for="completed">Completed</label></div>' : '') +
             '<p><a class="link" onclick="attachDonor()">Attach a donor</a></p>');
  }, function () {
    action = clipValue('action') || (c.makeAction ? c.makeAction() : null);
    if (!action) return say('There is no action to show.');
    showHeading(clipValue('editing') === true ? 'Edit ' + c.noun : 'New ' + c.noun);
    byId('Title').value = text(action.Title);
    byId('when').value = dayTimeText(action[c.dateField]);
    showAssignees();
    if (c.canComplete && clipValue('editing') === true) byId('completedRow').style.display = '';
    keys(window.ok);
    byId('Title').focus();
  });
  function hasUserAssignee() {
    var assignees = action.Assignees;
    for (var i = 1; i <= assignees.Count; i++) if (assignees.Item(i).IsUser) return true;
    return false;
  }
  // Completing the task completes every assignment of it, as it is stored.
  function completeAll() {
    var actions = window.external.Modules.Actions;
    var assignees = actions.GetActionFromActionId(memberOf(action, ['ActionId', 'id'])).Assignees;
    for (var i = 1; i <= assignees.Count; i++) actions.CompleteAssignment(assignees.Item(i).Id, true);
  }
  window.attachDonor = guarded(function () {
    apply();
    openStep('getdonor', 'attachdonor', function (d) { d.Title = 'Attach a Donor'; d.AllowNew = true; });
  });
  window.ok = guarded(function () {
    if (!action) return closeDialog(false);
    if (!byId('Title').value.trim()) return say('Please enter a title.');
    if (c.whenRequired && !byId('when').value) return say(c.whenRequired);
    apply();
    // A task someone is to do: without a user it is the signed-in user's own.
    if (c.assignSelf && !hasUserAssignee()) {
      var me = window.external.Modules.Actions.NewAssignee(window.external.Security.CurrentUser.Id);
      me.IsUser = true;
      action.Assignees.Add(me);
    }
    action.Save();
    if (c.canComplete && clipValue('editing') === true && byId('completed').checked) completeAll();
    setClipValue('actionid', memberOf(action, ['ActionId', 'id']));
    closeDialog(true);
  });
}

// Chooses several of the rows of `c.sql` (a fixed query of id and value): the current choice
// comes as "ids" (comma-separated), the new one goes back as "ids" and "names".
function multiChoicePage(c) {
  var rows = [];
  startPage(function () { drawPage('<div id="choices" style="max-height:300px;overflow:auto"></div>'); }, function () {
    showHeading(c.heading);
    rows = codeRows(c.sql);
    var chosen = text(clipValue('ids')).split(',').map(function (s) { return s.trim(); });
    var box = byId('choices');
    rows.forEach(function (r) {
      var div = document.createElement('div');
      div.className = 'check';
      div.innerHTML = '<input type="checkbox" id="c' + r.id + '"><label for="c' + r.id + '"></label>';
      div.querySelector('label').textContent = r.name;
      div.querySelector('input').checked = chosen.indexOf(String(r.id)) >= 0;
      box.appendChild(div);
    });
    if (!rows.length) say(c.none);
    keys(window.ok);
  });
  window.ok = guarded(function () {
    var ids = [], names = [];
    rows.forEach(function (r) { if (byId('c' + r.id).checked) { ids.push(r.id); names.push(r.name); } });
    setClipValue('ids', ids.join(','));
    setClipValue('names', names.join(', '));
    closeDialog(true);
  });
}

// Chooses which entries of the settings object "settings" show; `c.note` names the clipboard
// value shown above them.
function settingsPage(c) {
  startPage(function () {
    drawPage('<p class="note" id="note"></p><div id="settings" style="max-height:260px;overflow:auto"></div>');
  }, function () {
    showHeading(c.heading);
    byId('note').textContent = text(clipValue(c.note));
    var settings = clipValue('settings');
    if (!settings || !showSettings(settings, byId('settings')))
      byId('settings').textContent = 'There is nothing to customize here.';
    keys(window.ok);
  });
  window.ok = guarded(function () { closeDialog(true); });
}
