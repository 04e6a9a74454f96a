// The page's media worker: what runs on a chosen video, off the page's own
// thread, with the media library (mediabunny). The build bundles both into
// one script that the page keeps gzipped and starts only when a video is
// chosen. It reads the file in pieces, never whole, and sends nothing
// anywhere.
//
// A message { id, read: File } is answered with { id, source } (what the
// file holds, below) or { id, cannot } (what this browser cannot read).
// { id, encode: { file, profile, videoBitRate, audioBitRate, copyAudio,
// scale, stream } } makes one attempt of the page's encode in profile, a
// browser row of the profile table: the source's sound copied where
// copyAudio says, the picture scaled to scale ({ width, height }) where
// given. It answers { id, progress } as it goes, then { id, encoded: {
// bytes, videoBytes, blob, codecs } } or { id, failed }. With stream the
// file is not held here but sent as it is written: { id, chunk: { position,
// data } }, each answered by the page with { written: id, error } once it
// wrote it (the next waits for that), and encoded holds no blob and no
// videoBytes (null: not known). { cancel: id } stops it and frees what it
// held. { id, encoders: [rows] } asks which of those rows this browser can
// encode: { id, encodable: [keys] }.
import {
  BlobSource, BufferSource, BufferTarget, StreamTarget, canEncodeAudio, canEncodeVideo, Conversion, ConversionCanceledError, EncodedPacketSink,
  Input, MATROSKA, MatroskaInputFormat, MP4, Mp4OutputFormat, Output, QTFF, Quality, WEBM, WebMOutputFormat,
} from 'mediabunny';

// The containers the page reads; Matroska's time stamps are rounded to its
// ticks (milliseconds, as muxers write it), MP4's and MOV's sample tables
// keep them exact.
const kFormats = [MP4, QTFF, MATROSKA, WEBM];
const kReadFormats = ['MP4', 'MOV', 'Matroska', 'WebM'];

// Containers the page does not read, by the bytes they start with, so that
// the message can name them.
const kOtherContainers = [
  { name: 'AVI', test: (b) => ascii(b, 0, 4) === 'RIFF' && ascii(b, 8, 4) === 'AVI ' },
  { name: 'Ogg', test: (b) => ascii(b, 0, 4) === 'OggS' },
  { name: 'FLV', test: (b) => ascii(b, 0, 3) === 'FLV' },
  { name: 'ASF (WMV)', test: (b) => [0x30, 0x26, 0xb2, 0x75].every((byte, i) => b[i] === byte) },
  { name: 'MPEG program stream', test: (b) => [0, 0, 1, 0xba].every((byte, i) => b[i] === byte) },
  { name: 'MPEG transport stream', test: (b) => b[0] === 0x47 && b.length > 188 && b[188] === 0x47 },
];
const ascii = (bytes, start, length) => String.fromCharCode(...bytes.subarray(start, start + length));

// The library's codec names, and the containers' own identifiers of codecs
// it does not know, as the message names them.
const kCodecNames = {
  avc: 'H.264', hevc: 'HEVC (H.265)', vp8: 'VP8', vp9: 'VP9', av1: 'AV1',
  aac: 'AAC', opus: 'Opus', mp3: 'MP3', vorbis: 'Vorbis', flac: 'FLAC', ac3: 'AC-3', eac3: 'E-AC-3',
  mp4v: 'MPEG-4 Part 2', 'V_MPEG4/ISO/ASP': 'MPEG-4 Part 2', 'V_MPEG4/ISO/SP': 'MPEG-4 Part 2',
  'V_MPEG4/ISO/AP': 'MPEG-4 Part 2', 'V_MS/VFW/FOURCC': 'a Video for Windows codec', 'A_AC3': 'AC-3',
  'ac-3': 'AC-3', 'ec-3': 'E-AC-3', 'A_DTS': 'DTS', hvc1: 'HEVC (H.265)', hev1: 'HEVC (H.265)',
};
async function codecName(track) {
  const codec = await track.getCodec();
  if (codec) return kCodecNames[codec] || codec;
  const id = await track.getInternalCodecId();
  if (typeof id === 'string' && id !== '') return kCodecNames[id] || id;
  return 'an unknown codec';
}

