// What the import pages share. The core gives them the import file (App.Modules.Provider.Import:
// choosing it, listing its tables or worksheets, reading rows of one) and the import itself
// (App.Modules.Provider.ImportWizard: the fields a column can fill, the map of the user's
// choices, the preview and the run with its record log). The choices go from step to step in
// the session under "import-…" names.
function importService() { return window.external.Modules.Provider.Import; }
function importWizard() { return window.external.Modules.Provider.ImportWizard; }
// Starts an import of the kind chosen: "donors" new to the database and their gifts, "update"
// changes to donors already stored (both choose their file next), or "smart" gifts from a bank or
// payment-service file, which has steps of its own. ("new" is the new-database wizard's own start,
// whose steps the import pages then show beside them.)
function startImport(kind) {
  if (kind === 'smart') { go('quorvane://provider/import-smartimport1'); return; }
  setSessionValue('import-start-type', kind);
  go('quorvane://provider/import-source');
}
// The source type of a file the import reads, by its extension: Access (3, 8), Excel (4, 7),
// text (6); 0 for a file it cannot read.
// A path whose last part has no extension is a folder of contact cards (9).
function importSourceType(path) {
  var text = String(path || '').trim();
  if (text && !/\.[^\/]*$/.test(text.replace(/\/+$/, ''))) return kCardFolder;
  var m = /\.([a-z0-9]+)$/i.exec(text);
  var types = { mdb: 3, xls: 4, txt: 6, csv: 6, xlsx: 7, accdb: 8 };
  return m && types[m[1].toLowerCase()] ? types[m[1].toLowerCase()] : 0;
}
var kCardFolder = 9;
// The tables or worksheets of an import file, as the import service lists them ("::" between
// names); none for a text file, which is one table.
function importTables(type, path) {
  if (type === 6 || type === kCardFolder) return [];
  var names = String(importService().GetObjectNames(type, path) || '');
  return names ? names.split('::').filter(function (n) { return n !== ''; }) : [];
}
// The file chosen, kept for the steps after; a text file is copied where the import service
// reads text from.
function keepImportSource(path, type, table, headers) {
  setSessionValue('import-source-file', path);
  setSessionValue('import-source-type', String(type));
  setSessionValue('import-source-table', table || '');
  setSessionValue('import-source-headers', headers ? 'true' : 'false');
  setSessionValue('import-source-copy', type === 6 ? String(importWizard().PrepareTextSource(path)) : '');
  setSessionValue('import-smart-edits', '');
}
function importSource() {
  var type = Number(sessionValue('import-source-type'));
  return { file: sessionValue('import-source-file'), type: type, table: sessionValue('import-source-table'),
           headers: sessionValue('import-source-headers') !== 'false',
           read: type === 6 ? sessionValue('import-source-copy') : sessionValue('import-source-file') };
}
// The smart import's source: the chosen file, or, once payments were edited on the review, a copy
// of its rows holding the edits (a text file whose first line names the columns).
function smartImportSource() {
  var s = importSource(), edits = sessionValue('import-smart-edits');
  if (!edits) return s;
  var copy = String(importWizard().WriteEditedSource(s.type, s.read, s.table, s.headers, edits));
  return { file: s.file, type: 6, table: '', headers: true, read: copy };
}
// The fields a column can fill for a target ("donors", "updates", "gifts"): [{ key, caption }].
function importFields(target) {
  return String(importWizard().Fields(target) || '').split('::').filter(function (e) { return e !== ''; })
      .map(function (e) { var bar = e.indexOf('|'); return { key: e.substring(0, bar), caption: e.substring(bar + 1) }; });
}
// The options of a list of `fields` with "(not imported)" first, the field `chosen` selected.
function fieldOptions(fields, chosen) {
  var options = '<option value=""' + (chosen ? '' : ' selected') + '>(not imported)</option>';
  for (var k = 0; k < fields.length; k++)
    options += '<option value="' + escapeHtml(fields[k].key) + '"' + (fields[k].key === chosen ? ' selected' : '') + '>' +
               escapeHtml(fields[k].caption) + '</option>';
  return options;
}
// The file's columns with the first row's values: [{ name, sample }].
function importColumns(source) {
  var rs = importService().GetImportRS(source.type, source.file, source.table, source.headers, '', 1);
  var fields = rs.Fields, out = [];
  for (var c = 0; c < fields.Count; c++) {
    var v = rs.EOF ? '' : fields.Item(c).Value;
    out.push({ name: String(fields.Item(c).Name), sample: v === undefined || v === null ? '' : String(v) });
  }
  rs.Close();
  return out;
}
// The mapping as the session keeps it ("key=column" lines) and back.
function mappingLines(pairs) { return pairs.map(function (p) { return p.key + '=' + p.column; }).join('\n'); }
function keptMapping() {
  return sessionValue('import-columns').split('\n').filter(function (l) { return l.indexOf('=') > 0; })
      .map(function (l) { var eq = l.indexOf('='); return { key: l.substring(0, eq), column: l.substring(eq + 1) }; });
}
// The field a column's header suggests: its caption or key without case, blanks and punctuation.
function guessField(column, fields) {
  var plain = function (t) { return String(t).toLowerCase().replace(/[^a-z0-9]/g, ''); };
  var c = plain(column), words = { firstname: 'first', givenname: 'first', lastname: 'last', surname: 'last',
    familyname: 'last', mail: 'email', emailaddress: 'email', organisation: 'company', organization: 'company',
    town: 'city', province: 'state', county: 'state', region: 'state', zipcode: 'zip', postcode: 'zip', postalcode: 'zip', address: 'street', address1: 'street',
    address2: 'street2', telephone: 'phone', amount: 'amount', gift: 'amount', giftamount: 'amount', date: 'date',
    giftdate: 'date', given: 'date', payment: 'paymenttype', paymentmethod: 'paymenttype', paidby: 'paymenttype',
    donorid: 'number', donornumber: 'number', id: 'number', fullname: 'fullname',
    donortype: 'category', donorcategory: 'category', donorsource: 'source' };
  // A "Name" column finds its donor where the page offers that, else is the new donor's whole name.
  var wanted = [words[c] || c].concat(c === 'name' ? ['fullname'] : []);
  for (var w = 0; w < wanted.length; w++)
    for (var i = 0; i < fields.length; i++)
      if (fields[i].key === wanted[w] || plain(fields[i].caption) === c) return fields[i].key;
  // A custom field by its own caption ("Level (donor's custom field)" for a column "Level").
  for (var f = 0; f < fields.length; f++)
    if (/custom\d+$/.test(fields[f].key) && plain(fields[f].caption.replace(/ \([^()]*\)$/, '')) === c) return fields[f].key;
  return '';
}
// Writes the map of the session's choices (the wizard checks them and says what is missing).
function writeImportMap(source) {
  var s = source || importSource();
  return importWizard().WriteMap(s.type, s.read, s.table, s.headers, sessionValue('import-target') || 'donors',
                                 sessionValue('import-match') || 'number', sessionValue('import-columns'),
                                 sessionValue('import-value-options'));
}
// What becomes of a value of a list field that names no entry of the list ("add" or "skip"), as
// the field's options dialog answered, kept in the session as "key=option" lines.
function valueOption(key) {
  var lines = sessionValue('import-value-options').split('\n');
  for (var i = 0; i < lines.length; i++)
    if (lines[i].indexOf(key + '=') === 0) return lines[i].substring(key.length + 1);
  return '';
}
function keepValueOption(key, option) {
  var lines = sessionValue('import-value-options').split('\n').filter(function (l) {
    return l !== '' && l.indexOf(key + '=') !== 0;
  });
  lines.push(key + '=' + option);
  setSessionValue('import-value-options', lines.join('\n'));
}
// The record log of a run as table rows; `words` names the three states for the page. With
// `edit`, the name of a function taking the row's number, each row offers "Edit…".
function recordLogRows(outcome, words, edit) {
  var html = '<tr><th>Row</th><th>Result</th><th>What the import says</th>' + (edit ? '<th></th>' : '') + '</tr>', row = 0;
  String(outcome.Lines || '').split('\n').forEach(function (line) {
    if (!line) return;
    var parts = line.split('\t');
    row++;
    html += '<tr class="' + (parts[1] === 'imported' ? 'ok' : 'problem') + '"><td>' + escapeHtml(parts[0]) + '</td><td>' +
            escapeHtml(words[parts[1]] || parts[1]) + '</td><td>' + escapeHtml(parts[2] || '') + '</td>' +
            (edit ? '<td><a class="action" id="edit-' + row + '" href="#" onclick="' + edit + '(' + row + '); return false;">Edit…</a></td>' : '') +
            '</tr>';
  });
  return html;
}
// The saved choices of a configuration file: the session's "import-…" values as lines.
var kConfigKeys = ['import-target', 'import-match', 'import-columns', 'import-value-options'];
function configText() {
  return kConfigKeys.map(function (k) { return k + '=' + encodeURIComponent(sessionValue(k)); }).join('\n');
}
function applyConfig(text) {
  var found = 0;
  String(text).split(/\r?\n/).forEach(function (line) {
    var eq = line.indexOf('='), key = line.substring(0, eq);
    if (eq > 0 && kConfigKeys.indexOf(key) >= 0) { setSessionValue(key, decodeURIComponent(line.substring(eq + 1))); found++; }
  });
  if (!found) throw new Error('The file holds no import choices.');
}
// The file-choosing form (fields "path" and "headers", the list "tables") of the first step of
// both imports.
function initImportSource() {
  try {
    byId('path').value = sessionValue('import-source-file');
    byId('headers').checked = sessionValue('import-source-headers') !== 'false';
    if (byId('path').value) listImportTables(sessionValue('import-source-table'));
  } catch (e) { showError(e); }
}
// The folder of contact cards, chosen with the folder dialog.
function browseCardFolder() {
  try {
    var chosen = window.external.Provider.Utils.File.ChooseFolder('Choose the folder of contact cards', byId('path').value);
    if (!chosen) return;
    byId('path').value = String(chosen);
    listImportTables('');
  } catch (e) { showError(e); }
}
function browseImportSource() {
  try {
    var chosen = importService().FindImportPath(true, '', new Ref(byId('path').value));
    if (!chosen) return;
    byId('path').value = String(chosen);
    listImportTables('');
  } catch (e) { showError(e); }
}
var kUnreadable = 'Benivo cannot read this kind of file. Choose an Excel, Access, text or CSV file.';
function listImportTables(selected) {
  var path = byId('path').value.trim(), type = importSourceType(path);
  if (!type) throw new Error(kUnreadable);
  var names = importTables(type, path), html = '';
  for (var i = 0; i < names.length; i++)
    html += '<label><input type="radio" name="table" value="' + escapeHtml(names[i]) + '"' +
            (names[i] === selected || (!selected && i === 0) ? ' checked' : '') + '> ' + escapeHtml(names[i]) + '</label>';
  byId('tables').innerHTML = type === 6 ? '<p>A text file is read as one table.</p>'
                            : type === kCardFolder ? '<p>Each contact card of the folder and its sub-folders becomes a donor.</p>'
                            : html || '<p>The file has no tables or worksheets.</p>';
  clearError();
}
// Keeps the form's file for the next step; false (with the reason shown) when it cannot.
function keepChosenSource() {
  try {
    var path = byId('path').value.trim(), type = importSourceType(path);
    if (!path) { showError('Choose the file to import from.'); return false; }
    if (!type) { showError(kUnreadable); return false; }
    if (type === kCardFolder && !window.external.Provider.Utils.File.DoesFileExist(path)) {
      showError('The folder ' + path + ' cannot be found.');
      return false;
    }
    var table = document.querySelector('input[name=table]:checked');
    // A path typed rather than browsed to: its tables are listed first, to choose from.
    var oneTable = type === 6 || type === kCardFolder;
    if (!oneTable && !table && !byId('tables').innerHTML) listImportTables('');
    if (!oneTable && !table) { showError('Choose the table or worksheet to import.'); return false; }
    keepImportSource(path, type, table ? table.value : '', byId('headers').checked);
    return true;
  } catch (e) { showError(e); return false; }
}
// The last step of both imports (a "start" button, the "summary", "log" and "after" parts): the
// data-management right is asked first (and again by the wizard), the run shows its progress
// window, then the record log says what became of every row.
var importDone = false;
var kNoImportRight = 'You do not have permission to import records. Ask the administrator for the right to edit the ' +
                     '"Importing, Exporting and Data Management" section.';
