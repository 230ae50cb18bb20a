// What the new-database wizard's pages share: its steps in order, moving between them, and
// keeping a step's fields in the new database's own settings (the database is open as new
// while the wizard runs, so its first user may write them).
var wizardSteps = [
  ['start', 'Welcome'], ['orginfo', 'Your organization'], ['contact', 'Contact person'],
  ['defaults', 'Defaults for new records'], ['protect', 'Protection'], ['yourdata', 'Your data'],
  ['finish', 'Finish']];
function wizardGo(step) { go('quorvane://provider/new-database-wizard-' + step); }
// The step after or before `step` in the list (the password step sits beside "protect").
function wizardNeighbour(step, offset) {
  if (step === 'protect-password') step = 'protect';
  for (var i = 0; i < wizardSteps.length; i++)
    if (wizardSteps[i][0] === step) {
      var at = Math.max(0, Math.min(wizardSteps.length - 1, i + offset));
      return wizardSteps[at][0];
    }
  return 'start';
}
// `fields` maps element ids to setting names.
function loadSettings(fields) {
  var doc = window.external.Document;
  for (var id in fields) {
    var value = doc['get:Setting'](fields[id]);
    byId(id).value = (value === undefined || value === null) ? '' : String(value);
  }
}
function saveSettings(fields) {
  var doc = window.external.Document;
  for (var id in fields) doc['put:Setting'](fields[id], byId(id).value.trim());
}
// Saves the step's fields, then goes on; an error stays on the page with its message.
function saveAndGo(fields, step) {
  try { saveSettings(fields); wizardGo(step); } catch (e) { showError(e); }
}
