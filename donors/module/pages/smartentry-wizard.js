// The wizard that creates a SmartEntry page: each step carries the design so far to the next in
// the query value "design" (name, description, and per field its id, default and width), and
// the last step stores it as a SmartEntry design.
function wizardState() {
  var raw = queryValue('design'), s = null;
  try { s = raw ? JSON.parse(raw) : null; } catch (e) { s = null; }
  if (!s || typeof s !== 'object') s = {};
  s.name = text(s.name); s.description = text(s.description);
  if (!(s.fields instanceof Array)) s.fields = [];
  return s;
}
function wizardGo(step, state) {
  go('quorvane://donor/manage-smartentry-wizard-' + step + '?design=' + queryText(JSON.stringify(state)));
}
// The dictionary's fields as [{id, caption, control}]; the older ids that stand for a standard
// one only with `withOld` (a new design is offered the standard ids alone).
function dictionaryFields(withOld) {
  var doc = new DOMParser().parseFromString(kSmartEntryFields, 'application/xml'), out = [];
  var nodes = doc.getElementsByTagName('field');
  for (var i = 0; i < nodes.length; i++)
    if (withOld || !nodes[i].getAttribute('replacedby'))
      out.push({ id: nodes[i].getAttribute('id'), caption: nodes[i].textContent, control: nodes[i].getAttribute('control') });
  return out;
}
function captionOf(id) {
  var f = dictionaryFields(true).filter(function (d) { return d.id === id; })[0];
  return f ? f.caption : id;
}
function xmlEscape(s) {
  return text(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
// The layout document the entry grid reads.
function designXml(state) {
  var out = '<smartentry><fields>';
  state.fields.forEach(function (f) {
    var width = Math.max(20, Math.min(600, Number(f.width) || 90));
    out += '<field id="' + xmlEscape(f.id) + '" visible="true" width="' + width + '"><default>' +
           xmlEscape(f.default) + '</default></field>';
  });
  return out + '</fields></smartentry>';
}