function importAllowed() { return !!window.external.Security.IsAllowed('settings/database'); }
function initPerform() {
  try {
    if (!importAllowed()) { byId('start').disabled = true; showError(kNoImportRight); }
  } catch (e) { showError(e); }
}
function performImport() {
  try {
    if (importDone) return;
    if (!importAllowed()) { byId('start').disabled = true; showError(kNoImportRight); return; }
    byId('start').disabled = true;
    var outcome = importWizard().Run(3, 0);
    if (outcome.Result === 1) {
      byId('start').disabled = false;
      showError('The import failed and nothing was written.\n' + (outcome.Message || ''));
      return;
    }
    importDone = true;
    refreshImportedDonors();
    byId('log').innerHTML = recordLogRows(outcome, { imported: 'imported', warnings: 'imported, with a warning',
                                                     'not imported': 'not imported' });
    byId('summary').textContent = outcome.Records + (outcome.Records === 1 ? ' row was' : ' rows were') + ' read: ' +
        importCounts(outcome, ' imported', ' not imported') + '.';
    byId('after').style.display = 'block';
  } catch (e) { byId('start').disabled = false; showError(e); }
}
// How many rows of the outcome are (or would be) imported, those of them with a warning, and
// how many are left out: "2 imported (1 with a warning), 1 not imported".
function importCounts(outcome, imported, left) {
  var out = outcome.Records - outcome.NotImported, warned = outcome.Problems - outcome.NotImported;
  return out + imported + (warned > 0 ? ' (' + warned + ' with a warning)' : '') + ', ' + outcome.NotImported + left;
}
// The donors module brings the imported donors' contact sets and giving figures up to date
// (the donors its refresh finds by their "IMPORTED" mark); a program without it has nothing to
// refresh.
function refreshImportedDonors() {
  var donors = null;
  try { donors = window.external.Modules.donor; } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  if (donors) donors.PostImportRefresh();
}
// The preview of both imports into the table "log" and the line "count": the first `rows` rows
// (all when 0) converted as the import would, nothing written. Answers the outcome, or null.
function previewImport(rows, edit) {
  var outcome = importWizard().Run(2, rows);
  if (outcome.Result === 1) { showError(outcome.Message || 'The file could not be read.'); return null; }
  byId('log').innerHTML = recordLogRows(outcome, { imported: 'would be imported', warnings: 'would be imported, with a warning',
                                                   'not imported': 'would not be imported' }, edit);
  byId('count').textContent = outcome.Records === 0 ? 'The file has no rows to import.' :
      (rows ? 'The first ' : 'All ') + outcome.Records + (outcome.Records === 1 ? ' row' : ' rows') + ': ' +
      importCounts(outcome, ' would be imported', ' would not') + '.';
  return outcome;
}
// Saves the choices as a configuration file the user names; says where in "saved".
function saveImportConfig() {
  try {
    var path = importService().SaveImportConfig(false, new Ref(''));
    if (!path) return;
    importWizard().SaveConfig(String(path), configText());
    byId('saved').textContent = 'The choices were saved in ' + path + '.';
  } catch (e) { showError(e); }
}
