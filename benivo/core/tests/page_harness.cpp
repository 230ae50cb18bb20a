// The page runner of page_harness.h: the stand-ins in JavaScript and the page's scripts read
// from the source folder.
#include "page_harness.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace benivo::testcore {

namespace {

// Names are resolved against the folder in BV_CORE_PAGES_DIR, both for the page itself and for the
// src of a script inside it, so a page and the files it includes are read by the same rule. The
// bytes are taken in binary mode, as they stand in the file, and the whole text is returned at
// once, because the constructor runs several regular expressions over it.
std::string ReadPage(const std::string& name) {
  std::ifstream in(std::string(BV_CORE_PAGES_DIR) + "/" + name, std::ios::binary);
  // A stream that fails to open does not throw by itself: without this test a mistyped name would
  // read as an empty page with no elements and no scripts. The exception carries the name, which
  // the tests that catch it print.
  if (!in) throw std::runtime_error("no page " + name);
  std::stringstream s;
  // Inserting an empty buffer only sets the fail bit of `s`, so an empty file gives an empty
  // string and no exception.
  s << in.rdbuf();
  return s.str();
}

// Makes a single-quoted JavaScript literal of a piece of markup, so that an attribute's text can
// be pasted into the object literal the constructor builds. The text it's becomes 'it\'s', with
// both outer quotes included.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    // The backslash goes in front and the character itself still follows below. Backslashes must
    // be doubled too, or one at the end of a value would escape the closing quote and the rest of
    // the object literal would be read as text.
    if (c == '\'' || c == '\\') out += '\\';
    // An attribute may run over a line break, but a JavaScript string literal in quotes may not.
    // The two characters \n take its place, and `continue` keeps the raw break from being appended
    // after them.
    if (c == '\n') { out += "\\n"; continue; }
    out += c;
  }
  return out + "'";
}

// The stand-ins. Program answers live in `answers`; the record in `log`; what the program keeps
// (dialog clipboard, database settings, preferences, session) in the `fake…` objects.
constexpr const char* kStandIns = R"JS(
var log = [];
function rec(line) { log.push(line); }
function Ref(v) { this.value = v; }
var answers = { refuseSignin: false, prompt: 6, model: 0, backup: true, chosenFile: '', chosenFolder: '', dialogAnswer: true,
                fail: {}, documentType: 0, tables: '', columns: [], rows: [],
                fields: 'last|Last name::email|E-mail address::amount|Gift amount::', allowed: true,
                outcome: { Result: 0, Message: '', Records: 0, Problems: 0, Lines: '' }, config: '' };
