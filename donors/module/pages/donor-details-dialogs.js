// The donor page's choices made through the donor dialogs: which kinds of history it shows, the
// columns of its list of gifts, the donor's groups, an address's map and the donor's profiles on
// the social networks. Loaded by details-donor.htm after donor.js; the page keeps `donor` and
// `donorId`.
function donorDialog(key) { return app().Modules.Donor.Dialogs.NewDialog(key); }
function passStop(e) { if (e && e.name === 'QuorvaneStop') throw e; }
// A yes-or-no preference as the program hands it back: True or -1 in a session, the text of it
// once the identity's settings file was read again.
function preferenceYes(v) { return /^(true|-1|1)$/i.test(text(v)); }
function traceDonor(what) { try { app().Shell.Trace('DONORS', what); } catch (e) { passStop(e); } }

// The kinds of history the customize-history dialog keeps under "donor-history" in the
// identity's preferences; a kind never chosen is shown.
var kHistoryKinds = ['gifts', 'mailings', 'actions', 'changes'];
function historyShown(kind) {
  try {
    var v = app().Preferences.Value('donor-history', kind);
    return text(v) === '' || preferenceYes(v);
  } catch (e) { passStop(e); return true; }
}
// The history dialog, opened on the kind `tab`; what it chose is drawn at once.
function customizeHistory(tab) {
  try {
    var dialog = donorDialog('customizehistory');
    dialog.ShowTab = tab;
    if (dialog.Create() !== true) return;
    traceDonor('Donor history shows: ' + kHistoryKinds.filter(historyShown).join(', '));
    showActions();
    showGiftList();
    showLastChange();
  } catch (e) { showError(e); }
}
// When the donor was added and last changed, while the history shows the donor's changes.
function showLastChange() {
  var p = byId('lastchange'), said = '';
  if (historyShown('changes')) {
    var added = day(donor.DateEntered), changed = day(donor.DateLastAction), what = text(donor.LastAction);
    if (added) said = 'Added on ' + added + '.';
    if (changed) said += (said ? '  ' : '') + 'Last change: ' + (what || 'changed') + ' on ' + changed + '.';
  }
  p.textContent = said;
  p.style.display = said ? '' : 'none';
}

// The columns the gift-columns dialog offers, each with the value of a gift row (the donation
// history's columns, in lower case) it shows; the dialog keeps the chosen captions, joined by
// commas, under the list's settings key in the "donor" preferences.
var kGiftListKey = 'donor-donations', kGiftListShown = 10;
var kGiftColumns = [
  ['Date', function (r) { return day(r.actualdate); }],
  ['Amount', function (r) { return moneyText(r.actualamount); }],
  ['Fund', function (r, names) { return names.fund[Number(r.fkfund)] || ''; }],
  ['Campaign', function (r, names) { return names.campaign[Number(r.fkcampaign)] || ''; }],
  ['Appeal', function (r, names) { return names.appeal[Number(r.fksource)] || ''; }],
  ['Payment type', function (r) { return text(r.paymenttypedescription); }],
  ['Acknowledged', function (r) { return preferenceYes(r.acknowledged) ? 'Yes' : ''; }]
];
function chosenGiftColumns() {
  var saved = '';
  try { saved = text(app().Preferences.Value('donor', kGiftListKey)); } catch (e) { passStop(e); }
  var chosen = saved ? saved.split(',') : [];
  var columns = kGiftColumns.filter(function (c) { return chosen.indexOf(c[0]) >= 0; });
  return columns.length ? columns : kGiftColumns;
}
// The names of the funds, campaigns and appeals by id: one statement a list, whatever the
// number of gifts.
function giftCodeNames(columns) {
  var names = { fund: {}, campaign: {}, appeal: {} };
  var lists = { Fund: ['fund', 'donor_funds'], Campaign: ['campaign', 'donor_campaigns'],
                Appeal: ['appeal', 'donor_list_gifts_sources'] };
  columns.forEach(function (c) {
    var list = lists[c[0]];
    if (!list) return;
    var rs = app().Document.GetDataSet('SELECT id, [value] FROM ' + list[1]);
    while (!rs.EOF) { names[list[0]][Number(rs.Fields('id').Value)] = text(rs.Fields('value').Value); rs.MoveNext(); }
    rs.Close();
  });
  return names;
}
// The donor's latest gifts and payments received on pledges (the gift manager's list over the
// donation history, newest first, one statement), in the chosen columns.
function giftRows(limit) {
  var items = app().Modules.donation.Donations.ItemList();
  items['put:baseFilter']('(donorId = ' + Number(donorId) + ')');
  items['put:BaseSort']('actualDate DESC, PaymentID DESC');
  items.BaseQuery = 'SELECT * FROM vw_donor_donation_history';
  var rs = items.Recordset, fields = rs.Fields, names = [], rows = [];
  for (var i = 0; i < fields.Count; i++) names.push(text(fields.Item(i).Name));
  while (!rs.EOF && rows.length < limit) {
    var r = {};
    names.forEach(function (n, k) { r[n.toLowerCase()] = fields.Item(k).Value; });
    // A pledge's payment still expected is no gift yet.
    if (!Number(r.pledge) || day(r.actualdate)) rows.push(r);
    rs.MoveNext();
  }
  rs.Close();
  return rows;
}
function showGiftList() {
  var section = byId('giftlist'), head = byId('giftcolumns'), body = byId('giftrows');
  head.innerHTML = body.innerHTML = '';
  var allowed = app().Security.IsAllowed('donations/view');
  byId('customizecolumns').style.display = allowed ? '' : 'none';
  section.style.display = 'none';
  if (!allowed || !historyShown('gifts')) return;
  try {
    var columns = chosenGiftColumns(), rows = giftRows(kGiftListShown), names = giftCodeNames(columns);
    if (!rows.length) return;
    var tr = document.createElement('tr');
    columns.forEach(function (c) { var th = document.createElement('th'); th.textContent = c[0]; tr.appendChild(th); });
    head.appendChild(tr);
    rows.forEach(function (r) {
      var row = document.createElement('tr');
      columns.forEach(function (c) { var td = document.createElement('td'); td.textContent = c[1](r, names); row.appendChild(td); });
      body.appendChild(row);
    });
    section.style.display = '';
    traceDonor('Donor gift list: ' + columns.map(function (c) { return c[0]; }).join(', ') + ' (' + rows.length +
               (rows.length === 1 ? ' gift)' : ' gifts)'));
  } catch (e) { showError(e); }
}
function customizeGiftColumns() {
  try {
    var dialog = donorDialog('customizdonordonationcolumns');
    dialog.SettingsKey = kGiftListKey;
    if (dialog.Create() === true) showGiftList();
  } catch (e) { showError(e); }
}

