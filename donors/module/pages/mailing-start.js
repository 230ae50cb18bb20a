// The mailing commands of a record's page, shared by the modules' pages (loaded as
// ../donor/mailing-start.js): "Send mail", "Print labels" and "Print envelopes" start a mailing
// of the record through the donors module's mailing manager, which checks the right, builds
// the recipients and moves on to the mailing's pages; it tells the user itself when it stops.
// A donor's page also offers "Quick e-mail", the quick-mail dialog for that donor.
// Without the donors module's mailings the commands are not offered.
function mailingManager() {
  try { return window.external.Modules.donor.MailingManage; }
  catch (e) { if (e && e.name === 'QuorvaneStop') throw e; return null; }
}
// Source types of a mailing: 1 a smart list, 2 a mailing list (3 the receipts list), 3 a donor,
// 4 a pledge, 5 a payment, 6 an honorarium's people to notify, 9 the soft credits waiting for their
// thank-you letters (no id of its own).
function startMailing(mailingFunction, source, id) {
  var manager = mailingManager();
  if (!manager) return null;
  return manager.StartMailingProcess(mailingFunction, source, id);
}
// Appends the three commands to `container` (an element); `id()` gives the record's id when a
// command is chosen, or nothing while there is none.
function addMailingCommands(container, source, id) {
  if (!container || !mailingManager()) return;
  [[1, 'Send mail'], [2, 'Print labels'], [3, 'Print envelopes']].forEach(function (c) {
    var a = document.createElement('a');
    a.className = 'action inline mailing';
    a.href = '#';
    a.textContent = c[1];
    a.onclick = function () {
      try {
        var which = id();
        if (which !== null && which !== undefined && which !== '') startMailing(c[0], source, Number(which));
      } catch (e) {
        if (typeof showError === 'function') showError(e); else throw e;
      }
      return false;
    };
    container.appendChild(a);
  });
  // One donor also gets a quick e-mail, written and sent in its dialog.
  if (source === 3) {
    var q = document.createElement('a');
    q.className = 'action inline mailing';
    q.href = '#';
    q.textContent = 'Quick e-mail';
    q.onclick = function () {
      try {
        var which = id();
        if (which === null || which === undefined || which === '') return false;
        var d = window.external.Modules.donor.Dialogs.NewDialog('quickmail');
        d.Title = 'Quick E-mail';
        d.Heading = 'QUICK E-MAIL';
        d.MailType = 1;
        d.DonorId = Number(which);
        d.Create();
      } catch (e) {
        if (typeof showError === 'function') showError(e); else throw e;
      }
      return false;
    };
    container.appendChild(q);
  }
}
