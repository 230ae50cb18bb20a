// What the reports module's pages share beyond the program's page helpers
// (../provider/provider.js): the module's services, the task's query values, the report
// registry of the SDK, and the address of a report's page.
function reports() { return window.external.Modules.Reports; }
function guarded(work) {
  return function () {
    try { return work.apply(this, arguments); } catch (e) { showError(e); }
  };
}
// The count under a report: the records shown, and after a render the user stopped, of how
// many (a total of -1 is one the data could not count).
function recordCountText(shown, total, stopped) {
  var records = function (n) { return n + (n === 1 ? ' record' : ' records'); };
  if (!stopped) return records(shown);
  return (total > shown ? shown + ' of ' + records(total) : records(shown)) + ' shown (stopped).';
}
// A member the registry offers as a method or as a property.
function made(o, name) {
  var v = o[name];
  return v !== null && v !== undefined && v.Count !== undefined ? v : o['call:' + name]();
}
function itemsOf(collection) {
  var out = [];
  for (var i = 1; i <= collection.Count; i++) out.push(collection.Item(i));
  return out;
}
// The categories the modules register, each with its reports ({key, name, description, reports}).
// The registry is emptied first: the modules add their categories and reports anew at each
// firing, and a module that adds them without keys would otherwise be listed once per visit.
// What a category says when the user's rights leave none of its reports.
var kNoReportOpen = 'None of the reports in this category is open to you: they need a right your ' +
                    'account does not have. Your administrator can give it to you.';
