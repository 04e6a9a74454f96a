// @ts-check
// The maker's own sound: the source's copied as it is (where the chosen
// row's container holds its codec), a rate, or none. Left alone it is the
// plan's own choice, which the module makes so that the picture keeps its
// share of the target; once the user picks one, that one stays while the
// module takes it.
import { afterChange } from './changes.js';
import { create } from './dom.js';

const kLeftAlone = '';
let picked = kLeftAlone;

/** The control, built once. @type {HTMLSelectElement} */
const control = create('select', { id: 'fit-audio' });
const label = create('label', { htmlFor: 'fit-audio', textContent: 'Sound' });
const area = create('div', { className: 'fit-make-as', id: 'fit-audio-area', hidden: true }, label, control);
control.addEventListener('change', () => {
  picked = control.value;
  afterChange();
});

export const audioChoiceArea = () => area;

// What the module is asked for: the user's pick, or '' for its own choice.
export const audioChoiceText = () => picked;

// Back to the module's own choice: a pick it refused (a copy the row's
// container cannot hold).
export function forgetAudioChoice() {
  picked = kLeftAlone;
}

// Takes a choice the page offers, as a button of the plan's warning does.
export function chooseAudio(value) {
  picked = value;
  afterChange();
}

const rateLabel = (bitsPerSecond) => `${bitsPerSecond / 1000} kbit/s`;

// The choices of the made plan's block ({copy, rates, chosen}), the planned
// one selected, the rates only where the engine encodes sound; hidden
// without a plan.
export function showAudioChoice(choice, encodesSound = true) {
  area.hidden = !choice;
  if (!choice) return;
  const choices = [
    ...(choice.copy ? [['copy', "The source's, copied as it is"]] : []),
    ...(encodesSound ? [...choice.rates].reverse() : []).map((rate) => [String(rate), rateLabel(rate)]),
    ['none', 'None'],
  ];
  if (!choices.some(([value]) => value === choice.chosen))
    choices.splice(choices.length - 1, 0, [choice.chosen, rateLabel(Number(choice.chosen))]);
  const options = [...control.options];
  if (
    options.length !== choices.length ||
    !options.every((option, i) => option.value === choices[i][0] && option.textContent === choices[i][1])
  )
    control.replaceChildren(
      ...choices.map(([value, textContent]) => create('option', { value, textContent })),
    );
  control.value = choice.chosen;
}
