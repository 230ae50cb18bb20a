// What the import pages share. The core gives them the import file: choosing it, listing its
// tables or worksheets and reading rows of one (App.Modules.Provider.Import). Matching the rows
// to donors and gifts and writing them is the import engine's, which this version does not have
// yet: its steps say so and change nothing.
var kImportNotYet = 'Importing records into the database is not available in this version of Benivo yet. ' +
                    'Nothing has been changed.';
function importService() { return window.external.Modules.Provider.Import; }
function session() { return window.external.Session; }
function sessionValue(name) {
  var v = session().Value(name);
  return v === undefined || v === null ? '' : String(v);
}
function setSessionValue(name, value) { session()['put:Value'](name, value); }
// The source type of a file the import reads, by its extension: Access (3, 8), Excel (4, 7),
// text (6); 0 for a file it cannot read.
function importSourceType(path) {
  var m = /\.([a-z0-9]+)$/i.exec(String(path || ''));
  var types = { mdb: 3, xls: 4, txt: 6, csv: 6, xlsx: 7, accdb: 8 };
  return m && types[m[1].toLowerCase()] ? types[m[1].toLowerCase()] : 0;
}
// The tables or worksheets of an import file, as the import service lists them ("::" between
// names); none for a text file, which is one table.
function importTables(type, path) {
  if (type === 6) return [];
  var names = String(importService().GetObjectNames(type, path) || '');
  return names ? names.split('::').filter(function (n) { return n !== ''; }) : [];
}
// A step of the import that needs the engine: the notice on the page; Next says it again and
// stays, Back goes to the step before.
function showNotYet() {
  var notice = byId('notice');
  if (notice) notice.textContent = kImportNotYet;
}
function refuseNotYet() { showNotYet(); showError(kImportNotYet); }