function reportCategories() {
  var loader = window.external.Modules.Loader;
  var registered = made(window.external.Modules.Benivo.Reports, 'Categories');
  while (registered.Count > 0) registered.Remove(1);
  loader.FireEvent('reports-categories', null);
  loader.FireEvent('reports-categories-reports', null);
  return itemsOf(made(window.external.Modules.Benivo.Reports, 'Categories')).map(function (c) {
    return { key: text(c.Key), name: text(c.Name), description: text(c.Description),
             reports: itemsOf(made(c, 'Reports')).map(function (r) {
               return { key: text(r.Key), name: text(r.Name), path: definitionPath(text(r.Key), text(r.Path)),
                        script: text(r.Script), icon: iconAddress(text(r.IconImage)) };
             }) };
  });
}
// A report's icon as the page loads it: a file's path as a file address, "" for none.
function iconAddress(image) {
  if (!image) return '';
  if (/^[a-z][a-z0-9+.-]*:/i.test(image)) return image;
  return 'file://' + encodeURI(image.replace(/\\/g, '/'));
}
// The reports the modules offer for one record (`id`) or a smart list (`isList`, `id` the list's)
// of records of `type`, as the chooser lists them ({key, name, description, icon, path,
// available}): the modules answer "reports-chooser-dialog" into a rights-checked collection. A
// report that names no definition of its own is the one of its key in the report centre; one
// whose definition cannot be limited to these records is not available.
function chooserReports(isList, type, id) {
  var sdk = window.external.Modules.Benivo.Reports;
  var data = sdk.GetNewChooserDialogEventData();
  data.IsEntitySmartList = !!isList;
  data.EntityType = type;
  data.EntityId = id;
  window.external.Modules.Loader.FireEvent('reports-chooser-dialog', data);
  var offered = itemsOf(made(data, 'Reports')), centre = null;
  return offered.map(function (r) {
    var key = text(r.Key), path = definitionPath(key, text(r.Path));
    if (!path) {
      if (!centre) centre = reportCategories();
      centre.forEach(function (c) { c.reports.forEach(function (known) { if (!path && known.key === key) path = known.path; }); });
    }
    return { key: key, name: text(r.Name), description: text(r.Description), icon: iconAddress(text(r.IconImage)),
             path: path, available: definitionOffered(path, type, !!isList) };
  });
}
// The offered reports whose names hold every word of `words` (any case), in their order, the one
// named by exactly those words first.
function reportsMatching(offered, words) {
  var wanted = String(words || '').toLowerCase().split(/\s+/).filter(function (w) { return w; });
  var found = offered.filter(function (r) {
    var name = r.name.toLowerCase();
    return wanted.every(function (w) { return name.indexOf(w) >= 0; });
  });
  var exact = function (r) { return r.name.toLowerCase().split(/\s+/).filter(function (w) { return w; }).join(' ') === wanted.join(' '); };
  return found.filter(exact).concat(found.filter(function (r) { return !exact(r); }));
}
// A line in the program's trace, for whoever drives the program from outside.
function traceForDrivers(line) { window.external.Shell.Trace('REPORTS', line); }
// A report's definition: its Path, or when that names a folder (an add-in's report folder), the
// definition its key names there.
function definitionPath(key, path) {
  if (!path || /\.rpt$/i.test(path)) return path;
  return path.replace(/[\\\/]+$/, '') + '/' + key + '.rpt';
}
// Whether the definition at `path` comes with the program: a report engine takes no other as
// its ReportUrl.
function definitionInstalled(path) {
  if (!path) return false;
  try {
    reports().GetReport().ReportUrl = path;
    return true;
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return false;
  }
}
// Whether the definition at `path` comes with the program and can be limited to records of
// `type`: its data names a scope of that kind with its column, or, for one record, it names no
// scope at all and takes the record by its `source`.
function definitionOffered(path, type, isList) {
  if (!path) return false;
  var dom;
  try {
    var engine = reports().GetReport();
    engine.ReportUrl = path;
    dom = engine.GetReportDom();
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return false;
  }
  var scopes = dom.selectNodes('/report/data/scope');
  for (var i = 0; i < scopes.length; i++) {
    var scope = scopes.item(i);
    if (text(scope.getAttribute('type')) === type && text(scope.getAttribute('column')).trim()) return true;
  }
  if (isList || scopes.length > 0) return false;
  var data = dom.selectSingleNode('/report/data');
  return !!data && text(data.getAttribute('source')) !== '';
}
// Runs `work` with the report's rows handed to `engine` as an item list (the current view's rows
// under the current filter, limited as the engine was), and takes the list back afterwards: the
// CSV of an export or of an e-mail is written from that list only.
function withItemList(engine, work) {
  var list = window.external.Utils.NewItemList;
  list.Recordset = window.external.CreateObject('BenivoReports.ReportRows').Open(engine);
  engine.List = list;
  try { return work(); } finally { engine.List = null; }
}
function findReport(key) {
  var all = reportCategories();
  for (var i = 0; i < all.length; i++)
    for (var j = 0; j < all[i].reports.length; j++) if (all[i].reports[j].key === key) return all[i].reports[j];
  return null;
}
// `scope`: the records the report is limited to ({type, list, caption}), as the chooser gave them.
function reportUrl(key, path, settingsKey, sourceValue, scope) {
  var part = function (name, value) { return value ? '&' + name + '=' + queryText(value) : ''; };
  scope = scope || {};
  return 'quorvane://reports/report-show?report-name=' + queryText(key) + '&report-path=' +
         queryText(path) + part('settings-key', settingsKey) + part('sourcevalue', sourceValue) +
         part('sourcetype', scope.type) + part('sourcelist', scope.list) + part('caption2', scope.caption);
}
// A link that opens a report, or a greyed name when its definition does not come with the program.
function reportLink(report, settingsKey, caption) {
  var a = document.createElement('a');
  a.textContent = caption || report.name;
  if (report.icon) {
    var icon = document.createElement('img');
    icon.src = report.icon; icon.alt = ''; icon.className = 'report-icon';
    icon.onerror = function () { this.style.display = 'none'; };  // a picture not installed
    a.insertBefore(icon, a.firstChild);
  }
  if (report.script && !report.path) {
    // A report run by its module's script (which asks what to report on first).
    a.className = 'report';
    a.onclick = guarded(function () { new Function('App', report.script)(window.external); });
  } else if (definitionInstalled(report.path)) {
    a.className = 'report';
    a.onclick = function () { go(reportUrl(report.key, report.path, settingsKey)); };
  } else {
    a.className = 'report unavailable';
    a.title = 'This report is not available yet.';
  }
  return a;
}
// The report's views and filters as the engine's menus list them, for the page's drop-downs:
// `views`, the shown views ({index, caption, kind, metric}, under their own indexes), with
// `currentView`, the one the settings mark (else the first listed); `filters`, every filter
// ({index, caption}), with `currentFilter`, the one the user chose (the definition's default
// while none is); `metrics`, the metrics the views show their rows by ("Fund", …) in their order,
// none for a report without such views; `metric`, the one the user chose ('' when none yet).
function reportChoices(engine) {
  var menu = function () {
    return { items: [], marked: 0,
             Reset: function () { this.items = []; this.marked = 0; },
             AppendItem: function (flags, caption, id) {
               this.items.push({ index: Number(id), caption: text(caption) });
               if (Number(flags) === 520) this.marked = Number(id);
             } };
  };
  var views = menu(), filters = menu();
  engine.FillViewMenu(views);
  engine.FillFilterMenu(filters);
  var dom = engine.GetReportDom(), nodes = dom.selectNodes('/report/views/view');
  var out = { views: views.items, filters: filters.items, metrics: [],
              metric: text(engine.GetSetting('parameters', 'metric', '')) };
  out.views.forEach(function (v) {
    v.kind = Number(engine['get:ViewType'](v.index));
    v.metric = text(nodes.item(v.index - 1).getAttribute('metric')).trim();
    if (v.metric && out.metrics.indexOf(v.metric) < 0) out.metrics.push(v.metric);
  });
  out.currentView = views.marked || (out.views.length ? out.views[0].index : 1);
  out.currentFilter = filters.marked;
  if (!out.currentFilter) {
    var all = dom.selectNodes('//filter');
    for (var j = 0; j < all.length && !out.currentFilter; j++)
      if (text(all.item(j).getAttribute('default')) !== '') out.currentFilter = j + 1;
    out.currentFilter = out.currentFilter || 1;
  }
  // A view's kind (its ViewTypes value), a listed one's as the engine gave it.
  out.kindOf = function (index) {
    for (var i = 0; i < out.views.length; i++) if (out.views[i].index === index) return out.views[i].kind;
    return Number(engine['get:ViewType'](index));
  };
  // The listed views shown under `metric`: a view of no metric always is.
  out.viewsOf = function (metric) {
    return out.views.filter(function (v) { return !v.metric || v.metric === metric; });
  };
  return out;
}
