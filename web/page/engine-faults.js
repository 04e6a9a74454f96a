// @ts-check
// What a browser engine is known to get wrong with media, found by running
// the page in it, so that the page offers there only what the engine does
// right. One row a fault: the engine, the versions it was seen in, what
// fails (a video encoder's name as the profile table's browser rows give
// it, or "sound" for any audio encoder) and why. A user agent of WebKitGTK
// names no version of it, so a row holds for every version until one does.
// Whether Safari shares these is not known: they are not applied to it.

/** @typedef {{ engine: string, versions: string, fails: string, why: string }} EngineFault */

/** @type {readonly EngineFault[]} */
export const kEngineFaults = Object.freeze([
  {
    engine: 'WebKitGTK',
    versions: '2.50.6 and later',
    fails: 'sound',
    why: "encoding sound crashes the tab (AudioData.copyTo without a conversion corrupts the engine's memory)",
  },
  {
    engine: 'WebKitGTK',
    versions: '2.50.6 and later',
    fails: 'av1',
    why: 'its AV1 encoder aborts on a real encode, though it says it takes the settings',
  },
  {
    engine: 'WebKitGTK',
    versions: '2.50.6 and later',
    fails: 'vp9',
    why: 'its VP9 encoder ignores the rate asked',
  },
  // Kept standing by the worker, which checks a decoder first in every engine.
  {
    engine: 'WebKitGTK',
    versions: '2.50.6 (fixed for 2.52)',
    fails: 'encoder check first',
    why: 'VideoEncoder.isConfigSupported as the first media call crashes the page',
  },
]);

// The engine of a user agent, where a row names it; null for any other.
// WebKitGTK's says X11 or Wayland on Linux and AppleWebKit, and no other
// engine's name (Chromium's says AppleWebKit too).
export function engineOf(userAgent) {
  if (/AppleWebKit\//.test(userAgent) && /Linux/.test(userAgent) && !/Chrom|Edg|Firefox/.test(userAgent))
    return 'WebKitGTK';
  return null;
}

/** The faults of the engine of userAgent. @param {string} userAgent */
export const faultsOf = (userAgent) => kEngineFaults.filter((fault) => fault.engine === engineOf(userAgent));

// The faults of the engine the page runs in.
const here = () => faultsOf(typeof navigator === 'undefined' ? '' : navigator.userAgent);

/** Whether the engine here encodes with that video encoder as asked. @param {string} videoEncoder */
export const encodesVideo = (videoEncoder) => !here().some((fault) => fault.fails === videoEncoder);

// Whether the engine here encodes sound; where not, the page copies the
// source's sound or makes the file without.
export const encodesSound = () => !here().some((fault) => fault.fails === 'sound');

// The line that says what the page leaves out here, and why; '' where nothing.
export function faultsText(faults) {
  const names = { sound: 'encoded sound', av1: 'AV1', vp9: 'VP9' };
  const leftOut = faults.filter((fault) => Object.hasOwn(names, fault.fails));
  if (leftOut.length === 0) return '';
  return (
    `In ${leftOut[0].engine} the page makes no ${leftOut.map((fault) => names[fault.fails]).join(', ')}: ` +
    `${leftOut.map((fault) => fault.why).join('; ')}. It makes H.264 with the source's sound copied, or none.`
  );
}

export const faultsHereText = () => faultsText(here());
