// @ts-check
// A video on this device, read by the media worker: as quorvel-cli's
// --probe, its frame rate and then its frame count go into the dialog as
// two edits, its name becomes the commands' input and what else it holds
// goes to the fit. A file the browser cannot read or decode changes nothing.
import { afterChange } from './changes.js';
import { idOfKey, writeField } from './dialog.js';
import { show, showList } from './dom.js';
import { section } from './fit-section.js';
import { askEncodable } from './made-here.js';
import { kStopped, askWorker } from './media-worker.js';
import { cannotReadText, sourceLines, wholeText } from './messages.js';
import { moduleStarted, sourceRate } from './module.js';
import { data } from './page-data.js';
import { MessageKind } from '../shared/protocol.js';

// The video read last, as the fit takes it: { name, file, video, audio,
// keeping }, keyed as the page data's orders of the source's figures
// (keeping: its container and codecs in ffprobe's words).
let source = null;
// What a video's read may be stopped by: a later one drops its answer.
let reading = null;

// What a read video holds counts while the commands' input names it.
export const sourceNamed = () => (source && section.input.value === source.name ? source : null);

export async function readVideo() {
  const file = section.video.files[0];
  if (!file) return;
  reading?.abort();
  const read = (reading = new AbortController());
  show(section.videoMessage, `Reading "${file.name}"…`);
  const answer = await askWorker(MessageKind.READ, { file }, { signal: read.signal });
  await moduleStarted(); // a video chosen at once waits for the module that takes its figures
  if (read.signal.aborted) return;
  reading = null;
  if (answer === kStopped) {
    show(
      section.videoMessage,
      `This browser cannot start the page's video reader for "${file.name}"; nothing changed.`,
    );
    return;
  }
  useSource(file, answer);
}

function useSource(file, answer) {
  if (answer.cannot) {
    show(section.videoMessage, cannotReadText(file.name, answer.cannot));
    return;
  }
  const { video, audio, keeping } = answer.source;
  const rate = sourceRate(video.timing);
  if (rate === null) {
    show(section.videoMessage, '');
    return;
  }
  if (!rate.ok) {
    show(section.videoMessage, `This page cannot use "${file.name}": ${rate.error}. Nothing changed.`);
    return;
  }
  show(section.videoMessage, '');
  // The stored picture and its turn: the module plans it as it is shown.
  source = {
    name: file.name,
    file,
    video: {
      ...video,
      variable: rate.variable ? 1 : 0,
      fps: Number(rate.fps),
      frames: Number(rate.frames),
    },
    audio,
    keeping,
  };
  section.height.value = '';
  writeField(idOfKey(data.probeFields.fps), rate.fps);
  writeField(idOfKey(data.probeFields.frames), rate.frames);
  section.input.value = file.name;
  showList(section.source, sourceLines(answer.source, rate));
  section.sourceTitle.textContent = `In "${file.name}", ${wholeText(file.size)} bytes`;
  section.sourceTitle.hidden = section.source.hidden = false;
  askEncodable();
  afterChange();
}
