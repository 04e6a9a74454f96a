// @ts-check
// What a file made here is made for, part by part, in the order a change
// is named in: a change of any cancels its encode and clears its result, so
// that no file is offered against figures it was not made for. Plain data
// and a comparison: no DOM, so that node --test reads it.

export const kMadeForParts = Object.freeze([
  { key: 'video', words: 'the video' },
  { key: 'profile', words: 'the profile' },
  { key: 'height', words: 'the height' },
  { key: 'sound', words: 'the sound' },
  { key: 'margin', words: 'the margin' },
  { key: 'target', words: 'the target' },
]);

/**
 * The first part that differs, in words ("the target"), or null.
 * @param {Record<string, unknown>} before
 * @param {Record<string, unknown>} now
 */
export function changedPart(before, now) {
  const part = kMadeForParts.find(({ key }) => !Object.is(before[key], now[key]));
  return part ? part.words : null;
}
