// @ts-check
// What the page says of a video it read and of the attempts of its encode,
// as text: no DOM, so that node --test reads it.

import { CannotReason } from '../shared/protocol.js';

export const wholeText = (n) => n.toLocaleString('en-US');

/**
 * Why a video could not be read.
 * @param {string} name the file's
 * @param {import('../shared/protocol.js').CannotRead} cannot
 */
export function cannotReadText(name, { what, name: codec, reads, detail, error }) {
  switch (what) {
    case CannotReason.CONTAINER: {
      const list = (last) => `${reads.slice(0, -1).join(', ')} ${last} ${reads.at(-1)}`;
      return codec
        ? `This page cannot read "${name}": it reads ${list('and')} files, not ${codec}. quorvel-cli --encode can. Nothing changed.`
        : `This page cannot read "${name}": it is no ${list('or')} file. quorvel-cli --encode reads what ffmpeg reads. Nothing changed.`;
    }
    case CannotReason.NO_VIDEO:
      return `"${name}" holds no video. Nothing changed.`;
    // Where a phone or a browser lacks a decoder (HEVC, many phones' own),
    // a command alone is no way through: another browser may decode it.
    case CannotReason.VIDEO:
    case CannotReason.SOUND:
      return (
        `This browser cannot decode the ${what} of "${name}" (${codec}). Open this page in another browser, which ` +
        'may decode it, or make the file on a computer with Quorvel (quorvel, or quorvel-cli --encode). Nothing changed.'
      );
    default:
      // The browser refused the read, which says nothing of the file.
      if (error === 'NotReadableError') {
        return (
          `This browser would not let the page read "${name}" (${detail}). Choose it again; ` +
          'where that fails, open the page from a web address or in another browser. Nothing changed.'
        );
      }
      return `This page cannot read "${name}" (${detail}). quorvel-cli --encode reads what ffmpeg reads. Nothing changed.`;
  }
}

// A frame rate as a reader takes it in: "23.976", not the exact
// 23.976023976023978 that the calculator's field gets.
export function readableFps(fps) {
  const value = Number(fps);
  return Number.isFinite(value)
    ? value.toLocaleString('en-US', { maximumFractionDigits: 3, useGrouping: false })
    : String(fps);
}

// The list of what a video holds, under its name.
export function sourceLines({ video, audio }, rate) {
  return [
    `Picture: ${video.width} × ${video.height}, ${video.codec}${video.rotation ? `, shown turned ${video.rotation}°` : ''}`,
    `Frames: ${rate.frames} at ${readableFps(rate.fps)} fps, ${rate.variable ? 'a variable' : 'a constant'} rate`,
    `Length: ${video.seconds.toFixed(3)} s`,
    ...(audio.length === 0
      ? ['Sound: none']
      : audio.map(
          (track, i) =>
            `Sound ${i + 1}: ${track.codec}, ${track.sample_rate} Hz, ${track.channels} ${track.channels === 1 ? 'channel' : 'channels'}` +
            `${track.bit_rate === null ? '' : `, ${track.bit_rate} bit/s`}, ${track.bytes} bytes`,
        )),
  ];
}

// A span of time as a reader takes it in: "45 s", "2 min 5 s", "1 h 0 min 3 s".
export function durationText(seconds) {
  const whole = Math.ceil(seconds);
  if (whole < 60) return `${whole} s`;
  const minutes = `${Math.floor(whole / 60) % 60} min ${whole % 60} s`;
  return whole >= 3600 ? `${Math.floor(whole / 3600)} h ${minutes}` : minutes;
}

// The progress line of an attempt: its share done and, once a pace is
// known (time-left.js's secondsLeft), the time left in it and at most in
// all, with the attempts that may follow.
export function progressText(attempt, share, left) {
  const shown = `Attempt ${attempt}: ${Math.floor(share * 100)} %`;
  if (left === null) return shown;
  const upTo = left.upTo > left.attempt ? `, up to ${durationText(left.upTo)} if it must encode again` : '';
  return `${shown}, about ${durationText(left.attempt)} left${upTo}`;
}

// What a canceled encode says: what changed to cancel it, if anything, and what it left.
export const canceledText = (changed, left) => `Canceled: ${changed ? `${changed} changed; ` : ''}${left}.`;

export const shareText = (bytes, targetBytes) =>
  `${wholeText(bytes)} bytes, ${((bytes / targetBytes) * 100).toFixed(2)} % of the target`;

// The attempts so far, one line each ({ video_bps, bytes } as the rule takes them).
export const attemptLines = (attempts, targetBytes) =>
  attempts.map(
    (attempt, i) =>
      `Attempt ${i + 1}: video at ${wholeText(attempt.video_bps)} bit/s, ${wholeText(attempt.bytes)} bytes, ` +
      `${attempt.bytes > targetBytes ? 'over' : 'at most'} the target`,
  );

// The rule's reasons (web/module/NextAttemptJson.cpp's keys) that its key's words would not explain.
const kReasonWords = {
  rate_ignored: 'the encoder ignores the rate asked: another rate wrote the same bytes',
};

// Where the rule kept a file made whatever rate was asked.
export const rateIgnoredText = () =>
  'The encoder ignores the rate asked (another rate wrote the same bytes), so this file is not sized to ' +
  'the target: another "Made here as", or quorvel-cli --encode, sizes it.';

// Where the rule gave up: why, and each attempt's figures.
export function noneFitsText(targetBytes, reason, attempts, left) {
  return (
    `No attempt fits in ${wholeText(targetBytes)} bytes (${kReasonWords[reason] ?? reason.replaceAll('_', ' ')}): ` +
    attempts
      .map(
        (attempt, i) =>
          `attempt ${i + 1} at ${wholeText(attempt.video_bps)} bit/s made ${wholeText(attempt.bytes)} bytes`,
      )
      .join('; ') +
    `${left ? `; ${left}` : ''}.`
  );
}

// What a streamed encode left in the file chosen.
export function leftInFileText(name, written, attempts) {
  if (written === null) return `nothing was written into "${name}"`;
  return `"${name}" keeps attempt ${attempts.indexOf(written) + 1}, ${wholeText(written.bytes)} bytes, which fits`;
}

// The file made: its container, codecs and picture, its share of the target, its rate and attempts.
export function madeText({ name, muxer, codecs, size, figures, videoBitRate, attempts, seconds, intoFile }) {
  const picture = size ? `, ${size.width}x${size.height}` : '';
  return (
    `Made ${name} in ${muxer} (${codecs}${picture}): ${figures}, video at ${wholeText(videoBitRate)} bit/s, ` +
    `${attempts} ${attempts === 1 ? 'attempt' : 'attempts'}, ${seconds.toFixed(1)} s` +
    `${intoFile ? `; written into the file chosen, "${name}"` : ''}.`
  );
}
