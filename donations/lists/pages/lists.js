// What the donation list, widget and preview pages share, on top of the donor pages' helpers
// (donor.js: the task's query values, going to a page, errors) and the donations pages'
// (donation.js, whose shortDate writes the dates) and the core's (provider.js, whose moneyText writes money): the rows of a record set read a few at a time,
// amounts as the pages show them, tables and field lists.
function field(rs, name) { return rs.Fields.Item(name).Value; }
// At most `max` rows of the record set from its current row on, each as an object of the named
// fields; the record set is closed afterwards.
function readRows(rs, names, max) {
  var out = [];
  try {
    while (!rs.EOF && out.length < max) {
      var row = {};
      for (var i = 0; i < names.length; i++) row[names[i]] = field(rs, names[i]);
      out.push(row);
      rs.MoveNext();
    }
  } finally { try { rs.Close(); } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; } }
  return out;
}
// An amount as the program shows money (the core's moneyText), nothing as $0.00.
function amount(v) { return moneyText(v || 0); }
// A table of rows under a heading row; `cells(row)` gives each row's cells as text or nodes.
function fillTable(table, headings, rows, cells) {
  table.innerHTML = '';
  var head = document.createElement('tr');
  for (var i = 0; i < headings.length; i++) {
    var th = document.createElement('th');
    th.textContent = headings[i];
    head.appendChild(th);
  }
  table.appendChild(head);
  for (var r = 0; r < rows.length; r++) {
    var tr = document.createElement('tr'), values = cells(rows[r]);
    for (var c = 0; c < values.length; c++) {
      var td = document.createElement('td');
      if (values[c] instanceof Node) td.appendChild(values[c]); else td.textContent = text(values[c]);
      tr.appendChild(td);
    }
    table.appendChild(tr);
  }
}
function actionLink(caption, url) {
  var a = document.createElement('a');
  a.className = 'action'; a.href = '#'; a.textContent = caption;
  a.onclick = function () { go(url); return false; };
  return a;
}
// A message under a page or widget: an error in the error colour, or (quiet) what there is to
// know, such as an empty list or a save done, in the text's own grey.
function note(id, message, quiet) {
  var box = byId(id);
  box.textContent = message;
  box.style.display = message ? 'block' : 'none';
  var classes = String(box.className || '').split(' ').filter(function (c) { return c && c !== 'quiet'; });
  if (quiet) classes.push('quiet');
  box.className = classes.join(' ');
}
function donations() { return donationModule().Donations; }
// Label and value pairs into a definition list.
function showFields(list, pairs) {
  for (var i = 0; i < pairs.length; i++) {
    var dt = document.createElement('dt'), dd = document.createElement('dd');
    dt.textContent = pairs[i][0]; dd.textContent = text(pairs[i][1]);
    list.appendChild(dt); list.appendChild(dd);
  }
}
