// The organization's own details and settings, kept as the database's settings (the ones the
// new-database wizard fills in): each page names its inputs and their setting names, and
// `check` refuses what must not be stored.
function loadOrgSettings(fields) {
  try {
    var doc = app().Document;
    for (var id in fields) byId(id).value = text(doc['get:Setting'](fields[id]));
  } catch (e) { showError(e); }
}
function saveOrgSettings(fields, check) {
  byId('message').style.display = 'none';
  byId('saved').style.display = 'none';
  var problem = check();
  if (problem) { showError({ message: problem }); return; }
  try {
    var doc = app().Document;
    for (var id in fields) doc['put:Setting'](fields[id], byId(id).value.trim());
    byId('saved').style.display = 'block';
  } catch (e) { showError(e); }
}
function isMailAddress(v) { return !v || /^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(v); }
