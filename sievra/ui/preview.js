// The preview pane of a smart list's records: the tabs the list's type registers with the SDK
// (App.Modules.Benivo.Sievra.Types(type).PreviewTabs, which holds only the tabs the user may
// see), one of them showing the record of the row the user chose. The pane is the element
// "ListPreview"; its PreviewPaneTab is the element holding the tab shown, whose first child is
// the tab's page (a frame of the page its content names). A tab whose content comes later is
// filled by its owner on the event "smartlist-previewtab-content" (a SmartListTabEventData with
// the list, the record and the tab), asked each time the tab shows another record; the module
// calls the tab page's Init through the pane. Loaded after sievra.js.
var listPreview = { list: null, tabs: [], current: 0, entity: 0, serial: 0 };

function previewSdk() { return app().Modules.Benivo.Sievra; }

// The tabs of the list type `contentType`, in their order: [{key, title, content, deferred, object}].
function previewTabsOf(contentType) {
  var tabs = [];
  var type = null;
  try { type = previewSdk().Types(String(contentType)); } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  if (!type) return tabs;
  each(type.PreviewTabs, function (t) {
    tabs.push({ key: text(t.Key), title: text(t.Title), content: text(t.Content),
                deferred: t.DeferredContent === true || t.DeferredContent === -1, object: t });
  });
  return tabs;
}

// The pane for `list`: its tabs drawn, nothing chosen yet. A type without tabs has no pane.
function initListPreview(list) {
  var pane = byId('ListPreview');
  listPreview.list = list;
  listPreview.tabs = previewTabsOf(list.ContentType);
  listPreview.current = 0;
  listPreview.entity = 0;
  if (!listPreview.tabs.length) { pane.style.display = 'none'; return; }
  var strip = byId('previewtabs');
  strip.textContent = '';
  listPreview.tabs.forEach(function (tab, i) {
    var label = document.createElement('span');
    label.className = 'preview-tab';
    label.id = 'previewtab-' + tab.key;
    label.textContent = tab.title;
    label.onclick = function () { choosePreviewTab(i); };
    strip.appendChild(label);
  });
  pane.style.display = '';
  drawPreviewTabs();
  previewNote('Click a row to see its record here.');
}

function previewNote(words) {
  var note = byId('previewnote');
  note.textContent = words;
  note.style.display = words ? '' : 'none';
}

function drawPreviewTabs() {
  listPreview.tabs.forEach(function (tab, i) {
    byId('previewtab-' + tab.key).className = 'preview-tab' + (i === listPreview.current ? ' current' : '');
    if (tab.holder) tab.holder.style.display = i === listPreview.current && listPreview.entity ? '' : 'none';
  });
}

// The row of the record `entityId` chosen: the current tab shows it.
function previewRecord(entityId) {
  if (!listPreview.tabs.length) return;
  listPreview.entity = Number(entityId) || 0;
  showPreviewTab();
}

// Another tab chosen: it shows the record chosen.
function choosePreviewTab(index) {
  listPreview.current = index;
  showPreviewTab();
}

// The current tab shown for the record chosen: its page is made the first time the tab shows,
// and once it has loaded its owner is asked for the content.
function showPreviewTab() {
  drawPreviewTabs();
  if (!listPreview.entity) { previewNote('Click a row to see its record here.'); return; }
  previewNote('');
  var tab = listPreview.tabs[listPreview.current];
  var pane = byId('ListPreview');
  if (!tab.holder) {
    tab.holder = document.createElement('div');
    tab.holder.className = 'preview-page';
    tab.holder.innerHTML = scriptletFrames(tab.content.replace(/^\s+/, ''));
    byId('previewbody').appendChild(tab.holder);
    var frames = tab.holder.getElementsByTagName('iframe');
    tab.loading = frames.length;
    Array.prototype.forEach.call(frames, function (frame) {
      forwardFrameCalls(frame, ['Init'], 'preview page');
      frame.addEventListener('load', function () {
        if (--tab.loading === 0 && tab === listPreview.tabs[listPreview.current]) fillPreviewTab(tab);
      });
    });
  }
  pane.PreviewPaneTab = tab.holder;
  drawPreviewTabs();
  if (!tab.loading) fillPreviewTab(tab);
}

// The owner of a deferred tab fills it for the record chosen; what it shows is traced for the
// program's drivers.
function fillPreviewTab(tab) {
  var entity = listPreview.entity, list = listPreview.list;
  if (!entity) return;
  byId('ListPreview').PreviewPaneTab = tab.holder;
  try {
    if (tab.deferred) {
      var data = previewSdk().GetNewSmartListTabEventData(String(list.ContentType));
      data.ListId = Number(list.id);
      data.EntityId = entity;
      data.PreviewTab = tab.object;
      app().Modules.Loader.FireEvent('smartlist-previewtab-content', data);
    }
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    previewNote(messageText(e));
  }
  try { app().Shell.Trace('SIEVRA', 'SmartList preview (' + tab.key + ', ' + entity + '): ' + previewText(tab.holder)); } catch (e) { }
}

// The words a tab shows, on one line.
function previewText(holder) {
  var texts = [];
  Array.prototype.forEach.call(holder.childNodes, function (node) {
    var doc = null;
    try { doc = node.contentDocument; } catch (e) { doc = null; }
    var words = doc && doc.body ? doc.body.innerText : node.textContent;
    if (words) texts.push(words);
  });
  return texts.join(' ').replace(/\s+/g, ' ').replace(/^ | $/g, '');
}
