// The two list pages of the memberships (statuses and benefits): the items, hidden ones too,
// a new one added on the form below, one edited in the list's dialog (Edit…). `kind` names the
// list: "Status" or "Benefit".
function fieldListPage(kind) {
  var all = null, items = [], current = null, isStatus = kind === 'Status';
  function lists() { return mships().ListManage; }
  function load() {
    all = isStatus ? lists().GetMembershipStatuses(true) : lists().GetMembershipBenefits(true);
    return itemsOf(all);
  }
  function store(item, name) {
    var saved = isStatus ? lists().UpdateMembershipStatus(item) : lists().UpdateMembershipBenefit(item);
    if (!saved) throw new Error('The ' + kind.toLowerCase() + ' could not be saved.');
    page.init();
    showSaved('The ' + kind.toLowerCase() + ' "' + name + '" was saved.');
  }
  // An entry edited in the list's dialog; stored when it answers True.
  function editInDialog(it) {
    var d = mships().Dialogs.NewDialog(isStatus ? 'editmembershipstatus' : 'editmembershipbenefit');
    d.Title = 'Membership ' + kind;
    d.Heading = 'Edit the ' + kind.toLowerCase() + ' "' + it.value + '"';
    d.Value = it.value;
    d.Description = it.description;
    d.Visible = it.Visible;
    if (isStatus) d.StatusType = it.ItemType;
    d.FieldItems = all;
    d.EditId = it.Id;
    if (!d.Create()) return;
    it.value = d.Value;
    it.description = d.Description;
    it.Visible = d.Visible;
    if (isStatus) it.ItemType = d.StatusType;
    store(it, d.Value);
  }
  function show() {
    byId('form-title').textContent = current.IsNew ? 'New ' + kind.toLowerCase() : kind + ' "' + current.value + '"';
    byId('name').value = current.value;
    byId('description').value = current.description;
    byId('order').value = current.IsNew ? String(items.length + 1) : String(current.Order);
    byId('visible').checked = !!current.Visible;
    if (isStatus) fillSelect(byId('type'), [[1, 'Active'], [2, 'Pending'], [3, 'Inactive']], current.IsNew ? 1 : current.ItemType);
  }
  var page = {};
  page.init = guarded(function () {
    items = load();
    var columns = [[kind, function (it) { return escapeHtml(it.value); }]];
    if (isStatus) columns.push(['Type', function (it) { return escapeHtml(kStateNames[it.ItemType] || ''); }]);
    columns.push(['Visible', function (it) { return it.Visible ? 'Yes' : 'No'; }]);
    columns.push(['', function (it, i) { return rowButton('edit', i, 'Edit…'); }]);
    drawRows(byId('list'), items, columns, 'None yet. Add the first below.');
    wireRows(byId('list'), items, { edit: editInDialog });
    page.startNew();
  });
  page.startNew = guarded(function () {
    current = lists().GetNewFieldItem(isStatus ? 'membershipstatus' : 'membershipbenefit');
    show();
  });
  page.save = guarded(function () {
    var name = nameField('name', 'the ' + kind.toLowerCase() + '\'s name', 50);
    var order = wholeField('order', 'the order', 0, 9999, 0);
    var duplicate = items.filter(function (it) { return it.value.toLowerCase() === name.toLowerCase() && it.Id !== current.Id; });
    if (duplicate.length) refuseField('name', 'A ' + kind.toLowerCase() + ' named "' + name + '" exists already.');
    current.value = name;
    current.description = byId('description').value;
    current.Order = order;
    current.Visible = byId('visible').checked;
    if (isStatus) current.ItemType = Number(byId('type').value);
    store(current, name);
  });
  return page;
}
