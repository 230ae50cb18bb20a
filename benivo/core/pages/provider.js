// What the core's pages share: the host dialog's clipboard, closing a dialog with its answer,
// and one place to show an error the program reported (the program's stop passes on).
function byId(id) { return document.getElementById(id); }
// Goes to a page of the program through the shell, as the program's own links do.
function go(url) {
  try { window.external.Shell.Navigate(url); } catch (e) { showError(e); }
}
function hostDialog() { return window.external.Shell.Dialog; }
function clipValue(name) { return hostDialog().ClipBoard.Value(name); }
function setClipValue(name, value) { hostDialog().ClipBoard["put:Value"](name, value); }
function closeDialog(answer) {
  var d = hostDialog();
  d.ReturnValue = answer;
  d.Close();
}
function showError(e) {
  if (e && e.name === 'QuorvaneStop') throw e;
  var box = byId('message');
  if (!box) return;
  box.textContent = (e && e.message) ? e.message : String(e);
  box.style.display = 'block';
}
// Loads the chosen Jet file as the identity's database and goes to the sign-in, which opens it.
function useDatabase(path) {
  var external = window.external;
  var provider = external.Provider;
  provider.SetDocumentType(0);
  var store = provider.LoadDataStore(path, '', '', '');
  store.Disconnect();
  // The document's own members pass through the host's object: the call is named as one.
  external.Document['call:Load'](path, external.Preferences.Identities.Current.Name);
  external.Shell.Navigate('quorvane://provider/signin');
}
