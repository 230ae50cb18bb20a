// What the donor pages share: the module's services, the task's query values, going to a page
// of the program, and one place to show an error (the program's stop passes on).
function byId(id) { return document.getElementById(id); }
function app() { return window.external; }
function donorServices() { return app().Modules.donor; }
function go(url) {
  try { app().Shell.Navigate(url); } catch (e) { showError(e); }
}
// A value for the program's own addresses: the shell reads each "%xx" of a query as one
// character (UTF-8 escapes would bring "ø" back as "Ã¸"), so a character up to U+00FF is
// escaped as its own code and ASCII as usual.
function queryText(value) {
  return String(value).replace(/[\x00-\xff]/g, function (c) {
    var code = c.charCodeAt(0);
    return code < 0x80 ? encodeURIComponent(c) : '%' + code.toString(16).toUpperCase();
  });
}
// The first value of the task's query item `name`, or ''.
function queryValue(name) {
  try {
    var item = app().Shell.QueryString.Item(name);
    if (item === null || item === undefined) return '';
    var v = item['get:Item']();
    return v === null || v === undefined ? '' : String(v);
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return '';
  }
}
// What a failure says, as plain text: the data store's messages break their lines with <br>,
// which the page shows as line breaks; any other markup in them stays text.
function messageText(e) {
  var text = (e && e.message) ? e.message : String(e);
  return text.replace(/<br\s*\/?>/gi, '\n');
}
function showError(e) {
  var box = byId('message');
  var stop = e && e.name === 'QuorvaneStop';
  if (box) {
    // The program has reported a stop itself; the page still says that its work was not done.
    box.textContent = stop ? 'The program stopped this action.' : messageText(e);
    box.style.display = 'block';
    box.style.visibility = '';
    // A long page's message line may be out of sight (Save at its foot).
    if (box.scrollIntoView) box.scrollIntoView({ block: 'nearest' });
  }
  if (stop) throw e;
}
// The message line emptied and hidden, once what it said no longer stands.
function clearError() {
  var box = byId('message');
  if (box) { box.textContent = ''; box.style.display = 'none'; }
}
// The program hands a page the errors a user can act on (a refused save, a donor deleted by
// another user); they are told in the page's message line. A page without one leaves them to
// the program's message box.
function OnShellError(message) {
  if (!byId('message')) throw new Error(message);
  showError({ message: text(message) });
}
// The program reports a failure of its own work (a step of a manager failed) and stops the
// calling script: the page tells the user in its message line, then the stop unwinds the call.
function OnShellErrorStop() {
  var message = '';
  try { message = text(app().Shell.LastError.Message); } catch (e) { }
  if (byId('message')) showError({ message: message || 'The program stopped this action.' });
  var stop = new Error(message);
  stop.name = 'QuorvaneStop';
  throw stop;
}
function text(v) { return v === null || v === undefined ? '' : String(v); }
// In `box`, "Donor n of m" of a list the page steps through, with the links to the list's
// previous and next donor; `goTo(position)` shows the donor at that position.
function showListSteps(box, at, count, goTo) {
  box.innerHTML = '';
  var link = function (id, caption, position) {
    var a = document.createElement('a');
    a.id = id;
    a.href = '#';
    a.className = 'action inline';
    a.textContent = caption;
    a.onclick = function () { goTo(position); return false; };
    box.appendChild(a);
  };
  if (at > 1) link('previousdonor', 'Previous donor', at - 1);
  var where = document.createElement('span');
  where.className = 'steps';
  where.textContent = 'Donor ' + at + ' of ' + count;
  box.appendChild(where);
  if (at < count) link('nextdonor', 'Next donor', at + 1);
}
// A member of the donor manager that comes with the donor writes: a clear message until then.
// The donor as it is stored now, or null once it is gone: the delete and the restore answer
// nothing, so a page reads the donor again to tell what was done.
function storedDonor(id) {
  var now = donorServices().DonorManage.GetDonor(id);
  return now ? now : null;
}
function manageCall(name) {
  var manage = donorServices().DonorManage;
  var args = Array.prototype.slice.call(arguments, 1);
  try {
    return manage['call:' + name].apply(manage, args);
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    if (e && /unknown name|doesn't support/i.test(e.message || '')) throw new Error('Saving and deleting donors is not installed in this program yet.');
    throw e;
  }
}
// Whether a preview tab was given a donor: one deleted since its list was shown is said so.
function previewDonorFound(donor) {
  var box = byId('message');
  if (box) box.style.display = 'none';
  if (donor) return true;
  showError('The donor could not be found. It may have been deleted.');
  return false;
}
// A donor preview tab of the donor smart lists: the donor's members `names` (each [member,
// label]) that hold something and, for the giving tabs, its giving statistics.
function showPreview(donor, names, withGiving) {
  var list = byId('fields');
  list.innerHTML = '';
  if (!previewDonorFound(donor)) return;
  names.forEach(function (field) {
    var value = text(donor[field[0]]);
    if (!value) return;  // a donor without an address (or a company) shows no empty line
    var dt = document.createElement('dt'), dd = document.createElement('dd');
    dt.textContent = field[1]; dd.textContent = value;
    list.appendChild(dt); list.appendChild(dd);
  });
  if (!list.firstChild && !withGiving) {
    var none = document.createElement('dd');
    none.textContent = 'Nothing recorded yet.';
    list.appendChild(none);
  }
  if (withGiving) {
    var stats = donor.Extended.DonationStats, dd = document.createElement('dd');
    dd.textContent = 'Given in all: ' + moneyText(stats.TotalDonations) + ' over ' + text(stats.NumReceivedDonations) + ' gifts';
    list.appendChild(dd);
  }
}
// The donor's three kinds of contact item: the pages' list of them, its collection, the link columns to its first (primary),
// second and third item, and the words the pages use.
var contactKinds = [
  { kind: 'address', list: 'addresses', collection: 'Addresses', links: ['FKprimary', 'FKaddress2', 'FKaddress3'],
    heading: 'Addresses', noun: 'address', none: 'No address yet.' },
  { kind: 'phone', list: 'phones', collection: 'Phones', links: ['FKphone', 'FKphone2', 'FKphone3'],
    heading: 'Phone numbers', noun: 'phone number', none: 'No phone number yet.' },
  { kind: 'email', list: 'emails', collection: 'EmailAddresses', links: ['FKemail', 'FKemail2', 'FKemail3'],
    heading: 'E-mail addresses', noun: 'e-mail address', none: 'No e-mail address yet.' }
];
// The items of the donor's collection of kind `k`, in their order.
function contactItems(donor, k) {
  var list = donor[k.collection], items = [];
  for (var i = 1; i <= list.Count; i++) items.push(list.Item(i));
  return items;
}
// After items of kind `k` were added to the donor's collection (its item ids were `before`): the
// first added item becomes the primary one when no item of the collection is. A new item's id is
// its temporary key, which the donor manager's save turns into the stored row's key, links too.
function linkAddedItems(donor, k, before) {
  var now = contactItems(donor, k).map(function (item) { return Number(item.id); });
  var fresh = now.filter(function (id) { return before.indexOf(id) < 0; });
  if (fresh.length && now.indexOf(Number(donor[k.links[0]])) < 0) donor[k.links[0]] = fresh[0];
}
// Draws the donor's items of kind `k` into the list `ul`: the name, the record's own summary (its
// values escaped by the record) and whether it is the primary one; `buttons(item)` gives the
// entry's buttons, if any.
function showContactItems(donor, k, ul, buttons) {
  ul.innerHTML = '';
  var items = contactItems(donor, k), primary = Number(donor[k.links[0]]) || 0;
  items.forEach(function (item) {
    var li = document.createElement('li'), name = document.createElement('span');
    name.className = 'itemname';
    name.textContent = text(item.DisplayName) || '(no name)';
    li.appendChild(name);
    if (Number(item.id) === primary) {
      var mark = document.createElement('span');
      mark.className = 'primary';
      mark.textContent = 'primary';
      li.appendChild(mark);
    }
    var summary = document.createElement('div');
    summary.className = 'summary';
    summary.innerHTML = text(item.HtmlSummary);
    li.appendChild(summary);
    if (buttons) buttons(item).forEach(function (b) { li.appendChild(b); });
    ul.appendChild(li);
  });
  if (!items.length) {
    var none = document.createElement('li');
    none.className = 'none';
    none.textContent = k.none;
    ul.appendChild(none);
  }
}
// The items of a collection the program hands back (Count and Item from 1); none for null.
function itemsOf(list) {
  var items = [];
  if (!list) return items;
  for (var i = 1; i <= list.Count; i++) items.push(list.Item(i));
  return items;
}
// A settings section's pages: each entry [route, caption, available]; a page whose part of the
// program is not installed yet is marked so (its route shows the page that says so).
function showSection(entries) {
  var box = byId('pages');
  entries.forEach(function (e) {
    var a = document.createElement('a');
    a.className = 'action';
    a.href = '#';
    // A page of another module is named by its whole address.
    var address = e[0].indexOf('://') > 0 ? e[0] : 'quorvane://donor/' + e[0];
    a.id = 'page-' + address.substring(address.lastIndexOf('/') + 1);
    a.textContent = e[1] + (e[2] ? '' : ' (not available yet)');
    if (!e[2]) a.setAttribute('data-not-available', 'true');
    a.onclick = function () { go(address); return false; };
    box.appendChild(a);
  });
}
// Fills the table body `id` with one row per item: `cells(item)` gives the row's cells, each a
// text or an element.
function button(caption, className, onclick) {
  var b = document.createElement('button');
  b.type = 'button';
  b.className = className;
  b.textContent = caption;
  b.onclick = onclick;
  return b;
}
// Deletes `item` after the question `question` (titled `title`), then lists the items again.
function deleteNamedItem(item, question, title, remove, shown) {
  try {
    if (app().Shell.MsgPrompt(question, 36, title) !== 6) return;
    remove(item);
    shown();
  } catch (e) { showError(e); }
}