// A record set of the import service over answers.columns and answers.rows.
function importRows() {
  var at = 0, rs = {
    get EOF() { return at >= answers.rows.length; },
    MoveNext: function () { at++; },
    Close: function () { rec('rows closed'); },
    Fields: { get Count() { return answers.columns.length; },
              // A field by its position or by its column's name.
              Item: function (i) {
                var c = typeof i === 'string' ? answers.columns.indexOf(i) : i;
                return { Name: answers.columns[c], get Value() { return answers.rows[at][c]; } };
              } }
  };
  return rs;
}
function maybeFail(name) { if (answers.fail[name]) throw new Error(answers.fail[name]); }
var elements = {}, elementOrder = [];
// Markup a page puts into an element makes its inputs, as a browser would.
function inputsOf(html) {
  var made = [], tag = /<input\b([^>]*)>/g, m;
  while ((m = tag.exec(html))) {
    var e = { tag: 'input', value: '', checked: /\bchecked\b/.test(m[1]) }, a, attr = /\b(id|name|type|value)="([^"]*)"/g;
    while ((a = attr.exec(m[1]))) e[a[1]] = a[2].replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
    made.push(makeElement(e));
  }
  // A select's value is its selected option's, else its first one's.
  var select = /<select\b([^>]*)>([\s\S]*?)<\/select>/g;
  while ((m = select.exec(html))) {
    var id = /\bid="([^"]*)"/.exec(m[1]), options = [], o, option = /<option value="([^"]*)"( selected)?>/g, value = null;
    while ((o = option.exec(m[2]))) { options.push(o[1]); if (o[2] && value === null) value = o[1]; }
    if (id) made.push(makeElement({ tag: 'select', id: id[1], options: options,
                                    value: (value !== null ? value : options[0] || '').replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&') }));
  }
  return made;
}
function makeElement(e) {
  e.style = {}; e.textContent = e.textContent || ''; e.disabled = false;
  e.click = function () { rec('click ' + (e.id || e.tag)); };
  e.focus = function () { };
  var markup = '', children = [];
  Object.defineProperty(e, 'innerHTML', {
    get: function () { return markup; },
    set: function (html) {
      children.forEach(function (c) { elementOrder.splice(elementOrder.indexOf(c), 1); if (c.id) delete elements[c.id]; });
      markup = String(html); children = inputsOf(markup);
    }
  });
  if (e.id) elements[e.id] = e;
  elementOrder.push(e); return e;
}
// A user's click on the radio button or check box of that name and value.
function check(name, value) {
  for (var i = 0; i < elementOrder.length; i++)
    if (elementOrder[i].name === name) elementOrder[i].checked = elementOrder[i].value === value;
}
var document = {
  title: '',
  getElementById: function (id) { return elements[id] || null; },
  getElementsByName: function (name) { return elementOrder.filter(function (e) { return e.name === name; }); },
  querySelector: function (selector) {
    // The dialog's default button: the first submit button that is not disabled.
    if (selector.indexOf('button[type=submit]') === 0) {
      for (var k = 0; k < elementOrder.length; k++) {
        var b = elementOrder[k];
        if ((b.tag === 'button' || b.tag === 'input') && b.type === 'submit' && !b.disabled) return b;
      }
      return null;
    }
    var m = /^input\[name=([a-z-]+)\]:checked$/.exec(selector);
    if (!m) throw new Error('selector not supported: ' + selector);
    for (var i = 0; i < elementOrder.length; i++)
      if (elementOrder[i].name === m[1] && elementOrder[i].checked) return elementOrder[i];
    return null;
  }
};
var fakeClip = {}, fakeSettings = {}, fakePrefs = {}, fakeDocPrefs = {}, fakeSession = {};
var identityItems = [{ Id: 'id1', Name: 'Main Identity' }], currentIdentity = 'id1';
function findIdentity(id) {
  for (var i = 0; i < identityItems.length; i++) if (identityItems[i].Id === id) return identityItems[i];
  return null;
}
var hostDialog = {
  ReturnValue: undefined,
  ClipBoard: { Value: function (n) { return fakeClip[n]; }, 'get:Value': function (n) { return fakeClip[n]; }, 'put:Value': function (n, v) { fakeClip[n] = v; } },
  Close: function () { rec('dialog closed ' + this.ReturnValue); }
};
var external = {
  Shell: {
    Navigate: function (url) { rec('navigate ' + url); },
    Transfer: function (url) { rec('transfer ' + url); },
    LastError: { Message: 'The file is locked.', Source: 'DataStore' },
    MsgPrompt: function (m, flags, title) { rec('prompt ' + title); return answers.prompt; },
    History: { CurrentTask: { Url: '' } },
    Dialog: hostDialog,
    Page: { Script: { OnNavbarNext: function () { rec('page next'); }, OnNavbarBack: function () { rec('page back'); } } }
  },
  ErrorWindow: { Close: function () { rec('error window closed'); } },
  Session: { Value: function (k) { return fakeSession[k]; }, 'put:Value': function (k, v) { fakeSession[k] = v; } },
  Preferences: {
    Value: function (c, n, d) { var k = c + '|' + n; return k in fakePrefs ? fakePrefs[k] : d; },
    'put:Value': function (c, n, v) { fakePrefs[c + '|' + n] = v; },
    Identities: {
      get Count() { return identityItems.length; },
      Item: function (i) { return identityItems[i - 1]; },
      get Current() { return findIdentity(currentIdentity); },
      Add: function (name) { var id = 'id' + (identityItems.length + 1); identityItems.push({ Id: id, Name: name });
                             rec('identity added ' + name); return id; },
      Remove: function (id) { identityItems = identityItems.filter(function (x) { return x.Id !== id; });
                              rec('identity removed ' + id); },
      SwitchCurrent: function (id) { currentIdentity = id; rec('identity switched ' + id); }
    }
  },
  Document: {
    Name: 'Friends of the Park', Path: '/data/Friends.bds',
    'get:Setting': function (n) { return fakeSettings[n]; },
    'put:Setting': function (n, v) { maybeFail('Setting'); fakeSettings[n] = v; },
    'get:Preferences': function (c, n, d) { var k = c + '|' + n; return k in fakeDocPrefs ? fakeDocPrefs[k] : d; },
    'put:Preferences': function (c, n, v) { fakeDocPrefs[c + '|' + n] = v; },
    'call:Load': function (path, user, host, login) {
      maybeFail('Load'); rec('load ' + path + ' for ' + user + (arguments.length > 2 ? ' on ' + host + ' as ' + login : ''));
    },
    'call:Backup': function (dest, force, temp, leave) { maybeFail('Backup'); rec('backup ' + dest); return answers.backup; },
    'call:ChangeName': function (name) { maybeFail('ChangeName'); rec('rename ' + name); }
  },
  Security: {
    SignedIn: false,
    CurrentUser: { Name: 'Ada Lovelace' },
    Signout: function () { this.SignedIn = false; rec('signout'); },
    Signin: function (pw) { maybeFail('Signin'); this.SignedIn = !answers.refuseSignin; rec('signin'); },
    SigninToNewDatabase: function (path) {
      if (arguments.length !== 1) throw new Error('Argument not optional');
      maybeFail('SigninToNewDatabase'); this.SignedIn = !answers.refuseSignin; rec('signin new ' + path);
    },
    SetSecurityModel: function (m, pw, c, h) { rec('model ' + m + ' ' + pw + '/' + c + ' hint ' + h); return answers.model; },
    IsAllowed: function (key) { rec('allowed? ' + key); return answers.allowed; }
  },
  Provider: {
    SetDocumentType: function (t) { rec('document type ' + t); },
    GetSpecialFolderPath: function (n) { return '/home/ada/Documents'; },
    GetDocumentType: function () { return answers.documentType; },
    CreateDataStore: function (name, folder, user, login, password, sample, callback, script) {
      maybeFail('CreateDataStore');
      if (arguments.length > 3) {
        rec('create ' + name + ' on ' + folder + ' for ' + user + ' login ' + login + '/' + password + ' sample ' + sample +
            ' progress ' + callback + (arguments.length != 8 ? ' with ' + arguments.length + ' arguments' : ''));
        script.ChangeProgressBar(40);
        return { Path: 'benivo_' + name.toLowerCase().replace(/ /g, '-'),
                 Disconnect: function () {} };
      }
      rec('create ' + name + ' in ' + folder + ' for ' + user);
      return { Path: folder + name + '.bds', Disconnect: function () {} };
    },
    LoadDataStore: function (path, host, login, password) {
      maybeFail('LoadDataStore'); rec('validate ' + path + (host ? ' on ' + host + ' as ' + login + '/' + password : ''));
      return { Disconnect: function () {} };
    },
    FindBackupPath: function (mustExist, current) { rec('choose backup ' + mustExist); return answers.chosenFile; },
    FindRestorePath: function (current) { rec('choose restore'); return answers.chosenFile; },
    CalculateRowsPerPage: function (n) { return Math.max(1, Math.min(5000, n)); },
    Utils: { File: { ChooseFolder: function (t, p) { return answers.chosenFolder; },
                     DoesFileExist: function (p) { rec('exists? ' + p); return p.indexOf('/gone') < 0; } } }
  },
  Modules: { donor: { PostImportRefresh: function () { rec('refresh imported donors'); } },
             Provider: { StartApplication: function () { rec('start application'); },
  OpenForSignin: function () {
    maybeFail('OpenForSignin'); rec('open for sign-in');
    if (answers.opened === 'password') fakeSession['signin-asks-password'] = 'yes';
    return answers.opened;
  },
  UseDefaultDatabase: function () { maybeFail('UseDefaultDatabase'); rec('use default'); return answers.defaultUsed; },
  UpsizeDatabase: function (name, server, login, password, user, progress) {
    maybeFail('UpsizeDatabase');
    rec('upsize ' + name + ' to ' + server + ' as ' + login + '/' + password + ' for ' + user);
    progress.ChangeProgressBar(40);
    this.UpsizeSummary = 'The database was moved to the server as "benivo_friends": 3 tables with 9 rows.';
    return 'benivo_friends';
  },
  CheckRestoreFiles: function (b, t) { maybeFail('CheckRestoreFiles'); },
  RestoreDatabase: function (b, t) { maybeFail('RestoreDatabase'); rec('restore ' + b + ' to ' + t); return t; },
  Import: {
    FindImportPath: function (mustExist, type, current) { rec('choose import file ' + mustExist); return answers.chosenFile; },
    FindImportConfigPath: function (mustExist, current) { rec('choose config ' + mustExist); return answers.chosenFile; },
    SaveImportConfig: function (mustExist, current) { rec('save config as ' + mustExist); return answers.chosenFile; },
    GetObjectNames: function (type, path) { maybeFail('GetObjectNames'); rec('tables ' + type + ' ' + path); return answers.tables; },
    GetImportRS: function (type, path, table, headers, field, count) {
      maybeFail('GetImportRS');
      rec('rows ' + type + ' ' + path + ' [' + table + '] headers ' + headers + ' top ' + count);
      return importRows();
    }
  },
  ImportWizard: {
    Fields: function (target) { rec('fields ' + target); return answers.fields; },
    PrepareTextSource: function (path) { rec('text copy ' + path); return 'Import/temp-import.txt'; },
    WriteMap: function (type, file, table, headers, target, match, columns) {
      maybeFail('WriteMap');
      rec('map ' + type + ' ' + file + ' [' + table + '] ' + headers + ' ' + target + ' ' + match + ' ' + columns.replace(/\n/g, ';'));
      return '/home/ada/.local/share/Benivo/import-map.xml';
    },
    Run: function (mode, max) { maybeFail('Run'); rec('run ' + mode + ' ' + max); return answers.outcome; },
    SaveConfig: function (path, text) { rec('save config ' + path + ' ' + text.replace(/\n/g, ';')); },
    LoadConfig: function (path) { maybeFail('LoadConfig'); rec('load config ' + path); return answers.config; }
  },
  Dialogs: {
    NewDialog: function (key) {
      rec('dialog ' + key);
      var d = { Create: function () { if (answers.dialogAnswer) this.Path = answers.chosenFolder; return answers.dialogAnswer; } };
      return d;
    },
    AddIdentityDialog: function () { rec('add identity dialog'); return true; },
    ImportOptionsDialog: function (column) { rec('options dialog ' + column); return answers.dialogAnswer; },
    ImportPaymentTypeDialog: function (name, display) {
      rec('payment type dialog ' + name + ' ' + display + ' ' + fakeClip.valueoption);
      if (answers.dialogAnswer === true) fakeClip.valueoption = answers.valueOption;
      return answers.dialogAnswer;
    },
    ImportAddCustomFieldDialog: function (type, id) {
      rec('custom field dialog ' + type); if (answers.dialogAnswer === true) id.value = answers.customFieldId; return answers.dialogAnswer;
    },
    ImportParseNameDialog: function (column, rs) {
      rec('parse name dialog ' + column + ' first ' + rs.Fields.Item(column).Value); return true;
    },
    ImportSourceMenuDialog: function () { rec('source menu dialog'); return answers.dialogAnswer; },
    EditIdentityDialog: function (ref) { rec('edit identity dialog ' + ref.value.Id); return true; }
  } } }
};
var loadListeners = [];
var window = { external: external, close: function () { rec('window closed'); },
               addEventListener: function (type, fn) { if (type === 'load') loadListeners.push(fn); } };
function fireLoad() { loadListeners.forEach(function (fn) { fn(); }); }
// A dialog page that moves the dialog on to another page.
var location = {};
Object.defineProperty(location, 'href', { get: function () { return ''; }, set: function (v) { rec('page ' + v); } });
window.location = location;
)JS";

}  // namespace

PageRun::PageRun(const std::string& page, const std::string& setup) {
  // Read before the engine is made, so a page that is not there throws with nothing started. The
  // string is const and lives to the end of the constructor, as the regex iterators and matches
  // below point into it rather than copying it.
  const std::string html = ReadPage(page);
  // Each run has an engine of its own, hence its own `log`, clipboard, session and settings.
  // Nothing a page wrote in one run can be seen by the next.
  engine_ = com::MakeObject<script::ScriptControl>();
  engine_->SetLanguage("JScript");
  engine_->AddCode(kStandIns);
  // The page's elements with their ids and the attributes the pages read.
  static const std::regex tag(R"(<([a-z0-9]+)\b([^>]*)>)");
  // Only these four attributes are taken, and only when written in double quotes. The raw string
  // needs the delimiter `re` because the pattern itself contains a closing bracket followed by a
  // quote, which would end a plain raw string. The patterns are static, so they are compiled once
  // for all the pages a test program runs.
  static const std::regex attr(R"re(\b(id|name|type|value)="([^"]*)")re");
  // Walks the opening tags in the order of the markup. A closing tag does not match, as a letter
  // or digit must follow the angle bracket at once; neither do tag names in capitals.
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
    // A copy with a name, not a temporary: the inner iterator keeps pointers into this string for
    // as long as its loop runs.
    const std::string attrs = (*it)[2];
    // Collects the text of one object literal. An input of type text with the id name and the
    // value A ends as { tag: 'input', type: 'text', id: 'name', value: 'A', checked: false }, with
    // the attributes in the order the markup has them.
    std::string object = "{ tag: " + Quoted((*it)[1]);
    bool hasId = false;
    for (auto a = std::sregex_iterator(attrs.begin(), attrs.end(), attr); a != std::sregex_iterator(); ++a) {
      // The attribute's name can be used as a property name unquoted, since the pattern admits
      // just the four plain words; its value is foreign text and goes through Quoted.
      object += ", " + std::string((*a)[1]) + ": " + Quoted((*a)[2]);
      hasId = hasId || (*a)[1] == "id";
    }
    // Static markup without an id makes no element, so a radio button that a test is to choose
    // with check() needs an id beside its name. Inputs a script later puts in through innerHTML
    // are made by inputsOf and need none.
    if (!hasId) continue;
    // `checked` has no value in the markup, so it is looked for as a whole word among the
    // attributes instead of by the attribute pattern.
    const bool checked = std::regex_search(attrs, std::regex(R"(\bchecked\b)"));
    object += std::string(", checked: ") + (checked ? "true" : "false");
    // A field without a value attribute reads as empty text in a browser, and a script that trims
    // it would fail on undefined. The test comes first because, of two properties with the same
    // name in a literal, the later wins: adding this to a field that has a value would wipe it.
    if (attrs.find("value=") == std::string::npos) object += ", value: ''";
    // makeElement enters the element under its id and appends it to elementOrder, so lookups by
    // name and for the default button go through the elements in the order of the page.
    engine_->AddCode("makeElement(" + object + " });");
  }
  // By now the elements exist but no script of the page has run, so the setup can fill in answers
  // the page reads while loading. Functions that the page's scripts declare cannot be called here
  // yet.
  engine_->AddCode(setup);
  // Matches a script tag with no attribute or with src alone. The body is taken with [\s\S]
  // because a dot does not cross line breaks in this grammar, and lazily, so that the match ends
  // at the first closing tag and two scripts on a page do not melt into one.
  static const std::regex script(R"re(<script(?: src="([^"]+)")?>([\s\S]*?)</script>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), script); it != std::sregex_iterator(); ++it) {
    // The UI library's scripts (res:) place its controls' elements, which the runner has not.
    if ((*it)[1].matched && (*it)[1].str().rfind("res:", 0) == 0) continue;
    // A script with a src is replaced by the text of that file, read from the pages folder, and
    // its body is ignored; one without gives its body. All go into the same engine in page order,
    // so an inline block can call what an earlier file declared.
    engine_->AddCode((*it)[1].matched ? ReadPage((*it)[1]) : std::string((*it)[2]));
  }
  std::smatch onload;
  // The attribute's text is run as statements, once all scripts are in, since it calls functions
  // they declare. A page without onload goes straight on.
  if (std::regex_search(html, onload, std::regex(R"re(<body[^>]*onload="([^"]*)")re"))) engine_->ExecuteStatement(onload[1]);
  // Calls what the scripts registered through window.addEventListener for load, after the body's
  // own onload. With no listener it does nothing.
  engine_->ExecuteStatement("fireLoad();");
}

// The expression is passed as an argument to a small function, which turns its value into a string
// inside the engine: true becomes "true", the number 2 becomes "2". A missing property therefore
// reads the same as an empty string, and tests use that to show that nothing was stored. It must
// be one expression, as statements or a comma at its top level would change the call.
std::string PageRun::Text(const std::string& expression) {
  return engine_->Eval("(function (v) { return v === undefined || v === null ? '' : String(v); })(" + expression + ")")
      .ToDisplayString();
}

// Runs in the engine's global scope, so a variable the statements declare can be read by a later
// Text, and the log goes on growing from one call to the next until a test empties it.
void PageRun::Run(const std::string& statements) { engine_->ExecuteStatement(statements); }

}  // namespace benivo::testcore
