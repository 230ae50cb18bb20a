// What the donor pages share: the module's services, the task's query values, going to a page
// of the program, and one place to show an error (the program's stop passes on).
function byId(id) { return document.getElementById(id); }
function app() { return window.external; }
function donorServices() { return app().Modules.donor; }
function go(url) {
  try { app().Shell.Navigate(url); } catch (e) { showError(e); }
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
function showError(e) {
  var box = byId('message');
  var stop = e && e.name === 'QuorvaneStop';
  if (box) {
    // The program has reported a stop itself; the page still says that its work was not done.
    box.textContent = stop ? 'The program stopped this action.' : (e && e.message) ? e.message : String(e);
    box.style.display = 'block';
  }
  if (stop) throw e;
}
function text(v) { return v === null || v === undefined ? '' : String(v); }
// A member of the donor manager that comes with the donor writes: a clear message until then.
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
// A donor preview tab of the donor smart lists: the donor's members `names` and, for the giving
// tabs, its giving statistics.
function showPreview(donor, names, withGiving) {
  var list = byId('fields');
  list.innerHTML = '';
  names.forEach(function (name) {
    var dt = document.createElement('dt'), dd = document.createElement('dd');
    dt.textContent = name; dd.textContent = text(donor[name]);
    list.appendChild(dt); list.appendChild(dd);
  });
  if (withGiving) {
    var stats = donor.DonationStats, dd = document.createElement('dd');
    dd.textContent = 'Given in all: ' + text(stats.TotalDonations) + ' over ' + text(stats.NumReceivedDonations) + ' gifts';
    list.appendChild(dd);
  }
}
