// What the gift wizard's pages share, on top of the core's page helpers (provider.js) and the
// donations pages' (donation.js): the wizard's buttons (Back, Next, Cancel), its values on the
// dialog clipboard, the gift manager, a donor's open pledges, whole days and the schedule of a
// new pledge. A page ends with next() (its values are checked and stored first) or cancel();
// the wizard object (App.Modules.Donation.Donations.Wizards) decides where the dialog goes.
function gifts() { return donationModule().Donations; }
function text(value) { return value === undefined || value === null ? '' : String(value); }
function num(value) { var n = parseInt(value, 10); return isNaN(n) ? 0 : n; }
function wizardType() { return text(clipValue('wizard-type')); }
function donorId() { return num(clipValue('donorId')); }
// A clipboard value that is an object (a payment, a schedule), or null. Program objects come
// to the page as callable proxies (their default member), so a function counts too.
function clipObject(name) {
  var v = clipValue(name);
  return v && (typeof v === 'object' || typeof v === 'function') ? v : null;
}

// The buttons: Back while the dialog has a page to go back to, Next, Cancel. `check` stores the
// page's values and answers false to stay.
function wizardButtons(check, nextCaption) {
  var box = byId('buttons');
  box.className = 'buttons';
  box.innerHTML = '';
  var back = document.createElement('button');
  back.id = 'back'; back.textContent = '< Back';
  back.onclick = function () { try { hostDialog().GoBack(); } catch (e) { showError(e); } };
  try { back.disabled = !hostDialog().CanGoBack; } catch (e) { back.disabled = true; }
  var next = document.createElement('button');
  next.id = 'next'; next.className = 'go'; next.textContent = nextCaption || 'Next >';
  next.onclick = function () {
    try { say(''); if (check() !== false) closeDialog(true); } catch (e) { showError(e); }
  };
  var cancel = document.createElement('button');
  cancel.id = 'cancel'; cancel.textContent = 'Cancel';
  cancel.onclick = function () { closeDialog(false); };
  box.appendChild(back); box.appendChild(next); box.appendChild(cancel);
}
// The heading: the wizard's title and the donor's name.
function wizardHeading(what) {
  byId('heading').textContent = text(clipValue('title'));
  var d = byId('donor');
  if (d) d.textContent = text(clipValue('display'));
  var w = byId('what');
  if (w && what) w.textContent = what;
}
// Moves to another page of the wizard without closing this one (duplicate and zero checks).
function goTo(page) { hostDialog().GoNext(page); }

// ---- days: shown and typed in the user's short-date form (donation.js), kept on the
// clipboard as year-month-day ----
// `start` plus `k` months, kept on the last day of a shorter month (31 Jan + 1 month = 28/29 Feb).
function addMonths(start, k) {
  var y = start.getFullYear(), m = start.getMonth() + k;
  y += Math.floor(m / 12); m = ((m % 12) + 12) % 12;
  var last = new Date(y, m + 1, 0).getDate();
  return new Date(y, m, Math.min(start.getDate(), last));
}

// ---- pledges ----
// The donor's open pledges, one entry per pledge with its next expected payment.
function openPledges(donor) {
  var rs = gifts().GetExpectedPledgePaymentsForDonor(donor, 0, 0), seen = {}, out = [];
  if (!rs) return out;
  // The record set comes as a program object with a default member (donation.js's recordRows).
  var rows = recordRows(rs, 10000);
  for (var i = 0; i < rows.length; i++) {
    var id = num(rows[i].giftid), date = rows[i].expecteddate;
    if (!seen[id]) {
      seen[id] = true;
      out.push({ id: id, amount: Number(rows[i].expectedamount || 0), date: asDate(date), on: shortDate(rows[i].pledgedate) });
    }
  }
  return out;
}
function showPledges(list, pledges, withNewGift) {
  list.innerHTML = '';
  function row(value, caption, checked) {
    var label = document.createElement('label');
    var input = document.createElement('input');
    input.type = 'radio'; input.name = 'pledge'; input.value = value; input.checked = !!checked;
    label.appendChild(input); label.appendChild(document.createTextNode(' ' + caption));
    list.appendChild(label);
  }
  if (withNewGift) row(0, 'No, this is a new gift', true);
  for (var i = 0; i < pledges.length; i++) {
    var p = pledges[i];
    row(p.id, (p.on ? 'Pledged on ' + p.on : 'Pledge') + ': next payment of ' + moneyText(Math.round(p.amount * 100) / 100) +
        (shortDate(p.date) ? ' expected on ' + shortDate(p.date) : ''), !withNewGift && i === 0);
  }
}
// The page of the pledge choice: the donor's open pledges (with "a new gift" first when
// `withNewGift`); Next leaves the choice as "giftId".
function pledgeChoicePage(heading, withNewGift, noneText) {
  wizardHeading(heading);
  var pledges = openPledges(donorId());
  showPledges(byId('pledges'), pledges, withNewGift);
  if (!pledges.length && !withNewGift) say(noneText);
  wizardButtons(function () {
    var id = chosenPledge();
    if (id < (withNewGift ? 0 : 1)) { say(noneText); return false; }
    setClipValue('giftId', id);
    return true;
  });
}
function chosenPledge() {
  var inputs = document.getElementsByName('pledge');
  for (var i = 0; i < inputs.length; i++) if (inputs[i].checked) return num(inputs[i].value);
  return -1;
}

// The schedule of a new pledge: `count` payments of `totalCents` from `first`, every `months`
// months (0: weekly). Amounts in whole cents; the last payment takes the remainder, so the
// payments add up to the pledge exactly.
function pledgeSchedule(totalCents, count, first, months) {
  var each = Math.floor(totalCents / count), out = [];
  for (var i = 0; i < count; i++) {
    var date = months ? addMonths(first, i * months) : new Date(first.getFullYear(), first.getMonth(), first.getDate() + 7 * i);
    out.push({ cents: i === count - 1 ? totalCents - each * (count - 1) : each, date: date });
  }
  return out;
}
