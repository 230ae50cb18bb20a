// The texts a donor is named and greeted by: its display name, its formal and informal
// salutation and its formal and informal addressee, made from its name parts by the donor
// manager's naming members with the donor's profile as their output format (an organization,
// profile 1, is shown by its company name and greeted through the person named on it). Every
// page that makes or edits a donor fills the texts left empty from here before it saves, so no
// letter of a mailing greets nobody. The record holds no spouse's names: a household (profile 3)
// is named as its one person, as the manager names a household without a second first name.
// Self-contained: the module's pages and its dialog pages load it beside their own helpers.

// The four texts besides the display name: the record's member and the manager's member.
var kDonorNameTexts = [
  { member: 'SalutationFormal', maker: 'GetFormalSalutation' },
  { member: 'SalutationInformal', maker: 'GetInformalSalutation' },
  { member: 'AddresseeFormal', maker: 'GetFormalAddressee' },
  { member: 'AddresseeInformal', maker: 'GetInformalAddressee' }];
// The name parts the texts are made from (the profile besides).
var kDonorNameParts = ['Title', 'FName', 'MName', 'LName', 'Suffix', 'CompanyName'];

// The five texts the names give, as { Display, SalutationFormal, … }: `part(member)` answers the
// donor's Profile and name parts as the page holds them; `manage` is the donor manager. A text
// the names give none of is ''. The manager keeps blanks where a part is missing ("Mr. John "):
// a text is trimmed at its ends, since a letter puts its own punctuation after it.
function donorNameTexts(manage, part) {
  function value(member) {
    var v = part(member);
    return v === null || v === undefined ? '' : String(v).trim();
  }
  function call(name, display) {
    var args = [Number(part('Profile')) || 0, display].concat(kDonorNameParts.map(value), ['', '', '', '', '']);
    var made = manage['call:' + name].apply(manage, args);
    return made === null || made === undefined ? '' : String(made).trim();
  }
  var texts = { Display: call('GetDisplayName', '') };
  kDonorNameTexts.forEach(function (t) { texts[t.member] = call(t.maker, texts.Display); });
  return texts;
}

// Gives the record `donor` the texts it holds none of (a text of blanks counts as none), made
// from its own name parts; the ones it holds stay. Answers the texts the names give.
function fillEmptyNameTexts(manage, donor) {
  var made = donorNameTexts(manage, function (m) { return donor[m]; });
  ['Display'].concat(kDonorNameTexts.map(function (t) { return t.member; })).forEach(function (m) {
    var held = donor[m];
    if ((held === null || held === undefined || String(held).trim() === '') && made[m]) donor[m] = made[m];
  });
  return made;
}
