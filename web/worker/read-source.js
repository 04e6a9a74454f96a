// @ts-check
// What a chosen video holds, as the fit takes it: its packets' timing for
// the module's frame rate, its picture and each sound track's figures.
//
// The library's computePacketStats, computeFrameRateMetrics and
// getDisplayWidth/Height are not used: the first gives no byte count and a
// rate rounded to 16 digits where --probe cuts whole bits, the second guesses
// a rate from the first 256 packets where the module needs every packet's
// ticks, and the third rounds the shown size to whole pixels where --probe's
// aspect is the exact ratio of the stored size and its pixels' shape.
import { EncodedPacketSink, Input, MatroskaInputFormat } from 'mediabunny';

import { CannotReason } from '../shared/protocol.js';
import { codecName } from './codec-names.js';
import { fileSource } from './file-source.js';
import { kReadFormatDemuxers, kReadFormatNames, kReadFormats } from './formats.js';

// Containers the page does not read, by the bytes they start with, so that
// the message can name them.
const ascii = (bytes, start, length) => String.fromCharCode(...bytes.subarray(start, start + length));
const kOtherContainers = [
  { name: 'AVI', test: (b) => ascii(b, 0, 4) === 'RIFF' && ascii(b, 8, 4) === 'AVI ' },
  { name: 'Ogg', test: (b) => ascii(b, 0, 4) === 'OggS' },
  { name: 'FLV', test: (b) => ascii(b, 0, 3) === 'FLV' },
  { name: 'ASF (WMV)', test: (b) => [0x30, 0x26, 0xb2, 0x75].every((byte, i) => b[i] === byte) },
  { name: 'MPEG program stream', test: (b) => [0, 0, 1, 0xba].every((byte, i) => b[i] === byte) },
  { name: 'MPEG transport stream', test: (b) => b[0] === 0x47 && b.length > 188 && b[188] === 0x47 },
];

// The video's packets in presentation order, their bytes read nowhere: the
// count, the span from the earliest start to the latest end, and the
// shortest and longest steps between two starts and the grain every start
// falls on, in the stamps' ticks; and their bytes.
async function videoTiming(track, matroska) {
  const ticksPerSecond = await track.getTimeResolution();
  const starts = [];
  let end = -Infinity;
  let bytes = 0;
  for await (const packet of new EncodedPacketSink(track).packets(undefined, undefined, {
    metadataOnly: true,
  })) {
    bytes += packet.byteLength;
    starts.push(Math.round(packet.timestamp * ticksPerSecond));
    end = Math.max(end, Math.round((packet.timestamp + packet.duration) * ticksPerSecond));
  }
  const sorted = Float64Array.from(starts).sort();
  let shortestTicks = 0;
  let longestTicks = 0;
  let grainTicks = 0;
  for (let i = 1; i < sorted.length; ++i) {
    const step = sorted[i] - sorted[i - 1];
    shortestTicks = i === 1 ? step : Math.min(shortestTicks, step);
    longestTicks = Math.max(longestTicks, step);
    for (let rest = sorted[i] - sorted[0]; rest > 0;) [grainTicks, rest] = [rest, grainTicks % rest];
  }
  return {
    timing: {
      frames: sorted.length,
      span_ticks: sorted.length > 0 ? end - sorted[0] : 0,
      ticks_per_second: ticksPerSecond,
      shortest_ticks: shortestTicks,
      longest_ticks: longestTicks,
      grain_ticks: grainTicks,
      rounding_ticks: matroska ? 1 : 0,
    },
    start: sorted.length > 0 ? sorted[0] / ticksPerSecond : 0,
    bytes,
  };
}

// mediabunny's names of the audio codecs that ffmpeg names otherwise.
const kFfmpegAudioCodecs = {
  ac3: 'ac3',
  eac3: 'eac3',
  'pcm-s16': 'pcm_s16le',
  'pcm-s24': 'pcm_s24le',
  'pcm-f32': 'pcm_f32le',
};

// mediabunny's name of a video codec as ffprobe gives it; '' where unknown.
const ffmpegVideoCodec = (codec) => (codec === 'avc' ? 'h264' : codec || '');

// An audio track's bytes, packets and span, from its packets.
async function audioFacts(track, index) {
  let bytes = 0;
  let packets = 0;
  let start = Infinity;
  let end = -Infinity;
  for await (const packet of new EncodedPacketSink(track).packets(undefined, undefined, {
    metadataOnly: true,
  })) {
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
    sample_rate: await track.getSampleRate(),
    channels: await track.getNumberOfChannels(),
    bytes,
    seconds,
    bit_rate: seconds > 0 ? Math.floor((bytes * 8) / seconds) : null, // whole bits, cut, as ffprobe's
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

/**
 * @param {{ file: File }} request
 * @param {import('../shared/requests.js').Serving} serving
 */
export async function readSource({ file }, serving) {
  let input = null;
  try {
    const { source, read } = await fileSource(file, serving);
    input = new Input({ source, formats: kReadFormats });
    if (!(await input.canRead())) {
      const head = file.size > 0 ? await read(0, Math.min(file.size, 189)) : new Uint8Array(0);
      const other = kOtherContainers.find((container) => container.test(head));
      return {
        cannot: { what: CannotReason.CONTAINER, name: other ? other.name : null, reads: kReadFormatNames },
      };
    }
    const video = await input.getPrimaryVideoTrack();
    if (!video) return { cannot: { what: CannotReason.NO_VIDEO } };
    if (!(await video.canDecode()))
      return { cannot: { what: CannotReason.VIDEO, name: await codecName(video) } };
    const audioTracks = await input.getAudioTracks();
    if (audioTracks.length > 0 && !(await audioTracks[0].canDecode())) {
      return { cannot: { what: CannotReason.SOUND, name: await codecName(audioTracks[0]) } };
    }
    const format = await input.getFormat();
    const matroska = format instanceof MatroskaInputFormat;
    const { timing, start, bytes } = await videoTiming(video, matroska);
    const tracks = await input.getTracks();
    const audio = [];
    for (const track of audioTracks) audio.push(await audioFacts(track, tracks.indexOf(track)));
    const width = await video.getCodedWidth();
    const height = await video.getCodedHeight();
    const pixelAspect = await video.getPixelAspectRatio();
    const seconds = timing.span_ticks / timing.ticks_per_second;
    return {
      source: {
        video: {
          codec: await codecName(video),
          width,
          height,
          display_aspect: (width * pixelAspect.num) / (pixelAspect.den * height),
          rotation: await video.getRotation(), // clockwise, in degrees, as the picture is shown
          seconds,
          bit_rate: Math.floor((bytes * 8) / (await rateSeconds(input, matroska, seconds, start, audio))),
          timing,
        },
        audio,
        // The container and codecs in ffprobe's words, for the fit's rule of a
        // video that already fits; other tracks than the video and the sound
        // are what a copy into another container would have to carry.
        keeping: {
          formats: kReadFormatDemuxers[kReadFormats.indexOf(format)] || '',
          video_codec: ffmpegVideoCodec(await video.getCodec()),
          other_codecs: await Promise.all(
            tracks
              .filter((track) => track !== video && !audioTracks.includes(track))
              .map(async (track) => (await track.getCodec()) || ''),
          ),
        },
      },
    };
  } catch (error) {
    return {
      cannot: {
        what: CannotReason.FILE,
        detail: String(error && error.message ? error.message : error),
        error: error && typeof error.name === 'string' ? error.name : 'Error',
      },
    };
  } finally {
    input?.dispose();
  }
}
