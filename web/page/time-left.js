// @ts-check
// How long an encode has left, all its attempts counted: no DOM, so that
// node --test reads it.

// A pace read from less of an attempt than this is mostly the decoder's and
// encoder's start-up.
export const kLeastShareForPace = 0.05;

/**
 * The seconds left in the attempt under way, at its own pace from its first
 * move (so that the start-up does not count as pace), else at the first
 * attempt's; and, as upTo, with the attempts the fit's rule may still take,
 * each as long as the first. null where nothing gives a pace yet.
 * @param {{ share: number, seconds: number, moved: { share: number, seconds: number } | null,
 *   firstAttemptSeconds: number | null, attemptsMayFollow: number }} progress
 */
export function secondsLeft({ share, seconds, moved, firstAttemptSeconds, attemptsMayFollow }) {
  const measured = moved !== null && share - moved.share >= kLeastShareForPace;
  const perAttempt = measured ? (seconds - moved.seconds) / (share - moved.share) : firstAttemptSeconds;
  if (perAttempt === null || !(perAttempt >= 0)) return null;
  const attempt = perAttempt * Math.max(0, 1 - share);
  return { attempt, upTo: attempt + Math.max(0, attemptsMayFollow) * (firstAttemptSeconds ?? perAttempt) };
}
