// @ts-check
// The fit, in two parts of the page: the maker (the video, the target, its
// margin and height, "Made here as", Make it fit and what it made) first,
// and "Commands for ffmpeg" (the container, the names, the plan and its two
// passes) after the calculator; one set of inputs for both. Its target,
// container and margin are read by the module as quorvel-cli reads
// --target, --container and --margin, and its block is what quorvel-cli's
// fit block says for the same figures.
import { audioChoiceArea } from './audio-choice.js';
import { afterChange } from './changes.js';
import { kMaxTextLength, resultField } from './dialog.js';
import { create, show, showList } from './dom.js';
import { cancelEncode, makeItFit } from './encode.js';
import { updateMadePlan } from './made-here.js';
import { fitSectionBlock } from './module.js';
import { data } from './page-data.js';
import { buildPreview } from './preview.js';
import { planWarningArea } from './plan-warning.js';
import { readVideo, sourceNamed } from './video-source.js';

const kSpeechDelay = 1000; // ms without a change before the live regions speak

export const { fit } = data;
/** The section's elements, once built. @type {Record<string, any>} */
export const section = {};

// The maker, the commands' part and the spoken texts, for the page to place.
export function buildSection() {
  const maker = create('section', { className: 'fit maker', id: 'fit' });
  maker.setAttribute('aria-labelledby', 'page-title');
  const commands = create(
    'details',
    { className: 'fit commands', id: 'fit-commands' },
    create('summary', { id: 'fit-title', textContent: 'Commands for ffmpeg' }),
    create('p', {
      className: 'fit-intro',
      textContent:
        'The dialog recalculates each change from the field it changes, with the others as they stand: ' +
        "type its size last, or set the maker's target above, which stays.",
    }),
  );
  const controls = create('div', { className: 'fit-controls' });
  const commandControls = create('div', { className: 'fit-controls' });
  const row = (id, label, element, into = controls) => {
    element.id = id;
    into.append(create('label', { htmlFor: id, textContent: label }), element);
    return element;
  };
  const textInput = (value, placeholder = '') => {
    const input = create('input', {
      type: 'text',
      value,
      placeholder,
      maxLength: kMaxTextLength,
      autocomplete: 'off',
      spellcheck: false,
    });
    input.setAttribute('autocapitalize', 'off');
    return input;
  };
  section.video = row('fit-video', 'Video', create('input', { type: 'file', accept: 'video/*' }));
  section.videoMessage = create('p', { className: 'message', id: 'fit-video-message' });
  section.videoMessage.setAttribute('role', 'status');
  section.sourceTitle = create('h2', { id: 'fit-source-title', hidden: true });
  section.source = create('ul', { id: 'fit-source', hidden: true });
  controls.append(
    create('div', { className: 'fit-wide' }, section.videoMessage, section.sourceTitle, section.source),
  );
  // The target, with the upload limits and the discs beside it; under it
  // how its text was read, beside it its refusal.
  section.target = textInput('', "the dialog's disk space");
  section.target.id = 'fit-target';
  section.medium = create(
    'select',
    { id: 'fit-medium' },
    create('option', { value: '', textContent: 'Presets' }),
    create(
      'optgroup',
      { label: 'Upload limits' },
      // Each with the limit as published, where it was read and when.
      ...fit.uploadLimits.map((limit) =>
        create('option', {
          value: limit.target,
          textContent: `${limit.label}: ${limit.limit}`,
          title: `${limit.limit} (${limit.source}, checked ${limit.checked})`,
        }),
      ),
    ),
    create(
      'optgroup',
      { label: 'Discs' },
      ...fit.media.map((medium) => create('option', { value: medium.target, textContent: medium.label })),
    ),
  );
  section.medium.setAttribute('aria-label', 'Target from the presets');
  section.targetError = create('p', { className: 'message', id: 'fit-target-error' });
  section.targetNote = create('p', { className: 'fit-note', id: 'fit-target-note' });
  section.target.setAttribute('aria-describedby', 'fit-target-error fit-target-note');
  controls.append(
    create('label', { htmlFor: 'fit-target', textContent: 'Target' }),
    create(
      'div',
      { className: 'fit-target' },
      create('div', { className: 'fit-target-row' }, section.target, section.medium),
      section.targetError,
      section.targetNote,
    ),
  );
  section.margin = row('fit-margin', 'Margin (%)', textInput(fit.defaultMargin));
  section.container = row(
    'fit-container',
    'Container',
    create(
      'select',
      {},
      ...fit.containers.map((profile) =>
        create('option', { value: profile.key, textContent: `${profile.key} (${profile.label})` }),
      ),
    ),
    commandControls,
  );
  section.container.value = fit.defaultContainer;
  section.input = row('fit-input', 'Input file', textInput('input.mkv'), commandControls);
  section.output = row(
    'fit-output',
    'Output file',
    textInput(`output.${fit.defaultContainer}`),
    commandControls,
  );
  // Offered once a video is read: its own height and the standard ones
  // below it, as quorvel-cli's --height takes them.
  section.height = row('fit-height', 'Height', create('select', {}, create('option', { value: '' })));
  section.heightLabel = controls.querySelector('label[for="fit-height"]');
  section.height.hidden = section.heightLabel.hidden = true;

  section.heading = create('p', { className: 'fit-heading' });
  section.errors = create('ul', { className: 'message fit-errors' });
  section.budget = create('ul', { className: 'fit-budget' });
  section.rate = create('p', { className: 'fit-rate', id: 'fit-rate' });
  section.picture = create('p', { id: 'fit-picture' });
  section.plan = create('p', { id: 'fit-plan' });
  section.notesTitle = create('h3', { textContent: 'Notes on the figures' });
  section.notes = create('ul', { id: 'fit-notes' });
  section.commandsTitle = create('h3', { textContent: 'ffmpeg, two passes' });
  section.commandsNote = create('p', { id: 'fit-commands-note' });
  section.commands = [1, 2].map((pass) => {
    const code = create('code');
    const button = create('button', { type: 'button', textContent: `Copy pass ${pass}` });
    button.addEventListener('click', () => copyCommand(code.textContent, button));
    return {
      block: create(
        'div',
        { className: 'fit-command' },
        create('pre', { id: `fit-pass${pass}` }, code),
        button,
      ),
      code,
    };
  });
  const result = create(
    'div',
    { className: 'fit-result', id: 'fit-result' },
    section.heading,
    section.errors,
    section.budget,
    section.rate,
    section.picture,
    section.plan,
    section.notesTitle,
    section.notes,
    section.commandsTitle,
    ...section.commands.map((c) => c.block),
    section.commandsNote,
  );
  // Spoken once typing pauses, not at every keystroke.
  section.spokenBytes = create('p', { className: 'spoken', id: 'bytes-spoken' });
  section.spokenRate = create('p', { className: 'spoken', id: 'fit-rate-spoken' });
  for (const spoken of [section.spokenBytes, section.spokenRate]) spoken.setAttribute('role', 'status');
  section.make = create('button', {
    type: 'button',
    id: 'fit-make',
    textContent: 'Make it fit',
    disabled: true,
  });
  section.make.addEventListener('click', makeItFit);
  // The browser rows of the profile table, offered once this browser
  // says which it encodes.
  section.madeAs = create('select', { id: 'fit-made-as' });
  section.madeAsLabel = create('label', {
    htmlFor: 'fit-made-as',
    textContent: 'Made here as',
    hidden: true,
  });
  section.madeAs.hidden = true;
  section.madeAs.addEventListener('change', afterChange);
  section.madeRate = create('p', { id: 'fit-made-rate', hidden: true });
  section.makeNote = create('p', { id: 'fit-make-note' });
  section.cancel = create('button', {
    type: 'button',
    id: 'fit-cancel',
    textContent: 'Cancel',
    hidden: true,
  });
  section.cancel.addEventListener('click', cancelEncode);
  section.progress = create('progress', { id: 'fit-progress', max: 1, value: 0, hidden: true });
  section.progressLabel = create('label', {
    htmlFor: 'fit-progress',
    id: 'fit-progress-label',
    hidden: true,
  });
  section.progressSpoken = create('p', { className: 'spoken', id: 'fit-progress-spoken' });
  section.progressSpoken.setAttribute('role', 'status');
  section.makeMessage = create('p', { id: 'fit-make-message' });
  section.makeMessage.setAttribute('role', 'status');
  section.save = create('a', { id: 'fit-save', hidden: true });
  // A video that already fits: said, and its own bytes offered.
  section.alreadyFits = create('p', { id: 'fit-already-fits', hidden: true });
  section.alreadyFits.setAttribute('role', 'status');
  section.keptSave = create('a', { id: 'fit-kept-save', hidden: true });
  section.made = create('p', { id: 'fit-made', hidden: true });
  section.attempts = create('ul', { id: 'fit-attempts', hidden: true });
  const make = create(
    'div',
    { className: 'fit-make', id: 'fit-make-area' },
    create('div', { className: 'fit-make-as' }, section.madeAsLabel, section.madeAs),
    audioChoiceArea(),
    section.madeRate,
    planWarningArea(),
    section.alreadyFits,
    section.keptSave,
    create('div', { className: 'fit-make-buttons' }, section.make, section.cancel, section.makeNote),
    section.progressLabel,
    section.progress,
    section.progressSpoken,
    section.makeMessage,
    section.attempts,
    section.made,
    buildPreview(section.save),
  );
  maker.append(controls, make);
  commands.append(commandControls, result);

  section.target.addEventListener('input', () => {
    syncMedium();
    afterChange();
  });
  section.medium.addEventListener('change', () => {
    if (section.medium.value !== '') section.target.value = section.medium.value;
    afterChange();
  });
  section.container.addEventListener('change', () => {
    followContainer();
    afterChange();
  });
  for (const element of [section.margin, section.input, section.output])
    element.addEventListener('input', afterChange);
  section.height.addEventListener('change', afterChange);
  section.video.addEventListener('change', readVideo);
  // For the page to place outside the folded commands, which would silence them.
  const spoken = [section.spokenBytes, section.spokenRate];
  return { maker, commands, spoken };
}