// The donor's groups, and the chooser that sets them: the visible groups are offered, a hidden
// group the donor is in stays; the donor is saved with its groups at once.
function showGroups() {
  var ul = byId('groups');
  ul.innerHTML = '';
  try {
    itemsOf(donor.Groups).forEach(function (g) {
      var li = document.createElement('li');
      li.textContent = text(g.Name);
      ul.appendChild(li);
    });
  } catch (e) { showError(e); }
  if (!ul.children.length) { var li = document.createElement('li'); li.textContent = 'In no group.'; ul.appendChild(li); }
}
function chooseGroups() {
  try {
    var current = itemsOf(donor.Groups), dialog = donorDialog('getmultilist');
    dialog.DialogType = 'group';
    dialog.Title = 'Groups';
    dialog.Heading = 'Groups of ' + (text(donor.Display) || 'this donor');
    dialog.Ids = current.map(function (g) { return Number(g.id); }).join(',');
    dialog.Names = current.map(function (g) { return text(g.Name); }).join(', ');
    if (dialog.Create() !== true) return;
    var kept = current.filter(function (g) { return !preferenceYes(g.Visible); }).map(function (g) { return Number(g.id); });
    var chosen = text(dialog.Ids).split(',').filter(function (s) { return /^\s*\d+\s*$/.test(s); }).map(Number);
    donor.RemoveFromGroup(0);
    chosen.concat(kept.filter(function (id) { return chosen.indexOf(id) < 0; })).forEach(function (id) { donor.AddToGroup(id); });
    saveChoice('The groups were not saved.');
  } catch (e) { showError(e); }
  showGroups();
}

// The donor saved with a choice made in a dialog. When the save is refused the page says so and
// takes the donor as it is stored, so that it shows what was kept and no later save writes the
// refused choice.
function saveChoice(refused) {
  try {
    if (manageCall('UpdateDonor', donor, true, true, false) !== false) return true;
    showError(refused);
  } catch (e) { showError(e); }
  donor = storedDonor(donorId) || donor;
  return false;
}

// An address's "Map" link: the donor map dialog on that address.
function mapLink(item) {
  var a = document.createElement('a');
  a.href = '#';
  a.className = 'action inline maplink';
  a.textContent = 'Map';
  a.onclick = function () {
    try {
      var dialog = donorDialog('donormap');
      dialog.Title = 'Map';
      dialog.Heading = text(donor.Display);
      dialog.Mode = 'address';
      dialog.id = donorId;
      dialog.AddressId = Number(item.id);
      dialog.Create();
    } catch (e) { showError(e); }
    return false;
  };
  return [a];
}

// The donor's profiles on the social networks: each opens in the profile dialog, which writes a
// changed profile into the donor; the donor is then saved.
var kSocialNetworks = ['Facebook', 'Twitter', 'LinkedIn'];
function showSocial() {
  var box = byId('social');
  box.innerHTML = '';
  kSocialNetworks.forEach(function (network) {
    var a = document.createElement('a');
    a.href = '#';
    a.className = 'action inline social';
    a.textContent = network + '…';
    a.onclick = function () { openSocialProfile(network); return false; };
    box.appendChild(a);
  });
  var write = document.createElement('a');
  write.href = '#';
  write.className = 'action inline social';
  write.textContent = 'Write a message…';
  write.onclick = function () { writeSocialMessage(); return false; };
  box.appendChild(write);
}
function openSocialProfile(network) {
  try {
    var before = text(donor[network]), dialog = donorDialog('showsocialprofile');
    dialog.Title = network;
    dialog.Heading = network + ' profile of ' + (text(donor.Display) || 'this donor');
    dialog.SocialType = network;
    dialog.SocialText = before;
    dialog.SocialObject = donor;
    if (dialog.Create() !== true || text(donor[network]) === before) return;
    if (saveChoice('The profile was not saved.')) go('quorvane://donor/details-donor?id=' + donorId);
  } catch (e) { showError(e); }
}
function writeSocialMessage() {
  try {
    var dialog = donorDialog('showsocialwriter');
    dialog.Title = 'Write a Message';
    dialog.Heading = 'Write to ' + (text(donor.Display) || 'this donor');
    dialog.Create();
  } catch (e) { showError(e); }
}
