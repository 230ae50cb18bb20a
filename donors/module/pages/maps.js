// The map windows (maps.htm: one donor, "id" and optionally "addressid"; maps-multiple.htm:
// the donors of "id", given once or more, or as a comma-separated list). This version has no
// map service configured: the window says so and lists the addresses the map would show.
function mapQuery(name) {
  var values = [];
  try {
    var items = CurrentWindow().QueryString.Item(name);
    for (var i = 1; items && i <= items.Count; i++) values.push(String(items.Item(i)));
  } catch (e) { }
  return values;
}
function mapText(v) { return v === null || v === undefined ? '' : String(v).trim(); }
// The address of a donor that the map would show: the chosen one, else the first.
function mapAddress(donor, addressId) {
  var addresses = donor.Addresses, found = null;
  if (addressId) { try { found = addresses.ItemByKey(addressId); } catch (e) { found = null; } }
  if (!found && addresses && addresses.Count) found = addresses.Item(1);
  if (!found) return '';
  return [found.Street1, found.Street2, found.City, found.Zip].map(mapText).filter(Boolean).join(', ');
}
function showMapAddresses(multiple) {
  try {
    var ids = [];
    mapQuery('id').forEach(function (v) { v.split(',').forEach(function (id) { if (/^\s*\d+\s*$/.test(id)) ids.push(Number(id)); }); });
    if (!multiple) ids = ids.slice(0, 1);
    var addressId = multiple ? 0 : Number(mapQuery('addressid')[0]) || 0, list = byId('addresses');
    var manage = window.external.Modules.donor.DonorManage;
    ids.forEach(function (id) {
      var donor = manage.GetDonor(id), item = document.createElement('li');
      if (!donor) { item.textContent = 'Donor ' + id + ': this donor cannot be found.'; list.appendChild(item); return; }
      var where = mapAddress(donor, addressId);
      item.textContent = mapText(donor.Display) + ': ' + (where || 'no address');
      list.appendChild(item);
    });
    if (!ids.length) byId('none').style.display = '';
  } catch (e) { showError(e); }
}
function closeMap() { try { CurrentWindow().Close(); } catch (e) { window.close(); } }
