// @ts-check
// The plan in the address, as text: no DOM, so that node --test reads it.

export const kMaxFragmentParts = 64; // a written plan has thirteen; more only stalls the page

const encoder = new TextEncoder();

// UTF-8, every byte but the unreserved ones percent-encoded.
export function percentEncode(text) {
  let out = '';
  for (const byte of encoder.encode(text)) {
    const c = String.fromCharCode(byte);
    out += /[A-Za-z0-9._~-]/.test(c) ? c : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return out;
}

/** @param {[string, string][]} pairs */
export const fragmentOf = (pairs) =>
  `#${pairs.map(([key, text]) => `${key}=${percentEncode(text)}`).join('&')}`;

// key=value pairs in order, from the fragment's first 64 parts only, so
// that no link can hold the page for long; a part that is no pair or does
// not decode is skipped.
/** @returns {[string, string][]} */
export function readFragment(hash) {
  const pairs = [];
  let start = hash.startsWith('#') ? 1 : 0;
  for (let read = 0; read < kMaxFragmentParts && start <= hash.length; ++read) {
    let end = hash.indexOf('&', start);
    if (end < 0) end = hash.length;
    const part = hash.slice(start, end);
    start = end + 1;
    const equals = part.indexOf('=');
    if (equals < 0) continue;
    try {
      pairs.push([decodeURIComponent(part.slice(0, equals)), decodeURIComponent(part.slice(equals + 1))]);
    } catch {
      // not UTF-8, or a broken escape
    }
  }
  return pairs;
}