export function syncMedium() {
  const medium = [...fit.uploadLimits, ...fit.media].find((m) => m.target === section.target.value);
  section.medium.value = medium ? medium.target : '';
}
// The output's extension follows the container where it is any profile's:
// it becomes the chosen profile's first, its usual one.
export function followContainer() {
  const output = section.output.value;
  const dot = output.lastIndexOf('.');
  if (dot < 0 || output.includes('/', dot)) return;
  const extension = output.slice(dot + 1).toLowerCase();
  const chosen = fit.containers.find((profile) => profile.key === section.container.value);
  if (chosen && fit.containers.some((profile) => profile.extensions.includes(extension))) {
    section.output.value = `${output.slice(0, dot + 1)}${chosen.extensions[0]}`;
  }
}

// The section's block in a profile of the table, with what the video the
// input names holds and, for a browser row, the maker's sound ('': the
// module's own choice); null where the module failed.
export function sectionBlock(container, input, output, audio = '') {
  const known = sourceNamed();
  return fitSectionBlock(
    {
      target: section.target.value,
      container,
      margin: section.margin.value,
      input,
      output,
      audio_codecs: known ? known.audio.map((track) => track.ffmpegCodec).join(' ') : '',
      height: known ? section.height.value : '',
      audio,
    },
    known,
  );
}

