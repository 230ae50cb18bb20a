// The criterion pages of the builder: the criteria of the list's type and the common ones, added to the set named on the clipboard.
// The criteria of the list's type and the common ones, from the builder schema.
function fillCategories(list) {
  var dom = sievra().Schema.Dom, select = byId('category');
  var nodes = dom.selectNodes("/builder/action/type[@id='" + list.ContentType + "' or @id='common']/category");
  for (var i = 0; i < nodes.length; i++) {
    var n = nodes.item(i);
    if (n.getAttribute('group') === 'donotshow') continue;
    var o = document.createElement('option');
    o.value = n.getAttribute('id');
    o.textContent = n.selectSingleNode('name').text;
    select.appendChild(o);
  }
}
function init() { try { fillCategories(clipValue('list')); } catch (e) { showError(e); } }
function ok() {
  try {
    var list = clipValue('list'), set = list.FilterSets.GetItemId(Number(clipValue('filtersetid')));
    var key = byId('category').value, data = byId('value').value;
    var added = set.filters.Add(key, data, byId('category').selectedOptions[0].textContent + ' ' + data);
    if (added) { set.IsDirty = true; closeDialog(true); }
  } catch (e) { showError(e); }
}
