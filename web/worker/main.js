// @ts-check
// The page's media worker: what runs on a chosen video, off the page's own
// thread, with the media library (mediabunny). The build bundles both into
// one script that the page keeps gzipped and starts only when a video is
// chosen. It reads the file in pieces, never whole, and sends nothing
// anywhere. Its messages are web/shared/protocol.js's.
import { MessageKind } from '../shared/protocol.js';
import { serve } from '../shared/requests.js';
import { encodableProfiles, encodeAttempt, measureVideoBytes } from './encode-attempt.js';
import { readSource } from './read-source.js';
import { remuxSource } from './remux-source.js';

// WebKitGTK 2.50 crashes where VideoEncoder.isConfigSupported is the first
// media call of its process (web/page/engine-faults.js); a decoder's check
// before it keeps it standing, and costs any engine nothing.
let decoderChecked = null;
async function encoders(body, serving) {
  decoderChecked ||= VideoDecoder.isConfigSupported({ codec: 'avc1.42001f' }).catch(() => null);
  await decoderChecked;
  return encodableProfiles(body, serving);
}

serve({
  [MessageKind.READ]: readSource,
  [MessageKind.ENCODERS]: encoders,
  [MessageKind.ENCODE]: encodeAttempt,
  [MessageKind.MEASURE]: measureVideoBytes,
  [MessageKind.REMUX]: remuxSource,
});
