// What the relationship pages share: the role lists, and adding or changing a relationship in the
// list the dialog edits ("RelList"). The list is saved by whoever opened the dialog.
function donorModule() { return window.external.Modules.donor; }
function fillRoles(select, chosen) {
  var roles = donorModule().AttributeManage.GetRoles(true);
  select.textContent = '';
  for (var i = 1; i <= roles.Count; i++) {
    var r = roles.Item(i), option = document.createElement('option');
    option.value = String(r.id);
    option.textContent = r.Name;
    if (Number(chosen) === Number(r.id)) option.selected = true;
    select.appendChild(option);
  }
}
function chosenRole(select) {
  var option = select.options[select.selectedIndex];
  return option ? { id: Number(option.value), name: option.textContent } : null;
}
// A new relationship from the form, added to the list under a temporary key.
function addRelationship(list, donorId, relDonorId, relDonorName, own, other, notes) {
  var rel = donorModule().Relationship.GetNewRelationship();
  rel.DonorId = donorId;
  rel.RelDonorId = relDonorId;
  rel.RelDonorName = relDonorName;
  rel.DonorRoleId = own.id;
  rel.DonorRole = own.name;
  rel.RelDonorRoleId = other.id;
  rel.RelDonorRole = other.name;
  rel.Notes = notes;
  list.Add(rel, new Ref(0));
  return rel;
}
