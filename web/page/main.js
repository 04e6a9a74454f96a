// @ts-check
// The page: a title line, the maker (a video, a target, Make it fit and
// what it made), then the calculator dialog under its own heading, then the
// commands for ffmpeg, folded on a phone. The dialog's controls are built
// from its table in the page's data block; the page moves the fields'
// texts in and out of the module and raises their change events. It holds
// no figure and computes nothing.
//
// The script stands first in the body and builds the page, so that the
// first paint already shows the maker; the module starts after it, and
// with it the dialog and the figures. Where the script cannot run, the
// page shows its <noscript> text instead.
import { onAfterChange } from './changes.js';
import { buildDialog, fields, measureFont, placeControls, textOf, writeField } from './dialog.js';
import { acceptDrops } from './drop.js';
import { buildSection, scheduleSpeech, section, speak, updateSection } from './fit-section.js';
import { applyFragment, scheduleFragment, writeFragmentIfDue } from './link.js';
import { updateMakeButton } from './made-here.js';
import { showFailuresIn, startModule } from './module.js';
import { data } from './page-data.js';

const kTitleLine = 'Quorvel: make a video fit a size limit, here in this browser';
// A phone's screen (as the style's one column): there the commands, which it cannot run, start folded.
const kPhoneScreen = '(max-width: 600px), (pointer: coarse)';

function start() {
  const main = document.createElement('main');
  const title = Object.assign(document.createElement('h1'), { id: 'page-title', textContent: kTitleLine });
  const message = Object.assign(document.createElement('p'), { className: 'message', id: 'failure' });
  message.setAttribute('role', 'alert');
  main.append(title, message);
  document.body.append(main);
  if (typeof WebAssembly !== 'object') {
    message.textContent = 'This calculator needs WebAssembly, which this browser does not run here.';
    return;
  }
  const { maker, commands, spoken } = buildSection();
  const calculator = document.createElement('section');
  calculator.className = 'calculator';
  calculator.id = 'calculator';
  calculator.setAttribute('aria-labelledby', 'calculator-title');
  const heading = Object.assign(document.createElement('h2'), {
    id: 'calculator-title',
    textContent: document.title,
  });
  const dialog = Object.assign(document.createElement('div'), { className: 'dialog', id: 'dialog' });
  calculator.append(heading, message, dialog);
  commands.open = !matchMedia(kPhoneScreen).matches;
  main.append(maker, calculator, commands, ...spoken);
  acceptDrops(section.video);
  updateMakeButton();
  showFailuresIn(message, '');
  // After the first paint: a frame, then a task.
  requestAnimationFrame(() => setTimeout(startCalculator, 0));
}

async function startCalculator() {
  const message = document.getElementById('failure');
  const dialog = document.getElementById('dialog');
  // The module's block follows the script in the page.
  if (document.readyState === 'loading')
    await new Promise((done) => addEventListener('DOMContentLoaded', done));
  if (!(await startModule(document.getElementById('module').textContent, { textOf, writeField }))) {
    message.textContent = 'This calculator needs WebAssembly, which this browser does not run here.';
    return;
  }
  showFailuresIn(message, data.failureText);
  message.lang = 'de'; // the failure message of the desktop dialogs
  const font = measureFont(dialog);
  placeControls(dialog, buildDialog(dialog), font);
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

  // The dialog opens with its first field selected, as on the desktop,
  // unless the user is already in the maker; the page stays at its top.
  if (document.activeElement !== document.body && document.activeElement !== null) return;
  const first = fields.values().next().value.element;
  first.focus({ preventScroll: true });
  first.select();
}

start();
