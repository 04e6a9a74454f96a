// @ts-check
// "Make it fit": the worker encodes the video the input names in the
// section's browser row at the plan's rates and the chosen height; each
// attempt's bytes go to the fit's rules (fit/NextAttempt.h, through the
// module), which say whether to encode again and at what rate, which file
// to keep and which to measure. A file over the target is never offered,
// nor written into a file the user chose; nor one made for a video, a
// profile, a height, a margin or a target other than those shown: a change
// of any cancels the encode, or clears the file it made.
import { showAlreadyFits } from './already-fits.js';
import { show, showList } from './dom.js';
import { fit, section } from './fit-section.js';
import { changedPart } from './made-for.js';
import { kLargestMadeBytes, made, madeFor, updateMakeButton, whyNotMake } from './made-here.js';
import { kStopped, askWorker } from './media-worker.js';
import {
  attemptLines,
  canceledText,
  leftInFileText,
  madeText,
  noneFitsText,
  progressText,
  rateIgnoredText,
  shareText,
} from './messages.js';
import { madeName, nextAttempt } from './module.js';
import { words } from './page-data.js';
import { canWriteFiles, clearOffer, isFileRead, offer, offerWritten, pickFile } from './save-file.js';
import { secondsLeft } from './time-left.js';
import { sourceNamed } from './video-source.js';
import { MessageKind } from '../shared/protocol.js';

/** The encode running: its canceller, or null; and what changed to cancel it, in words, or null. */
export const encoding = {
  running: false,
  controller: /** @type {AbortController | null} */ (null),
  canceledBy: /** @type {string | null} */ (null),
};
// What the encode running, or the result shown, was made for (madeFor()); null: nothing to follow.
let resultFor = null;
export const resultShown = () => resultFor !== null;

// A change of what the file is made for cancels its encode, or clears what it made.
export function followMadeFor() {
  if (resultFor === null) return;
  const changed = changedPart(resultFor, madeFor());
  if (changed === null) return;
  resultFor = null;
  if (encoding.running) {
    encoding.canceledBy = changed;
    cancelEncode();
    return;
  }
  clearOffer();
  show(section.makeMessage, '');
}

let spokenTenth = -1;
function showProgress(attempt, share, left) {
  section.progress.value = share;
  show(section.progressLabel, progressText(attempt, share, left));
  // The tenth from the percent shown, which share * 10 may round past.
  const tenth = Math.floor(Math.floor(share * 100) / 10);
  if (tenth !== spokenTenth) {
    spokenTenth = tenth;
    show(section.progressSpoken, section.progressLabel.textContent);
  }
}

// One attempt. With a writable (a FileSystemWritableFileStream) the worker
// streams the file: each piece it sends is written at its position, and
// the worker waits for that write before it sends the next, so that the
// page holds one piece at a time; a write that fails fails the attempt.
// The time left counts the attempts the fit's rule may still take, each
// as long as the first (firstAttemptSeconds, null during the first).
async function encodeOnce(file, plan, videoBitRate, attempt, writable, firstAttemptSeconds) {
  const started = performance.now();
  const pace = {
    moved: null,
    firstAttemptSeconds,
    attemptsMayFollow: plan.block.made.most_attempts - attempt,
  };
  spokenTenth = -1;
  showProgress(attempt, 0, null);
  let writeError = null;
  const onNotice = (notice) => {
    if (notice.kind === MessageKind.PROGRESS) {
      const { share } = notice;
      const seconds = (performance.now() - started) / 1000;
      if (pace.moved === null && share > 0) pace.moved = { share, seconds };
      showProgress(attempt, share, secondsLeft({ share, seconds, ...pace }));
      return undefined;
    }
    const { position, data } = notice;
    return (writeError ? Promise.reject(writeError) : writable.write({ type: 'write', position, data })).then(
      () => ({ error: null }),
      (error) => ({ error: String((writeError ||= error)) }),
    );
  };
  const request = {
    file,
    profile: plan.row,
    videoBitRate,
    audioBitRate: plan.block.fit.audio_bps,
    copyAudio: plan.block.fit.audio_mode === words.audioMode.COPY,
    scale: plan.block.scale,
    stream: writable !== null,
  };
  const answer = await askWorker(MessageKind.ENCODE, request, {
    signal: encoding.controller.signal,
    onNotice,
  });
  if (answer === kStopped) return { failed: "the page's video worker stopped" };
  return writeError ? { writeFailed: writeError.message || String(writeError) } : answer;
}

