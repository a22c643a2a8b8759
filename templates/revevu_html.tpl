{{%AUTOESCAPE context="HTML"}}{{! The frame of every page: the shared stylesheet (phone and desktop), the test of unsaved changes the pages' scripts share, and the shared script of the buttons back and of the calendar settings forms. }}<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="Shift_JIS">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{TITLE}}</title>
<style>
*, *::before, *::after { box-sizing: border-box; }
[hidden] { display: none !important; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { font-family: sans-serif; line-height: 1.5; margin: 0; color: #222; background: #f6f7f9; }
header { background: #2f5d8a; color: #fff; padding: 0.6em 1em; }
header h1 { font-size: 1.2em; margin: 0; }
main { max-width: 60em; margin: 1em auto; padding: 0 0.75em; }
.panel { background: #fff; border: 1px solid #d5d9de; border-radius: 4px; padding: 1em; overflow-wrap: anywhere; }
.panel h2 { font-size: 1.1em; margin: 0 0 0.8em; }
.message { font-weight: bold; }
.error .message, .message.error { color: #a12020; }
.notice .message, .message.notice { color: #205a20; }
.warning { color: #a15c00; }
#status-warning { display: block; }
#status-warning > span { display: block; }
.hint { color: #666; font-size: 0.9em; }
ul.menu { list-style: none; padding: 0; margin: 0; }
ul.menu li { margin: 0.6em 0; }
label { white-space: nowrap; margin-right: 0.8em; }
input, select, button { font: inherit; }
input[type="text"], input[type="password"], select { max-width: 100%; padding: 0.25em 0.4em; }
table.form { border-collapse: collapse; width: 100%; }
table.form th { text-align: left; vertical-align: top; padding: 0.5em 1em 0.5em 0; font-weight: normal; white-space: nowrap; }
table.form td { padding: 0.5em 0; }
p.buttons { display: flex; flex-wrap: wrap; align-items: center; gap: 0.6em; margin: 1.2em 0 0; }
button, a.button { display: inline-block; padding: 0.4em 1.2em; border: 1px solid #2f5d8a; border-radius: 3px; background: #fff; color: #2f5d8a; line-height: 1.5; text-align: center; text-decoration: none; white-space: nowrap; cursor: pointer; }
button.primary { background: #2f5d8a; color: #fff; }
button:hover, a.button:hover { background: #e8eef5; }
button.primary:hover { background: #244a6f; }
table.history, table.list { border-collapse: collapse; width: 100%; }
table.history th, table.history td, table.list th, table.list td { border-bottom: 1px solid #e1e4e8; padding: 0.35em 0.5em; text-align: left; vertical-align: top; }
table.history td.datetime, table.history td.type, table.history td.code, table.list td.no { white-space: nowrap; }
tr.log-row.error td { color: #a12020; }
table.list label { margin-right: 0.4em; }
p.pager { text-align: center; }
p.pager a, p.pager span { display: inline-block; padding: 0.2em 0.5em; }
@media (max-width: 40em) {
  main { padding: 0 0.5em; }
  .panel { padding: 0.75em; }
  table.form, table.form tbody, table.form tr, table.form th, table.form td { display: block; width: 100%; }
  table.form th { padding: 0.6em 0 0; font-weight: bold; }
  table.form td { padding: 0.2em 0 0.4em; }
  table.history th, table.history td, table.list th, table.list td { padding: 0.35em 0.3em; }
  table.history td.datetime { white-space: normal; }
  table.list .no { display: none; }
}
</style>
<script>
(function () {
  "use strict";
  // Whether the fields under `root` differ from the page as it was shown: a choice or a
  // checkbox, a typed text, another option of a list. Leaving such a page asks first.
  window.hasUnsavedChanges = function (root) {
    return Array.prototype.some.call(root.querySelectorAll("input, select, textarea"), function (field) {
      if (field.type === "radio" || field.type === "checkbox") {
        return field.checked !== field.defaultChecked;
      }
      if (field.tagName === "SELECT") {
        var shown = 0;
        Array.prototype.forEach.call(field.options, function (option, index) {
          if (option.defaultSelected) {
            shown = index;
          }
        });
        return field.options.length > 0 && field.selectedIndex !== shown;
      }
      // Fields the page keeps out of sight (the form's account) are no one's typing.
      return field.type !== "hidden" && !field.hidden && field.value !== field.defaultValue;
    });
  };
})();
</script>
</head>
<body>
<header><h1>{{TITLE}}</h1></header>
<main>
{{>CONTENTS}}
</main>
<script>
(function () {
  "use strict";
  // A button back after a refused form goes back in the browser's history, to the form as it
  // was filled in; its link stays the way when there is no history.
  Array.prototype.forEach.call(document.querySelectorAll("a[data-back='history']"), function (link) {
    link.addEventListener("click", function (event) {
      if (window.history.length > 1) {
        event.preventDefault();
        window.history.back();
      }
    });
  });

  // A form's account goes with the typing the browser restores when it loads the page again
  // from its history (a step back): the browser keeps a field whose value differs from its
  // default, so the account becomes the value alone. Typing meant for one account is then
  // refused when the page it is refilled into is now another account's.
  Array.prototype.forEach.call(document.querySelectorAll("input[name='account']"), function (field) {
    var account = field.value;
    field.value = account;
    field.defaultValue = "";
  });

  // The calendar settings form. The Google authorisation is offered only while the form shows
  // the stored Google target (the link is there only then, the note to save Google first only
  // otherwise); following it leaves the page, so with changes not saved it asks first. A
  // CalDAV save, which deletes the tokens, is made only when confirmed while the page shows an
  // authorisation.
  var form = document.getElementById("settings");
  var google = document.getElementById("target-google");
  if (!form || !google) {
    return;
  }
  var link = document.getElementById("auth-link");
  function showAuthorisation() {
    if (link) {
      link.hidden = !google.checked;
    }
  }
  Array.prototype.forEach.call(form.querySelectorAll("input[name='target']"), function (radio) {
    radio.addEventListener("change", showAuthorisation);
  });
  window.addEventListener("pageshow", showAuthorisation);
  showAuthorisation();
  if (link) {
    link.addEventListener("click", function (event) {
      if (window.hasUnsavedChanges(form) && !window.confirm(form.getAttribute("data-confirm-discard"))) {
        event.preventDefault();
      }
    });
  }
  form.addEventListener("submit", function (event) {
    var state = document.getElementById("oauth-state");
    var saving = event.submitter && event.submitter.name === "update";
    if (saving && !google.checked && state && state.getAttribute("data-state") &&
        !window.confirm(form.getAttribute("data-confirm-caldav"))) {
      event.preventDefault();
    }
  });
})();
</script>
</body>
</html>
