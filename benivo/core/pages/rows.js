// The rows of a page's table, shared by the modules' pages (loaded as ../provider/rows.js):
// fillRows empties the body `id` and adds a row per item, a cell per value `cells(item)` gives:
// an element (an object that takes children) goes in as it is, any other value as its text
// (null and undefined as nothing).
function fillRows(id, items, cells) {
  var body = document.getElementById(id);
  body.innerHTML = '';
  items.forEach(function (item) {
    var tr = document.createElement('tr');
    cells(item).forEach(function (c) {
      var td = document.createElement('td');
      if (c && typeof c === 'object' && typeof c.appendChild === 'function') td.appendChild(c);
      else td.textContent = c === null || c === undefined ? '' : String(c);
      tr.appendChild(td);
    });
    body.appendChild(tr);
  });
}
