// @ts-check
// The calculator dialog as a web page: builds the controls from the dialog's
// table in the page's data block, moves the fields' texts in and out of the
// module and raises their change events; below it the section "Will it
// fit?", whose block the module writes from the fields and the section's
// texts, and which reads a chosen video in the page's media worker. It holds
// no figure and computes nothing.
//
// The script stands first in the body and builds the page, so that the
// first paint already shows the opening figures; where it cannot run, the
// page shows its <noscript> text instead.
import { onAfterChange } from './changes.js';
import { buildDialog, fields, measureFont, placeControls, textOf, writeField } from './dialog.js';
import { buildSection, scheduleSpeech, speak, updateSection } from './fit-section.js';
import { applyFragment, scheduleFragment, writeFragmentIfDue } from './link.js';
import { showFailuresIn, startModule } from './module.js';
import { data } from './page-data.js';

function start() {
  const main = document.createElement('main');
  const heading = document.createElement('h1');
  heading.textContent = document.title;
  const message = document.createElement('p');
  message.className = 'message';
  message.id = 'failure';
  message.setAttribute('role', 'alert');
  const dialog = document.createElement('div');
  dialog.className = 'dialog';
  dialog.id = 'dialog';
  main.append(heading, message, dialog);
  document.body.append(main);

  showFailuresIn(message, '');
  if (!startModule(document.getElementById('module').textContent, { textOf, writeField })) {
    message.textContent = 'This calculator needs WebAssembly, which this browser does not run here.';
    return;
  }
  showFailuresIn(message, data.failureText);
  message.lang = 'de'; // the failure message of the desktop dialogs
  const font = measureFont(dialog);
  placeControls(dialog, buildDialog(dialog), font);
  buildSection(main);
  onAfterChange(() => {
    updateSection();
    scheduleFragment();
    scheduleSpeech();
  });

  applyFragment(location.hash);
  speak();
  addEventListener('hashchange', () => {
    applyFragment(location.hash);
    scheduleFragment();
    scheduleSpeech();
  });
  addEventListener('pagehide', writeFragmentIfDue);

  const first = fields.values().next().value.element;
  first.focus();
  first.select();
}

start();
