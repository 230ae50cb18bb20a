// The page of one social network's account (the page names it in `networkName`). The
// connection to the networks is not in this version yet: the page says so and keeps nothing.
function notYetText() {
  return 'Connecting Benivo to online social networks is not available in this version yet. ' +
         'Nothing is sent to or read from ' + networkName + '.';
}
function init() { byId('notice').textContent = notYetText(); }
function connect() { showError(notYetText()); }
