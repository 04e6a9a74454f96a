// @ts-check
// The plan in the address: the ten texts in the fragment, under the keys of
// quorvel-cli's JSON output, then the section's target, container and
// margin where they are not the opening ones. Written outside the change
// dispatch, at most every 250 ms (a browser drops frequent address changes)
// and when the page goes away; a failure to write it never touches the
// figures.
import { fields, idOfKey, kMaxTextLength, setText, textOf, writeField } from './dialog.js';
import { fit, followContainer, section, syncMedium, updateSection } from './fit-section.js';
import { fragmentOf, readFragment } from './fragment.js';
import { fillOpeningFigures } from './module.js';

const kFragmentInterval = 250; // ms between two writes of the address

// The section's texts in the link, by the names quorvel-cli's options give them.
const kSectionKeys = ['target', 'container', 'margin'];
const sectionState = () => ({
  target: section.target.value,
  container: section.container.value,
  margin: section.margin.value,
});
const sectionDefaults = () => ({ target: '', container: fit.defaultContainer, margin: fit.defaultMargin });

function fragmentOfFields() {
  const pairs = [...fields].map(([id, field]) => [field.key, textOf(id)]);
  const state = sectionState();
  const defaults = sectionDefaults();
  for (const key of kSectionKeys) if (state[key] !== defaults[key]) pairs.push([key, state[key]]);
  return fragmentOf(pairs);
}

let fragmentTimer = 0;
let lastFragmentWrite = -Infinity;
export function scheduleFragment() {
  if (fragmentTimer) return;
  const wait = lastFragmentWrite + kFragmentInterval - performance.now();
  fragmentTimer = setTimeout(writeFragmentWhenDue, Math.max(1, Math.ceil(wait)));
}
function writeFragment() {
  clearTimeout(fragmentTimer);
  fragmentTimer = 0;
  try {
    const fragment = fragmentOfFields();
    lastFragmentWrite = performance.now();
    if (location.hash !== fragment) history.replaceState(history.state, '', fragment);
  } catch {
    // The address is the user's; the figures are in the fields.
  }
}
// A timer may fire a little early; the interval holds all the same.
function writeFragmentWhenDue() {
  fragmentTimer = 0;
  if (performance.now() < lastFragmentWrite + kFragmentInterval) scheduleFragment();
  else writeFragment();
}
export function writeFragmentIfDue() {
  if (fragmentTimer) writeFragment();
}

// A fragment holding every edit field is a plan as the page writes it: its
// texts are shown as they stand, the byte count with them, without
// recalculating. Any other is a list of edits from the opening state, as
// quorvel-cli applies its options. The section's keys set its state, the
// opening one where they are missing; a container that is no profile is
// ignored. Unknown keys are ignored.
export function applyFragment(hash) {
  const read = readFragment(hash);
  const state = sectionDefaults();
  for (const [key, text] of read) {
    const known =
      key === kSectionKeys[1]
        ? fit.containers.some((profile) => profile.key === text)
        : kSectionKeys.includes(key);
    if (known) state[key] = text.slice(0, kMaxTextLength);
  }
  section.target.value = state.target;
  section.container.value = state.container;
  followContainer();
  section.margin.value = state.margin;
  syncMedium();
  applyFieldPairs(read.filter(([key]) => idOfKey(key) !== null));
  updateSection();
}
function applyFieldPairs(pairs) {
  const editKeys = [...fields.values()].filter((f) => f.editable).map((f) => f.key);
  const keys = new Set(pairs.map(([key]) => key));
  if (editKeys.every((key) => keys.has(key))) {
    const last = new Map(pairs);
    for (const [id, field] of fields) setText(id, (last.get(field.key) ?? '').slice(0, kMaxTextLength));
    return;
  }
  for (const id of fields.keys()) setText(id, '');
  fillOpeningFigures();
  for (const [key, text] of pairs) {
    const id = idOfKey(key);
    if (fields.get(id).editable) writeField(id, text.slice(0, kMaxTextLength));
  }
}
