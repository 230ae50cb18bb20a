// The donor search the picking pages share: the donors whose names match the text, as
// { id, name, type }, leaving out the donor `exceptId` (the one a relationship starts from).
function searchDonors(text, exceptId) {
  var manage = window.external.Modules.donor.DonorManage, criteria = manage.GetNewDonorCriteria();
  criteria.SearchString = text;
  criteria.MaxResults = 100;
  var donors = manage.GetDonorsBySearch(criteria, false), out = [];
  for (var i = 1; i <= donors.Count; i++) {
    var d = donors.Item(i);
    if (exceptId && Number(d.id) === Number(exceptId)) continue;
    out.push({ id: d.id, name: d.Display, type: d.entitytype });
  }
  return out;
}
// Shows `found` as the options of `select`.
function showDonors(select, found) {
  select.textContent = '';
  found.forEach(function (d, i) {
    var option = document.createElement('option');
    option.value = String(i);
    option.textContent = d.name;
    select.appendChild(option);
  });
}