// Each streamed attempt goes into its own writable, whose bytes reach the
// chosen file only when it is closed: one the rule keeps over what was
// kept is closed, any other aborted, so the file holds the largest that
// fits, or what it held before the attempts (empty, as the picker leaves
// it); never a part of one.
export async function makeItFit() {
  const known = sourceNamed();
  const { block } = made;
  if (encoding.running || !known || !block || block.fit.status !== words.status.FITS || whyNotMake() !== null)
    return;
  const row = fit.madeHere.find((candidate) => candidate.key === block.fit.container);
  const plan = { row, block, goal: block.goal };
  let name = madeName(known.name, row.extensions[0]);
  // A target above what the page holds goes into a file chosen where the
  // browser writes one; elsewhere whyNotMake let only a smaller plan by.
  const picked = plan.goal.target_bytes > kLargestMadeBytes && canWriteFiles() ? pickFile(name) : null;
  clearOffer();
  show(section.makeMessage, '');
  resultFor = madeFor();
  encoding.running = true;
  showAlreadyFits(null, null, { muxer: '', extension: '', targetBytes: 0 }, true);
  encoding.canceledBy = null;
  encoding.controller = new AbortController();
  updateMakeButton();
  let handle = null;
  let message = '';
  if (picked) {
    try {
      handle = await picked;
      name = handle.name;
    } catch (error) {
      message =
        error && error.name === 'AbortError'
          ? 'No file chosen: nothing was made.'
          : `This browser could not open a file to write into (${error}).`;
    }
    // Its second attempt would read a video its first replaced.
    if (handle && (await isFileRead(handle, known.file))) {
      message = `"${name}" is the video being read, or it changed since: choose another file to write into. Nothing was made.`;
      handle = null;
    }
  }
  let result = false;
  if (!picked || handle) ({ message, result } = await encodeAttempts(known, plan, name, handle));
  if (!result) resultFor = null;
  encoding.running = false;
  encoding.controller = null;
  section.cancel.hidden = section.progress.hidden = section.progressLabel.hidden = true;
  show(section.makeMessage, message);
  updateMakeButton();
}

// The attempts, until the rule keeps one or gives up: the message to show,
// and whether what it shows (a file, or that none fits) is a result of the
// figures it was made for.
async function encodeAttempts(known, plan, name, handle) {
  const ended = (message, result = false) => ({ message, result });
  section.cancel.hidden = section.progress.hidden = section.progressLabel.hidden = false;
  const { goal } = plan;
  const { signal } = encoding.controller;
  const started = performance.now();
  const attempts = [];
  let written = null; // the attempt last closed into the chosen file
  const leftText = () => (handle === null ? 'nothing was made' : leftInFileText(name, written, attempts));
  let videoBitRate = plan.block.fit.video_bps;
  let firstAttemptSeconds = null;
  for (;;) {
    let writable = null;
    if (handle) {
      try {
        writable = await handle.createWritable();
      } catch (error) {
        return ended(`This browser could not write into "${name}" (${error}); ${leftText()}.`);
      }
    }
    if (signal.aborted) {
      await writable?.abort().catch(() => {});
      return ended(canceledText(encoding.canceledBy, leftText()));
    }
    const attemptStarted = performance.now();
    const answer = await encodeOnce(
      known.file,
      plan,
      videoBitRate,
      attempts.length + 1,
      writable,
      firstAttemptSeconds,
    );
    firstAttemptSeconds ??= (performance.now() - attemptStarted) / 1000;
    const attempt =
      answer.encoded && !signal.aborted
        ? { video_bps: videoBitRate, bytes: answer.encoded.bytes, video_bytes: null, ...answer.encoded }
        : null;
    // The rule's decision with this attempt, its video stream measured only
    // where the rule needs it; a streamed file is not held to measure (the
    // rule then scales by the file's bytes).
    let decision = null;
    if (attempt) {
      decision = nextAttempt(plan.row.key, goal, [...attempts, attempt]);
      if (decision?.measure && attempt.blob) {
        const measured = await askWorker(MessageKind.MEASURE, { blob: attempt.blob });
        if (typeof measured.videoBytes === 'number') {
          attempt.video_bytes = measured.videoBytes;
          decision = nextAttempt(plan.row.key, goal, [...attempts, attempt]);
        }
      }
    }
    if (writable) {
      // The largest file that fits replaces the one written before it.
      const keep = decision !== null && decision.replaces_kept && !signal.aborted;
      try {
        await (keep ? writable.close() : writable.abort());
        if (keep) written = attempt;
      } catch (error) {
        return ended(`This browser could not write into "${name}" (${error}); ${leftText()}.`);
      }
    }
    if (signal.aborted || answer.canceled) return ended(canceledText(encoding.canceledBy, leftText()));
    if (answer.writeFailed)
      return ended(`This browser could not write into "${name}" (${answer.writeFailed}); ${leftText()}.`);
    if (answer.failed)
      return ended(
        `This browser could not encode "${known.name}" (${answer.failed}). quorvel-cli --encode can.`,
      );
    attempts.push(attempt);
    showList(section.attempts, attemptLines(attempts, goal.target_bytes));
    section.attempts.hidden = false;
    if (decision === null) return ended('');
    if (decision.step === words.step.ENCODE_AGAIN) {
      videoBitRate = decision.video_bps;
      continue;
    }
    // What the rule keeps is the largest that fits, which is what was written.
    const kept = decision.step === words.step.KEEP ? (handle ? written : attempts[decision.kept]) : null;
    if (!kept || kept.bytes > goal.target_bytes) {
      return ended(
        noneFitsText(goal.target_bytes, decision.reason, attempts, handle ? leftText() : ''),
        true,
      );
    }
    const figures = shareText(kept.bytes, goal.target_bytes);
    if (handle) await offerWritten(handle);
    else offer(name, kept.blob);
    const { source } = plan.block.fit;
    show(
      section.made,
      madeText({
        name,
        muxer: plan.row.muxer,
        codecs: kept.codecs,
        size: plan.block.scale || (source && source.width !== null ? source : null),
        figures,
        videoBitRate: kept.video_bps,
        attempts: attempts.length,
        seconds: (performance.now() - started) / 1000,
        intoFile: handle !== null,
      }) + (decision.reason === 'rate_ignored' ? ` ${rateIgnoredText()}` : ''),
    );
    section.made.hidden = false;
    return ended('', true);
  }
}

export function cancelEncode() {
  encoding.controller?.abort();
}
