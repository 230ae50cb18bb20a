// What the three SmartEntry dialog pages share: the host dialog's inputs and outputs, the
// saved entries the user may open (their own and every shared one), and closing with the
// user's choice. A page sets every output of its controller before it closes with True.
var SmartEntryDialogs = (function () {
  // The numbers the save and leave pages hand back in "saveaction".
  var SAVE = 1, SAVE_AS_NEW = 2, DONT_SAVE = 3;

  function dialog() { return window.external.Shell.Dialog; }
  function input(name) { return dialog().ClipBoard.Value(name); }
  function output(name, value) { dialog().ClipBoard['put:Value'](name, value); }
  function close(answer) {
    var d = dialog();
    d.ReturnValue = answer;
    d.Close();
  }
  function text(v) { return v === undefined || v === null ? '' : String(v); }
  function flag(v) { return v === true || v === -1 || String(v).toLowerCase() === 'true'; }
  function number(v) { var n = Number(v); return isNaN(n) ? 0 : n; }
  function currentUser() { return number(window.external.Security.CurrentUser.id); }

  // The entry being saved, as the controller sent it.
  function entry() {
    return {
      id: number(input('entrysaveid')),
      name: text(input('entrysavename')),
      shared: flag(input('entryshared')),
      allowEdit: flag(input('entryallowedit')),
      userId: number(input('entryuserid')),
      showDontSave: flag(input('showdontsave'))
    };
  }

  // The saved entries the user may open, newest first.
  function savedEntries() {
    var saves = window.external.Modules.donor.SmartEntrySaveManage.GetSmartEntrySavesByUser(currentUser());
    var rows = [], n = saves.Count;
    for (var i = 1; i <= n; i++) {
      var s = saves.Item(i);
      if (number(s.id) === 0) continue;  // its design is gone: nothing to open it with
      rows.push({ id: number(s.id), smartEntryId: number(s.SmartEntryId), name: text(s.Name),
                  page: text(s.PageName), owner: text(s.UserName), shared: flag(s.SharedFlag) });
    }
    return rows;
  }

  // The picked entry; answers an error text, or '' once the dialog closed.
  function pick(savedId, smartEntryId) {
    if (!number(savedId)) return 'Please choose a saved SmartEntry to open.';
    output('savedsmartentryid', number(savedId));
    output('smartentryid', number(smartEntryId));
    close(true);
    return '';
  }

  // The user's choice on the save or leave page; answers an error text, or '' once closed.
  function choose(action, name, shared, allowEdit) {
    var e = entry();
    var trimmed = text(name).replace(/^\s+|\s+$/g, '');
    if (action !== DONT_SAVE && trimmed === '') return 'Please enter a name for this SmartEntry.';
    // The signed-in user matters only for a copy and for an entry someone already owns; a new
    // entry is stored under whoever saves it.
    var me = action === SAVE_AS_NEW || e.userId !== 0 ? currentUser() : 0;
    var mine = e.userId === 0 || e.userId === me;
    output('entrysaveid', action === SAVE_AS_NEW ? 0 : e.id);
    output('entrysavename', action === DONT_SAVE ? e.name : trimmed);
    // Only the owner shares an entry or lets others change it; a new copy is the user's own.
    var own = mine || action === SAVE_AS_NEW;
    output('entryshared', own ? !!shared : e.shared);
    output('entryallowedit', own ? !!allowEdit : e.allowEdit);
    output('entryuserid', action === SAVE_AS_NEW ? me : e.userId);
    output('saveaction', action);
    close(true);
    return '';
  }

  return { SAVE: SAVE, SAVE_AS_NEW: SAVE_AS_NEW, DONT_SAVE: DONT_SAVE, input: input, entry: entry,
           savedEntries: savedEntries, pick: pick, choose: choose, cancel: function () { close(false); } };
})();

// Page glue shared by the three pages.
function byId(id) { return document.getElementById(id); }
function showHeading() {
  document.title = String(SmartEntryDialogs.input('title') || document.title);
  byId('heading').textContent = String(SmartEntryDialogs.input('heading') || '');
}
function say(message) {
  var box = byId('message');
  box.textContent = message;
  box.style.display = message ? 'block' : 'none';
}
function guarded(f) {
  return function () {
    try { return f.apply(this, arguments); } catch (e) {
      if (e && e.name === 'QuorvaneStop') throw e;
      say(e && e.message ? e.message : String(e));
    }
  };
}