let spokenRateText = '';
export function updateSection() {
  const result = sectionBlock(section.container.value, section.input.value, section.output.value);
  if (result === null) return;
  if (result.ok) showHeights(result.heights, result.fit.source);
  updateMadePlan();
  const errors = result.ok ? [] : result.errors;
  showList(section.errors, errors);
  section.errors.hidden = errors.length === 0;
  // The target's own refusal, named by the field's label, beside the field.
  const targetLabel = `${section.target.labels[0].textContent}:`;
  show(section.targetError, errors.filter((error) => error.startsWith(targetLabel)).join(' '));
  show(section.targetNote, result.target_note || '');
  section.targetNote.hidden = !result.target_note;
  for (const element of [
    section.heading,
    section.budget,
    section.rate,
    section.plan,
    section.commandsTitle,
    section.commandsNote,
  ])
    element.hidden = !result.ok;
  section.picture.hidden = !result.ok || result.picture === '';
  spokenRateText = result.ok ? result.fit.rate : errors.join(' ');
  if (!result.ok) {
    section.notesTitle.hidden = section.notes.hidden = true;
    for (const command of section.commands) command.block.hidden = true;
    return;
  }
  const block = result.fit;
  show(section.heading, result.heading);
  showList(section.budget, block.budget);
  show(section.rate, block.rate);
  show(section.picture, result.picture);
  show(section.plan, block.plan);
  showList(section.notes, block.notes);
  section.notesTitle.hidden = section.notes.hidden = block.notes.length === 0;
  section.commands.forEach((command, i) => {
    show(command.code, block.ffmpeg[i] || '');
    command.block.hidden = !block.ffmpeg[i];
  });
  show(section.commandsNote, result.commands_note || '');
  section.commandsNote.hidden = !result.commands_note;
}

// The heights the fit offers for the video the input names, the first
// its own (the choice ''), as shown; none without one. The chosen one
// stays while it is offered.
function showHeights(heights, shown) {
  const known = sourceNamed();
  section.height.hidden = section.heightLabel.hidden = !known || heights.length === 0;
  if (section.height.hidden) return;
  const own = shown?.height;
  const choices = [
    ['', `${Number.isFinite(own) ? own : heights[0]} lines, the source's`],
    ...heights.filter((lines, i) => i > 0 || lines !== own).map((lines) => [String(lines), `${lines} lines`]),
  ];
  const options = [...section.height.options];
  if (
    options.length === choices.length &&
    options.every((option, i) => option.value === choices[i][0] && option.textContent === choices[i][1])
  )
    return;
  const chosen = section.height.value;
  section.height.replaceChildren(
    ...choices.map(([value, textContent]) => create('option', { value, textContent })),
  );
  section.height.value = choices.some(([value]) => value === chosen) ? chosen : '';
}

let speechTimer = 0;
export function speak() {
  speechTimer = 0;
  show(section.spokenBytes, resultField().element.textContent);
  show(section.spokenRate, spokenRateText);
}
export function scheduleSpeech() {
  clearTimeout(speechTimer);
  speechTimer = setTimeout(speak, kSpeechDelay);
}

function copyCommand(text, button) {
  const done = (label) => {
    button.textContent = label;
    setTimeout(() => {
      button.textContent = button.dataset.label;
    }, 1500);
  };
  button.dataset.label = button.dataset.label || button.textContent;
  navigator.clipboard.writeText(text).then(
    () => done('Copied'),
    () => done('Copy failed: select the command'),
  );
}