// The video's packets in presentation order, their bytes read nowhere: the
// count, the span from the earliest start to the latest end, and the
// shortest step between two starts, in the stamps' ticks; and their bytes.
async function videoTiming(track, matroska) {
  const ticksPerSecond = await track.getTimeResolution();
  const starts = [];
  let end = -Infinity;
  let bytes = 0;
  for await (const packet of new EncodedPacketSink(track).packets(undefined, undefined, { metadataOnly: true })) {
    bytes += packet.byteLength;
    starts.push(Math.round(packet.timestamp * ticksPerSecond));
    end = Math.max(end, Math.round((packet.timestamp + packet.duration) * ticksPerSecond));
  }
  const sorted = Float64Array.from(starts).sort();
  let shortestTicks = 0;
  for (let i = 1; i < sorted.length; ++i) {
    const step = sorted[i] - sorted[i - 1];
    if (step > 0 && (shortestTicks === 0 || step < shortestTicks)) shortestTicks = step;
  }
  return {
    timing: {
      frames: sorted.length,
      spanTicks: sorted.length > 0 ? end - sorted[0] : 0,
      ticksPerSecond,
      shortestTicks,
      roundingTicks: matroska ? 1 : 0,
    },
    start: sorted.length > 0 ? sorted[0] / ticksPerSecond : 0,
    bytes,
  };
}

// mediabunny's names of the audio codecs that ffmpeg names otherwise.
const kFfmpegAudioCodecs = { ac3: 'ac3', eac3: 'eac3', 'pcm-s16': 'pcm_s16le', 'pcm-s24': 'pcm_s24le', 'pcm-f32': 'pcm_f32le' };

// An audio track's bytes, packets and span, from its packets.
async function audioFacts(track, index) {
  let bytes = 0;
  let packets = 0;
  let start = Infinity;
  let end = -Infinity;
  for await (const packet of new EncodedPacketSink(track).packets(undefined, undefined, { metadataOnly: true })) {
    bytes += packet.byteLength;
    packets += 1;
    start = Math.min(start, packet.timestamp);
    end = Math.max(end, packet.timestamp + packet.duration);
  }
  const seconds = end > start ? end - start : 0;
  const codec = await track.getCodec();
  return {
    index,
    codec: await codecName(track),
    ffmpegCodec: codec ? kFfmpegAudioCodecs[codec] || codec : '',
    start,
    packets,
    sampleRate: await track.getSampleRate(),
    channels: await track.getNumberOfChannels(),
    bytes,
    seconds,
    bitRate: seconds > 0 ? Math.floor((bytes * 8) / seconds) : null,  // whole bits, cut, as ffprobe's
  };
}

// The span the video's bit rate is taken over, as ffprobe gives it: a
// Matroska file lists no stream's length, only the file's (from its
// earliest stamp to its latest end), less where the video starts after the
// file (the audio encoder's priming shifts it); elsewhere the video's own.
async function rateSeconds(input, matroska, seconds, start, audio) {
  if (!matroska) return seconds;
  const fileSeconds = await input.getDurationFromMetadata();
  if (!(fileSeconds > 0)) return seconds;
  const fileStart = Math.min(start, ...audio.map((track) => track.start));
  return fileSeconds - Math.max(0, start - fileStart);
}

