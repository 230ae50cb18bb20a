// The example add-in's script object: it answers bus events in EventHandler.
function EventHandler(ref) {
  var e = (ref && typeof ref.value !== 'undefined') ? ref.value : ref;
  var key = e.Key;
  if (key == 'widgets-load') {
    e.Data.Value = 'seen by the example';
  } else if (key == 'application-execute') {
    App.Shell.MsgBox('execute ' + e.Data.Url);
  } else if (key == 'broken-event') {
    throw new Error('the handler broke');
  }
}
