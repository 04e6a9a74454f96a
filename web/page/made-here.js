// @ts-check
// The browser rows of the profile table this browser encodes, offered as
// "Made here as", and the plan of the file made in the row chosen.
import { keepingOf, showAlreadyFits } from './already-fits.js';
import { audioChoiceText, forgetAudioChoice, showAudioChoice } from './audio-choice.js';
import { afterChange } from './changes.js';
import { create, show } from './dom.js';
import { encoding, followMadeFor, resultShown } from './encode.js';
import { encodesSound, encodesVideo, faultsHereText } from './engine-faults.js';
import { fit, section, sectionBlock } from './fit-section.js';
import { askWorker } from './media-worker.js';
import { words } from './page-data.js';
import { showPlanWarning } from './plan-warning.js';
import { canWriteFiles } from './save-file.js';
import { sourceNamed } from './video-source.js';
import { MessageKind } from '../shared/protocol.js';

// The page holds a file it offers in memory, and a browser gives a page
// no more than this; a larger file, or any target above it where the
// browser lets a page write one (the File System Access API), is written
// straight into a file the user chooses.
export const kLargestMadeBytes = 2 ** 30;

let encodable = null; // the keys of the browser rows this browser encodes, once it answered
let asked = false;
/** The section's block in the row chosen, as it stands (null: none that can be made). */
export const made = { block: null };

export async function askEncodable() {
  if (asked) return;
  asked = true;
  const answer = await askWorker(MessageKind.ENCODERS, { rows: fit.madeHere });
  encodable = answer.encodable || [];
  offerMadeHere();
  afterChange();
}

// The rows this browser encodes, in the table's order, its first the
// page's default; of the rows with the same container and video codec
// only the first (MP4 with AAC where the browser encodes AAC, else Opus).
function offerMadeHere() {
  const offered = [];
  for (const row of fit.madeHere) {
    if (!encodable.includes(row.key) || !encodesVideo(row.videoEncoder)) continue;
    if (offered.some((other) => other.muxer === row.muxer && other.videoEncoder === row.videoEncoder))
      continue;
    offered.push(row);
  }
  section.madeAs.replaceChildren(
    ...offered.map((row) => create('option', { value: row.key, textContent: `${row.muxer} (${row.label})` })),
  );
  section.madeAs.hidden = section.madeAsLabel.hidden = offered.length === 0;
}

// The plan of the file made here: the section's figures in the browser
// row chosen, which has overheads and encoders of its own.
export function updateMadePlan() {
  const key = sourceNamed() && encodable !== null ? section.madeAs.value : '';
  let result = key ? sectionBlock(key, '', '', audioChoiceText()) : null;
  // A sound the row cannot take (a copy its container cannot hold) gives way to the module's own choice.
  if (result && !result.ok && audioChoiceText() !== '') {
    const ownChoice = sectionBlock(key, '', '', '');
    if (ownChoice && ownChoice.ok) {
      forgetAudioChoice();
      result = ownChoice;
    }
  }
  // An engine that cannot encode sound plans the copy, or none, in place of a rate.
  const choice = result && result.ok ? result.audio_choice : null;
  if (!encodesSound() && choice && choice.chosen !== 'copy' && choice.chosen !== 'none') {
    const withoutRate = sectionBlock(key, '', '', choice.copy ? 'copy' : 'none');
    if (withoutRate) result = withoutRate;
  }
  made.block = result && result.ok ? result : null;
  showAudioChoice(made.block && made.block.audio_choice, encodesSound());
  showPlanWarning(made.block);
  // The file in plain words; the figures behind it are the commands' part's.
  const line = made.block ? made.block.made.line : '';
  show(section.madeRate, line);
  section.madeRate.hidden = line === '';
  updateMakeButton();
  followMadeFor();
  const row = made.block
    ? fit.madeHere.find((candidate) => candidate.key === made.block.fit.container)
    : null;
  showAlreadyFits(
    sourceNamed(),
    keepingOf(sourceNamed(), made.block, audioChoiceText()),
    {
      muxer: row ? row.muxer : '',
      extension: row ? row.extensions[0] : '',
      targetBytes: made.block ? made.block.fit.target_bytes : 0,
    },
    encoding.running || resultShown(),
  );
}

// What a file made now would be made for (made-for.js's parts).
export function madeFor() {
  return {
    video: sourceNamed(),
    profile: section.madeAs.value,
    height: section.height.value,
    sound: audioChoiceText(),
    margin: section.margin.value,
    // A blank target is the dialog's disk space, which its fields change.
    target: `${section.target.value}\n${made.block ? made.block.fit.target_bytes : ''}`,
  };
}

// Why the file cannot be made here; '' where the plan shows why, null where it can.
export function whyNotMake() {
  if (sourceNamed() === null) return 'Choose a video to make the file here, in this browser.';
  if (encodable === null) return "Asking this browser's encoders…";
  if (section.madeAs.options.length === 0)
    return "This browser encodes none of the page's profiles; quorvel-cli --encode makes the file.";
  if (made.block === null || made.block.fit.status !== words.status.FITS) return '';
  // The file the plan makes, not the target: a plan capped at the source's
  // own rate stays far below a disc's target.
  if (made.block.made.largest_bytes > kLargestMadeBytes && !canWriteFiles()) {
    return (
      'This file may come to more than 1 GiB, more than this page can hold in memory; a browser with the ' +
      'File System Access API, or quorvel-cli --encode, makes it.'
    );
  }
  return null;
}
export function updateMakeButton() {
  const why = whyNotMake();
  section.make.disabled = encoding.running || why !== null;
  // What this engine is known to fail at, once its encoders are offered.
  const note = why || (encodable === null ? '' : faultsHereText());
  show(section.makeNote, note);
  section.makeNote.hidden = !note;
}