async function readSource(file) {
  const input = new Input({ source: new BlobSource(file), formats: kFormats });
  try {
    if (!(await input.canRead())) {
      const head = new Uint8Array(await file.slice(0, 189).arrayBuffer());
      const other = kOtherContainers.find((container) => container.test(head));
      return { cannot: { what: 'container', name: other ? other.name : null, reads: kReadFormats } };
    }
    const video = await input.getPrimaryVideoTrack();
    if (!video) return { cannot: { what: 'no video' } };
    if (!(await video.canDecode())) return { cannot: { what: 'video', name: await codecName(video) } };
    const audioTracks = await input.getAudioTracks();
    if (audioTracks.length > 0 && !(await audioTracks[0].canDecode())) {
      return { cannot: { what: 'sound', name: await codecName(audioTracks[0]) } };
    }
    const matroska = (await input.getFormat()) instanceof MatroskaInputFormat;
    const { timing, start, bytes } = await videoTiming(video, matroska);
    const tracks = await input.getTracks();
    const audio = [];
    for (const track of audioTracks) audio.push(await audioFacts(track, tracks.indexOf(track)));
    const width = await video.getCodedWidth();
    const height = await video.getCodedHeight();
    const pixelAspect = await video.getPixelAspectRatio();
    const rotation = await video.getRotation();
    const seconds = timing.spanTicks / timing.ticksPerSecond;
    return {
      source: {
        video: {
          codec: await codecName(video),
          width,
          height,
          displayAspect: (width * pixelAspect.num) / (pixelAspect.den * height),
          rotation,  // clockwise, in degrees, as the picture is shown
          seconds,
          bitRate: Math.floor((bytes * 8) / (await rateSeconds(input, matroska, seconds, start, audio))),
          timing,
        },
        audio,
      },
    };
  } catch (error) {
    return { cannot: { what: 'file', detail: String(error && error.message ? error.message : error) } };
  } finally {
    input.dispose();
  }
}

// The containers the page writes, by the profile table's muxer word.
const kOutputFormats = {
  webm: { format: () => new WebMOutputFormat(), mimeType: 'video/webm' },
  mp4: { format: () => new Mp4OutputFormat(), mimeType: 'video/mp4' },
};

// Which of the profile table's browser rows (the page's data, "madeHere")
// this browser encodes, as its encoders say (WebCodecs' isConfigSupported,
// as mediabunny asks it): their keys.
async function encodableProfiles(rows) {
  const keys = [];
  for (const row of rows) {
    if (!kOutputFormats[row.muxer]) continue;
    if (!(await canEncodeVideo(row.videoEncoder, { width: 640, height: 360, bitrate: 500000 }))) continue;
    if (!(await canEncodeAudio(row.audioEncoder, { numberOfChannels: 2, sampleRate: 48000, bitrate: 64000 }))) continue;
    keys.push(row.key);
  }
  return keys;
}

const running = new Map();  // attempt id -> its conversion, while it runs
const canceled = new Set();  // attempts canceled before their conversion ran
const pageWrites = new Map();  // attempt id -> what settles the write the page was sent

// The muxer's writes, each sent to the page to write into the file the
// user chose, in pieces of at most 16 MiB (the target's chunking); the
// file's size is the furthest byte written.
const kStreamChunkBytes = 2 ** 24;
function pageStream(id, written) {
  return new WritableStream({
    write({ data, position }) {
      written.bytes = Math.max(written.bytes, position + data.byteLength);
      // A copy of its own, handed over: the muxer may reuse its buffer.
      const copy = data.slice();
      return new Promise((resolve, reject) => {
        pageWrites.set(id, (error) => (error ? reject(new Error(error)) : resolve()));
        postMessage({ id, chunk: { position, data: copy } }, [copy.buffer]);
      });
    },
  });
}

const kCopyShiftSeconds = 0.1;

