// The reservations of a donor as radio rows of the table body `rows`, newest first; `picked`
// hears the chosen id.
function showDonorReservations(donorId, picked) {
  var list = itemsOf(eventsManage().GetEventReservations(null, donorId));
  fillRows('rows', list, function (r) {
    var pick = document.createElement('input');
    pick.type = 'radio'; pick.name = 'reservation'; pick.value = r.Id;
    pick.onclick = function () { picked(Number(r.Id)); };
    return [pick, text(r.EventName), dateText(r.ReservationDate).split(' ')[0]];
  });
  byId('list').style.display = list.length ? '' : 'none';
  byId('none').style.display = list.length ? 'none' : 'block';
  return list.length;
}
