// @ts-check
// One attempt of the page's encode in a browser row of the profile table,
// and the measure of the file it made.
import {
  BlobSource,
  BufferTarget,
  canEncodeAudio,
  canEncodeVideo,
  Conversion,
  ConversionCanceledError,
  EncodedPacketSink,
  Input,
  Output,
  Quality,
  StreamTarget,
} from 'mediabunny';

import { MessageKind } from '../shared/protocol.js';
import { codecName, kCodecNames } from './codec-names.js';
import { fileSource } from './file-source.js';
import { kOutputFormats, kReadFormats } from './formats.js';

// Which of the profile table's browser rows (the page data's) this browser
// encodes, as its encoders say (WebCodecs' isConfigSupported, as mediabunny
// asks it): their keys.
export async function encodableProfiles({ rows }) {
  const keys = [];
  for (const row of rows) {
    if (!kOutputFormats[row.muxer]) continue;
    if (!(await canEncodeVideo(row.videoEncoder, { width: 640, height: 360, bitrate: 500000 }))) continue;
    if (!(await canEncodeAudio(row.audioEncoder, { numberOfChannels: 2, sampleRate: 48000, bitrate: 64000 })))
      continue;
    keys.push(row.key);
  }
  return { encodable: keys };
}

// The muxer's writes, each sent to the page to write into the file the
// user chose, in pieces of at most 16 MiB (the target's chunking), the next
// once the page wrote it; the file's size is the furthest byte written.
const kStreamChunkBytes = 2 ** 24;
function pageStream(serving, written) {
  return new WritableStream({
    async write({ data, position }) {
      written.bytes = Math.max(written.bytes, position + data.byteLength);
      // A copy of its own, handed over: the muxer may reuse its buffer.
      const copy = data.slice();
      const { error } = await serving.ask(MessageKind.CHUNK, { position, data: copy }, [copy.buffer]);
      if (error) throw new Error(error);
    },
  });
}

const kCopyShiftSeconds = 0.1;

/**
 * The source's sound copied as it is where the plan copies it, else encoded
 * at its rate; the picture scaled where the plan scales it.
 * @param {import('../shared/protocol.js').EncodeRequest} request
 * @param {import('../shared/requests.js').Serving} serving
 */
export async function encodeAttempt(
  { file, profile, videoBitRate, audioBitRate, copyAudio, scale, stream },
  serving,
) {
  const container = kOutputFormats[profile.muxer];
  const input = new Input({ source: (await fileSource(file, serving)).source, formats: kReadFormats });
  const written = { bytes: 0 };
  try {
    const target = stream
      ? new StreamTarget(pageStream(serving, written), { chunked: true, chunkSize: kStreamChunkBytes })
      : new BufferTarget();
    const output = new Output({ format: container.format(), target });
    // The fit's own picture (fit::ScaledWidth), not one the library derives;
    // both lie as the picture is shown. MP4 keeps a turned clip's rotation
    // where the picture keeps its size; a scaled picture, and WebM's, is
    // written upright.
    const size = scale ? { width: scale.width, height: scale.height, fit: 'fill' } : {};
    const conversion = await Conversion.init({
      input,
      output,
      tracks: 'primary',
      video: {
        codec: profile.videoEncoder,
        quality: new Quality({ bitrate: videoBitRate, bitrateMode: 'constant' }),
        forceTranscode: true,
        ...size,
      },
      audio: copyAudio
        ? {}
        : audioBitRate > 0
          ? {
              codec: profile.audioEncoder,
              quality: new Quality({ bitrate: audioBitRate }),
              forceTranscode: true,
              sampleRate: 48000,
            }
          : { discard: true },
      // A copied sound may start before the picture (an encoder's priming,
      // Opus's 6.5 ms, AAC's 21 ms), which WebM cannot hold: both tracks
      // then move by that much, in step.
      copy: { shiftTolerance: kCopyShiftSeconds },
      showWarnings: false,
    });
    if (!conversion.isValid) {
      return {
        failed:
          conversion.discardedTracks.map((track) => `${track.track.type}: ${track.reason}`).join('; ') ||
          'no track to encode',
      };
    }
    if (serving.signal.aborted) return { canceled: true };
    serving.signal.addEventListener('abort', () => conversion.cancel(), { once: true });
    conversion.onProgress = (share) => serving.notify(MessageKind.PROGRESS, { share });
    await conversion.execute();
    const sound = copyAudio
      ? [await codecName(await input.getPrimaryAudioTrack())]
      : audioBitRate > 0
        ? [kCodecNames[profile.audioEncoder]]
        : [];
    const codecs = [kCodecNames[profile.videoEncoder], ...sound].join(' + ');
    if (stream) return { encoded: { bytes: written.bytes, codecs } };
    const { buffer } = /** @type {BufferTarget} */ (output.target);
    return {
      encoded: { bytes: buffer.byteLength, blob: new Blob([buffer], { type: container.mimeType }), codecs },
    };
  } catch (error) {
    if (error instanceof ConversionCanceledError) return { canceled: true };
    return { failed: String(error && error.message ? error.message : error) };
  } finally {
    input.dispose();
  }
}

// The video stream's bytes in a file made here, from its packets, which the
// rule that picks the next attempt scales by.
export async function measureVideoBytes({ blob }) {
  const input = new Input({ source: new BlobSource(blob), formats: kReadFormats });
  try {
    const track = await input.getPrimaryVideoTrack();
    let bytes = 0;
    for await (const packet of new EncodedPacketSink(track).packets(undefined, undefined, {
      metadataOnly: true,
    }))
      bytes += packet.byteLength;
    return { videoBytes: bytes };
  } finally {
    input.dispose();
  }
}