// One attempt in a browser row of the profile table: the source's sound
// copied as it is where the plan copies it, else encoded at its rate.
async function encodeAttempt(id, { file, profile, videoBitRate, audioBitRate, copyAudio, scale, stream }) {
  const container = kOutputFormats[profile.muxer];
  const input = new Input({ source: new BlobSource(file), formats: kFormats });
  const written = { bytes: 0 };
  try {
    const target = stream ? new StreamTarget(pageStream(id, written), { chunked: true, chunkSize: kStreamChunkBytes }) : new BufferTarget();
    const output = new Output({ format: container.format(), target });
    // The fit's own picture (fit::ScaledWidth), not one the library derives.
    // The fit's picture lies as the frames are stored; the library's as they
    // are shown, so a clip shown turned a quarter (a phone's upright video)
    // gets it turned alike.
    const turned = scale && (await (await input.getPrimaryVideoTrack()).getRotation()) % 180 !== 0;
    const size = scale ? { width: turned ? scale.height : scale.width, height: turned ? scale.width : scale.height, fit: 'fill' } : {};
    const conversion = await Conversion.init({
      input,
      output,
      tracks: 'primary',
      video: { codec: profile.videoEncoder, quality: new Quality({ bitrate: videoBitRate, bitrateMode: 'constant' }), forceTranscode: true, ...size },
      audio: copyAudio
        ? {}
        : audioBitRate > 0
          ? { codec: profile.audioEncoder, quality: new Quality({ bitrate: audioBitRate }), forceTranscode: true, sampleRate: 48000 }
          : { discard: true },
      // A copied sound may start before the picture (an encoder's priming,
      // Opus's 6.5 ms, AAC's 21 ms), which WebM cannot hold: both tracks
      // then move by that much, in step.
      copy: { shiftTolerance: kCopyShiftSeconds },
      showWarnings: false,
    });
    if (!conversion.isValid) {
      return { failed: conversion.discardedTracks.map((track) => `${track.track.type}: ${track.reason}`).join('; ') || 'no track to encode' };
    }
    if (canceled.delete(id)) return { canceled: true };
    running.set(id, conversion);
    conversion.onProgress = (share) => postMessage({ id, progress: share });
    await conversion.execute();
    const sound = copyAudio ? [await codecName(await input.getPrimaryAudioTrack())] : audioBitRate > 0 ? [kCodecNames[profile.audioEncoder]] : [];
    const codecs = [kCodecNames[profile.videoEncoder], ...sound].join(' + ');
    if (stream) return { encoded: { bytes: written.bytes, videoBytes: null, codecs } };
    const buffer = output.target.buffer;
    return {
      encoded: {
        bytes: buffer.byteLength,
        videoBytes: await videoStreamBytes(buffer),
        blob: new Blob([buffer], { type: container.mimeType }),
        codecs,
      },
    };
  } catch (error) {
    if (error instanceof ConversionCanceledError) return { canceled: true };
    return { failed: String(error && error.message ? error.message : error) };
  } finally {
    running.delete(id);
    pageWrites.delete(id);
    input.dispose();
  }
}

// The video stream's bytes in the written file, from its packets, which
// the rule that picks the next attempt scales by.
async function videoStreamBytes(buffer) {
  const input = new Input({ source: new BufferSource(buffer), formats: kFormats });
  try {
    const track = await input.getPrimaryVideoTrack();
    let bytes = 0;
    for await (const packet of new EncodedPacketSink(track).packets(undefined, undefined, { metadataOnly: true })) bytes += packet.byteLength;
    return bytes;
  } finally {
    input.dispose();
  }
}

self.addEventListener('message', async ({ data }) => {
  if (!data) return;
  if (data.read instanceof Blob) postMessage({ id: data.id, ...(await readSource(data.read)) });
  else if (data.encode) postMessage({ id: data.id, ...(await encodeAttempt(data.id, data.encode)) });
  else if (data.encoders) postMessage({ id: data.id, encodable: await encodableProfiles(data.encoders) });
  else if (data.written !== undefined) {
    const settle = pageWrites.get(data.written);
    pageWrites.delete(data.written);
    settle?.(data.error);
  }
  else if (data.cancel !== undefined) {
    if (running.has(data.cancel)) await running.get(data.cancel).cancel();
    else canceled.add(data.cancel);
  }
});
