// @ts-check
// A video that already fits its target is not made again, which would only
// give a worse copy of a file that fits: the fit's rule (fit/SourceKeeping.h,
// through the module) says whether it is in the chosen row's container
// already, or its streams would copy into it as they are. The page then
// says so and offers the video's own bytes, or their copy into the row's
// container (the worker's remux, held to the target as any file made);
// "Make it fit anyway" encodes it as any other. Where the row's container
// does not hold its codec, the encode runs as before and the page says why.
import { show } from './dom.js';
import { section } from './fit-section.js';
import { askWorker } from './media-worker.js';
import { shareText } from './messages.js';
import { sourceKeeping } from './module.js';
import { words } from './page-data.js';
import { MessageKind } from '../shared/protocol.js';

let offered = null; // { url, blob }: what the link saves, while offered
// The remux of the video last asked for: { file, muxer, blob (null until
// done, or where it failed), failed }; and the arguments shown last, to
// show again once it is done.
let remux = null;
let lastShown = null;

function clearKept() {
  if (offered) URL.revokeObjectURL(offered.url);
  offered = null;
  section.keptSave.hidden = true;
  section.keptSave.removeAttribute('href');
}

function offerKept(blob, name, label) {
  if (offered && offered.blob === blob) return;
  clearKept();
  offered = { url: URL.createObjectURL(blob), blob };
  section.keptSave.href = offered.url;
  section.keptSave.download = name;
  section.keptSave.textContent = label;
}

// The remux of this video into this container, asked once; null while it runs.
function remuxOf(file, muxer) {
  if (remux && remux.file === file && remux.muxer === muxer) return remux;
  const asked = (remux = { file, muxer, blob: null, failed: null });
  askWorker(MessageKind.REMUX, { file, muxer }).then((answer) => {
    if (remux !== asked) return;
    asked.blob = answer && answer.remuxed ? answer.remuxed : null;
    asked.failed = asked.blob ? null : String((answer && answer.failed) || "the page's video worker stopped");
    if (lastShown) showAlreadyFits(...lastShown);
  });
  return asked;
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
 * Shows whether the video already fits, with its own bytes (or their remux)
 * to save, or nothing while an encode runs or shows its file; the make
 * button's name follows.
 * @param {{ name: string, file: File } | null} known
 * @param {{ keeping: string, reason: string, codec: string } | null} decision keepingOf's
 * @param {{ muxer: string, extension: string, targetBytes: number }} made the row's container and the plan's target
 * @param {boolean} busy an encode runs, or its file is shown
 */
export function showAlreadyFits(known, decision, made, busy) {
  lastShown = [known, decision, made, busy];
  const shown = !busy && known !== null && decision !== null ? decision : null;
  const fits = shown !== null && shown.keeping !== 'encode';
  const copy = fits && known && shown.keeping === 'remux' ? remuxOf(known.file, made.muxer) : null;
  // A remux that failed, or came out over the target, leaves the encode.
  const copyFails =
    copy !== null && (copy.failed !== null || (copy.blob !== null && copy.blob.size > made.targetBytes));
  const kept = fits && !copyFails;
  section.make.textContent = kept ? 'Make it fit anyway' : 'Make it fit';
  if (!kept || !known || (copy && !copy.blob)) clearKept();
  else if (copy && copy.blob) {
    const name = `${known.name.replace(/\.[^.]*$/, '')}.${made.extension}`;
    offerKept(copy.blob, name, `Save ${name}`);
  } else offerKept(known.file, known.name, `Save ${known.name} as it is`);
  section.keptSave.hidden = !offered;
  let text = '';
  const container = made.muxer.toUpperCase();
  if (known && shown && (fits || shown.reason === 'codec_not_held')) {
    text = `Already fits: ${known.name}, ${shareText(known.file.size, made.targetBytes)}`;
    if (copy && copy.failed !== null)
      text += `; its streams could not be copied into ${container} (${copy.failed}), so "Make it fit" encodes it.`;
    else if (copyFails)
      text += `; copied into ${container} it comes to ${copy.blob.size} bytes, over the target, so "Make it fit" encodes it.`;
    else if (copy && !copy.blob) text += `; copying its streams into ${container} as they are…`;
    else if (kept) text += '. "Make it fit anyway" encodes it again, smaller.';
    else text += `; ${container} does not hold its ${shown.codec} as it is, so "Make it fit" encodes it.`;
  }
  show(section.alreadyFits, text);
  section.alreadyFits.hidden = text === '';
}
