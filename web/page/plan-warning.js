// @ts-check
// Said before an encode starts: the made plan leaves its picture fewer bits
// than its encoder needs to keep to its rate, or its sound most of the
// target (the module's "starved"), with buttons that take the way through,
// a lower sound rate and a lower height. The encode may still be started: a
// plainer picture than a phone's may keep to the rate, and no file over the
// target is ever offered.
import { chooseAudio } from './audio-choice.js';
import { afterChange } from './changes.js';
import { create, show } from './dom.js';
import { section } from './fit-section.js';

const why = create('p', { className: 'message', id: 'fit-starved-why' });
const lowerSound = create('button', { type: 'button', id: 'fit-starved-audio' });
const lowerHeight = create('button', { type: 'button', id: 'fit-starved-height' });
const area = create(
  'div',
  { id: 'fit-starved', hidden: true },
  why,
  create('div', { className: 'fit-make-buttons' }, lowerSound, lowerHeight),
);
area.setAttribute('role', 'status');

let suggested = { audio: null, height: null };
lowerSound.addEventListener('click', () => chooseAudio(String(suggested.audio)));
lowerHeight.addEventListener('click', () => {
  section.height.value = String(suggested.height);
  afterChange();
});

export const planWarningArea = () => area;

// The made plan's block, or null: the warning where it is starved.
export function showPlanWarning(block) {
  const starved = block && block.starved !== '' ? block.starved : null;
  area.hidden = !starved;
  if (!starved) return;
  show(why, starved.why);
  suggested = { audio: starved.suggested_audio_bps, height: starved.suggested_height };
  lowerSound.hidden = suggested.audio === null;
  lowerHeight.hidden = suggested.height === null;
  show(lowerSound, suggested.audio === null ? '' : `Sound at ${suggested.audio / 1000} kbit/s`);
  show(lowerHeight, suggested.height === null ? '' : `${suggested.height} lines`);
}
