// @ts-check
// A video that already fits its target is not made again, which would only
// give a worse copy of a file that fits: the fit's rule (fit/SourceKeeping.h,
// through the module) says whether it is in the chosen row's container
// already, or its streams would copy into it as they are. The page then
// says so and offers the video's own bytes; "Make it fit anyway" encodes it
// as any other. Where the row's container does not hold its codec, the
// encode runs as before and the page says why.
import { show } from './dom.js';
import { section } from './fit-section.js';
import { shareText } from './messages.js';
import { sourceKeeping } from './module.js';
import { words } from './page-data.js';

let offered = null; // the object URL of the video's own bytes, while offered

function clearKept() {
  if (offered) URL.revokeObjectURL(offered);
  offered = null;
  section.keptSave.hidden = true;
  section.keptSave.removeAttribute('href');
}
addEventListener('pagehide', clearKept);

/**
 * What the rule says of the video for the block made in the row chosen;
 * null where nothing is known or the plan does not fit.
 * @param {{ name: string, file: File, audio: object[], keeping?: object } | null} known
 * @param {any} block the made plan's block, or null
 * @param {string} sound the sound chosen ('none', 'copy', a rate or '')
 */
export function keepingOf(known, block, sound) {
  if (!known || !known.keeping || !block || block.fit.status !== words.status.FITS) return null;
  const { keeping } = known;
  return sourceKeeping(
    {
      profile: block.fit.container,
      formats: keeping.formats,
      file_name: known.name,
      video_codec: keeping.video_codec,
      audio_codecs: known.audio.map((track) => track.ffmpegCodec).join(','),
      other_codecs: keeping.other_codecs.join(','),
    },
    {
      source_bytes: known.file.size,
      target_bytes: block.fit.target_bytes,
      reencode: 0,
      picture_asked: block.scale ? 1 : 0,
      sound_dropped: known.audio.length > 0 && sound === 'none' ? 1 : 0,
    },
  );
}

/**
 * Shows whether the video already fits, with its own bytes to save, or
 * nothing while an encode runs or shows its file; the make button's name
 * follows.
 * @param {{ name: string, file: File } | null} known
 * @param {{ keeping: string, reason: string, codec: string } | null} decision keepingOf's
 * @param {{ muxer: string, targetBytes: number }} made the row's container and the plan's target
 * @param {boolean} busy an encode runs, or its file is shown
 */
export function showAlreadyFits(known, decision, made, busy) {
  const shown = !busy && known !== null && decision !== null ? decision : null;
  const kept = shown !== null && shown.keeping !== 'encode';
  section.make.textContent = kept ? 'Make it fit anyway' : 'Make it fit';
  if (!kept) clearKept();
  if (kept && known && !offered) {
    offered = URL.createObjectURL(known.file);
    section.keptSave.href = offered;
    section.keptSave.download = known.name;
    section.keptSave.textContent = `Save ${known.name} as it is`;
  }
  section.keptSave.hidden = !kept;
  let text = '';
  if (known && shown && (kept || shown.reason === 'codec_not_held')) {
    text = `Already fits: ${known.name}, ${shareText(known.file.size, made.targetBytes)}`;
    text += kept
      ? '. "Make it fit anyway" encodes it again, smaller.'
      : `; ${made.muxer.toUpperCase()} does not hold its ${shown.codec} as it is, so "Make it fit" encodes it.`;
  }
  show(section.alreadyFits, text);
  section.alreadyFits.hidden = text === '';
}
