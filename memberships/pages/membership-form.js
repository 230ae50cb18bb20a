// The membership's form, shared by the full edit page and the add dialogs: its fields drawn into
// a box, filled from a membership, the program's levels offered, the level's dues and the expiry
// its term gives filled in, and every field checked (the refused one chosen) before the values go
// back into the membership. `m` is the membership object; `renewing` the id it renews, or 0.
function membershipForm(box, m, renewing) {
  box.innerHTML =
    '<label>Donor</label><div id="donor"></div>' +
    // The program and the level each take a whole row: their names (and the choices' own texts)
    // are longer than half a dialog's width.
    '<p id="no-program" class="warning" style="display:none"></p>' +
    '<label for="program">Program</label><select id="program"></select>' +
    '<label for="level">Level</label><select id="level"></select>' +
    '<div class="pair"><div><label for="dues">Dues</label><input type="text" id="dues"></div>' +
    '<div><label for="dues-paid">Dues paid</label><input type="text" id="dues-paid"></div></div>' +
    '<div class="pair"><div><label for="start">Start date</label><input type="date" id="start"></div>' +
    '<div><label for="expire">Expire date <span id="lifetime" class="note" style="display:none">(none: a lifetime level)</span></label>' +
    '<input type="date" id="expire"></div></div>' +
    '<div class="pair"><div><label for="status">Status</label><select id="status"></select></div>' +
    '<div><label for="type">Type</label><select id="type"></select></div></div>' +
    '<div class="pair"><div><label for="inactive">Inactive date</label><input type="date" id="inactive"></div>' +
    '<div><label for="benefit-sent">Benefits sent</label><input type="date" id="benefit-sent"></div></div>' +
    '<label for="notes">Notes</label><textarea id="notes"></textarea>';
  // The date fields are text fields before a date is written into one.
  typedDateFields(box);
  var levels = [], form = {};
  function programId() { return Number(byId('program').value) || 0; }
  function level() {
    var id = Number(byId('level').value);
    return levels.filter(function (l) { return Number(l.Id) === id; })[0] || null;
  }
  // The program's levels; `keep` holds the membership's own level (and its dates) as they are.
  form.programChanged = guarded(function (keep) {
    levels = programId() ? itemsOf(mships().LevelManage.GetMembershipProgramLevels(programId(), false)) : [];
    if (keep === true && m.FKMembershipLevel && !levels.some(function (l) { return Number(l.Id) === Number(m.FKMembershipLevel); })) {
      // A level deleted since fails its read and is not offered.
      var held = null;
      try { held = mships().LevelManage.GetMembershipLevel(m.FKMembershipLevel); } catch (e) { held = null; }
      if (held && Number(held.FKProgram) === programId()) levels.push(held);
    }
    var none = levels.length ? '(choose a level)' : programId() ? '(the program has no levels)' : '(choose a program first)';
    fillSelect(byId('level'), [[0, none]].concat(levels.map(function (l) {
                 return [l.Id, l.Name + ' (' + moneyText(l.Dues) + ', ' + termText(l) + ')'];
               })), keep === true ? m.FKMembershipLevel : 0);
    form.levelChanged(keep === true);
  });
  // A level chosen: its dues for a membership that has none, and the expiry it gives.
  form.levelChanged = guarded(function (keep) {
    var l = level();
    var lifetime = !!l && Number(l.Duration) === 5;
    byId('expire').disabled = lifetime;
    byId('lifetime').style.display = lifetime ? 'inline' : 'none';
    if (!l) return;
    if (keep === true) {
      if (m.IsNew && !byId('expire').value) form.startChanged();  // a renewal's term from its start
      return;
    }
    if (!byId('dues').value.trim() || renewing === 0) byId('dues').value = Number(l.Dues).toFixed(2);
    form.startChanged();
  });
  form.startChanged = guarded(function () {
    var l = level();
    if (!l) return;
    var start = dateField('start', 'the start date');
    if (isNoDate(start)) return;
    byId('expire').value = toInputDate(expiryFor(start, l));
  });
  form.fill = function () {
    var names = donorNames([m.FKDonorId]);
    byId('donor').textContent = Number(m.FKDonorId) in names ? names[Number(m.FKDonorId)] : '(a donor that no longer exists)';
    var programs = itemsOf(mships().ProgramManage.GetMembershipPrograms(false, true));
    if (m.FKMembershipProgram && !programs.some(function (p) { return Number(p.Id) === Number(m.FKMembershipProgram); })) {
      var held = mships().ProgramManage.GetMembershipProgram(m.FKMembershipProgram);
      if (held) programs.push(held);
    }
    fillSelect(byId('program'), [[0, programs.length ? '(choose a program)' : '(no program to choose)']].concat(
                                    programs.map(function (p) { return [p.Id, p.Name]; })),
               m.FKMembershipProgram);
    if (!programs.length) noProgramToChoose();
    var statuses = itemsOf(mships().ListManage.GetMembershipStatuses(true)).filter(function (s) {
      return s.Visible || Number(s.Id) === Number(m.FKMembershipStatus);
    });
    fillSelect(byId('status'), statuses.map(function (s) { return [s.Id, s.value]; }), m.FKMembershipStatus);
    fillSelect(byId('type'), [0, 1, 2, 3, 4].map(function (t) { return [t, kTypeNames[t]]; }), m.MembershipType);
    byId('dues').value = Number(m.Dues) ? Number(m.Dues).toFixed(2) : '';
    byId('dues-paid').value = Number(m.DuesPaid) ? Number(m.DuesPaid).toFixed(2) : '';
    byId('start').value = toInputDate(m.StartDate);
    byId('expire').value = toInputDate(m.ExpireDate);
    byId('inactive').value = toInputDate(m.InactiveDate);
    byId('benefit-sent').value = toInputDate(m.BenefitSent);
    byId('notes').value = m.Notes;
    byId('program').onchange = byId('program').oninput = form.programChanged;
    byId('level').onchange = byId('level').oninput = form.levelChanged;
    byId('start').onchange = form.startChanged;
    form.programChanged(true);
    byId('program').focus();
  };
  // The programs offered are those with a level: with none, the form says why and where to
  // mend it, and the membership cannot be saved.
  function noProgramToChoose() {
    var any = mships().ProgramManage.GetMembershipPrograms(false, false).Count > 0;
    var note = byId('no-program');
    note.textContent = any
        ? 'No program has a level yet, and a membership is added at a level of its program. Give a program its ' +
          'levels on the Memberships page (Levels…).'
        : 'No membership program is shown in the lists yet. Add a program with its levels (or show a hidden one) on ' +
          'the Memberships page (Programs…).';
    note.style.display = 'block';
    if (byId('save')) byId('save').disabled = true;
  }
  // Every field checked, then written into the membership; an error names the field refused.
  form.take = function () {
    if (!programId()) refuseField('program', 'Please choose the membership\'s program.');
    if (!Number(byId('level').value)) refuseField('level', 'Please choose the membership\'s level.');
    var dues = moneyField('dues', 'the dues'), paid = moneyField('dues-paid', 'the dues paid');
    var start = dateField('start', 'the start date'), expire = dateField('expire', 'the expire date');
    var inactive = dateField('inactive', 'the inactive date'), sent = dateField('benefit-sent', 'the date the benefits were sent');
    var status = Number(byId('status').value);
    if (Number(m.FKMembershipStatus) !== status) m.StatusChangeDate = today();
    m.FKMembershipProgram = programId();
    m.FKMembershipLevel = Number(byId('level').value);
    m.Dues = dues;
    m.DuesPaid = paid;
    m.StartDate = start;
    m.ExpireDate = byId('expire').disabled ? noDate() : expire;
    m.InactiveDate = inactive;
    m.BenefitSent = sent;
    m.FKMembershipStatus = status;
    m.MembershipType = Number(byId('type').value);
    m.Notes = byId('notes').value;
  };
  return form;
}
// A new membership made a renewal of membership `fromId`: its program, level and dues, pending
// until the membership it follows runs out, starting the day after that one expires.
function startRenewal(m, fromId) {
  var old = mships().MembershipsManage.GetMembership(fromId);
  if (!old) throw new Error('The membership to renew no longer exists.');
  m.FKMembershipProgram = old.FKMembershipProgram;
  m.FKMembershipLevel = old.FKMembershipLevel;
  m.Dues = old.Dues;
  m.MembershipType = 2;
  m.FromMembershipId = fromId;
  var pending = itemsOf(mships().ListManage.GetMembershipStatuses(false)).filter(function (s) { return Number(s.ItemType) === 2; });
  if (pending.length) m.FKMembershipStatus = pending[0].Id;
  if (!isNoDate(old.ExpireDate))
    m.StartDate = new Date(old.ExpireDate.getFullYear(), old.ExpireDate.getMonth(), old.ExpireDate.getDate() + 1);
}
// The add dialogs' page: the new membership the opener handed over ("MembershipInfo") completed
// on the form and saved; a renewal (FromMembershipId) starts from the membership it renews.
// `existing`: the donor's memberships so far are listed above the form.
function addMembershipPage(existing) {
  var m = null, form = null, page = {};
  page.init = guarded(function () {
    dialogTexts('Add a Membership');
    m = clipObject('MembershipInfo');
    if (!m) { byId('save').disabled = true; throw new Error('No membership was handed to the dialog.'); }
    var from = Number(m.FromMembershipId) || 0;
    if (!Number(m.MembershipType)) m.MembershipType = from ? 2 : 1;
    if (isNoDate(m.StartDate)) m.StartDate = today();
    if (from) startRenewal(m, from);
    if (existing) {
      var list = itemsOf(mships().MembershipsManage.GetMemberships(Number(m.FKDonorId)));
      drawRows(byId('existing'), list, [
        ['Membership', function (x) { return escapeHtml(x.Display); }],
        ['State', function (x) { return escapeHtml(kStateNames[x.State]); }],
        ['Expires', function (x) { return escapeHtml(isNoDate(x.ExpireDate) ? 'Never' : dayText(x.ExpireDate)); }]
      ], 'None yet.');
    }
    form = membershipForm(byId('fields'), m, from);
    form.fill();
  });
  page.save = guarded(function () {
    form.take();
    if (!mships().MembershipsManage.UpdateMembership(m, true, true)) return;  // the program told the user why
    closeDialog(true);
  });
  return page;
}
