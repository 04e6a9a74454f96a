// What the browser's profiles write, measured where they are written: in the
// page, by the media library the worker carries. Bundled by
// scripts/browser-muxing/muxing.mjs and run by it in Chromium; it answers
// through window.quorvelMuxing.
import {
  AudioSample,
  AudioSampleSource,
  BufferSource,
  BufferTarget,
  Conversion,
  EncodedAudioPacketSource,
  EncodedPacketSink,
  EncodedVideoPacketSource,
  Input,
  MATROSKA,
  MP4,
  Mp4OutputFormat,
  Output,
  Quality,
  QTFF,
  WEBM,
  WebMOutputFormat,
} from 'mediabunny';

// The output formats exactly as web/worker/formats.js makes them.
const kFormats = { webm: () => new WebMOutputFormat(), mp4: () => new Mp4OutputFormat() };

async function fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

function inputOf(bytes) {
  return new Input({ source: new BufferSource(bytes), formats: [MATROSKA, WEBM, MP4, QTFF] });
}

// The track's packets in decode order that start before `seconds`, the first
// with the decoder's configuration, as an encoder hands them on.
async function packetsOf(track, seconds) {
  const config = await track.getDecoderConfig();
  const packets = [];
  for await (const packet of new EncodedPacketSink(track).packets()) {
    if (packet.timestamp >= seconds - 1e-9) continue; // decode order: a later B-frame may still start earlier
    packets.push(packet);
  }
  return { config, packets };
}

// Copies the first `videoSeconds` of the video and `audioSeconds` of the
// audio into the muxer, packet by packet, interleaved by time as the
// library's conversion feeds them: {size, frames, audioPackets, packetBytes}.
async function mux({ format, videoUrl, audioUrl, videoSeconds, audioSeconds }) {
  const videoInput = inputOf(await fetched(videoUrl));
  const audioInput = inputOf(await fetched(audioUrl));
  try {
    const videoTrack = await videoInput.getPrimaryVideoTrack();
    const audioTrack = await audioInput.getPrimaryAudioTrack();
    const video = await packetsOf(videoTrack, videoSeconds);
    const audio = await packetsOf(audioTrack, audioSeconds);
    const output = new Output({ format: kFormats[format](), target: new BufferTarget() });
    const videoSource = new EncodedVideoPacketSource(await videoTrack.getCodec());
    const audioSource = new EncodedAudioPacketSource(await audioTrack.getCodec());
    output.addVideoTrack(videoSource);
    output.addAudioTrack(audioSource);
    await output.start();
    let packetBytes = 0;
    let v = 0;
    let a = 0;
    while (v < video.packets.length || a < audio.packets.length) {
      const takeVideo =
        a >= audio.packets.length ||
        (v < video.packets.length && video.packets[v].timestamp <= audio.packets[a].timestamp);
      if (takeVideo) {
        const packet = video.packets[v];
        await videoSource.add(packet, v === 0 ? { decoderConfig: video.config } : undefined);
        packetBytes += packet.data.byteLength;
        ++v;
      } else {
        const packet = audio.packets[a];
        await audioSource.add(packet, a === 0 ? { decoderConfig: audio.config } : undefined);
        packetBytes += packet.data.byteLength;
        ++a;
      }
    }
    await output.finalize();
    return {
      size: output.target.buffer.byteLength,
      frames: video.packets.length,
      audioPackets: audio.packets.length,
      packetBytes,
    };
  } finally {
    videoInput.dispose();
    audioInput.dispose();
  }
}

// Encodes interleaved stereo 32-bit float samples as the worker encodes a
// source's sound (its codec and rate, at 48 kHz) and sums the packets.
async function encodeAudio({ codec, pcmUrl, bitsPerSecond, sampleRate }) {
  const pcm = new Float32Array((await fetched(pcmUrl)).buffer);
  const output = new Output({ format: new Mp4OutputFormat(), target: new BufferTarget() }); // holds either codec
  const source = new AudioSampleSource({ codec, bitrate: new Quality({ bitrate: bitsPerSecond }) });
  output.addAudioTrack(source);
  await output.start();
  const framesPerChunk = sampleRate; // a second at a time
  for (let start = 0; start * 2 < pcm.length; start += framesPerChunk) {
    const data = pcm.subarray(start * 2, Math.min(pcm.length, (start + framesPerChunk) * 2));
    const sample = new AudioSample({
      data,
      format: 'f32',
      numberOfChannels: 2,
      sampleRate,
      timestamp: start / sampleRate,
    });
    await source.add(sample);
    sample.close();
  }
  await output.finalize();
  const input = inputOf(new Uint8Array(output.target.buffer));
  try {
    let bytes = 0;
    let packets = 0;
    for await (const packet of new EncodedPacketSink(await input.getPrimaryAudioTrack()).packets()) {
      bytes += packet.data.byteLength;
      ++packets;
    }
    return { bytes, packets };
  } finally {
    input.dispose();
  }
}

// Encodes the file's picture as the worker does (the codec at a constant
// rate, every frame transcoded, no sound) and sums the video's packets.
async function encodeVideo({ url, codec, bitsPerSecond }) {
  const input = inputOf(await fetched(url));
  // H.264 goes into MP4, as the page's rows put it; the others into WebM.
  const format = codec === 'avc' ? new Mp4OutputFormat() : new WebMOutputFormat();
  const output = new Output({ format, target: new BufferTarget() });
  try {
    const conversion = await Conversion.init({
      input,
      output,
      tracks: 'primary',
      video: {
        codec,
        quality: new Quality({ bitrate: bitsPerSecond, bitrateMode: 'constant' }),
        forceTranscode: true,
      },
      audio: { discard: true },
      showWarnings: false,
    });
    if (!conversion.isValid) throw new Error(`${codec}: the conversion is not valid`);
    await conversion.execute();
  } finally {
    input.dispose();
  }
  const made = inputOf(new Uint8Array(output.target.buffer));
  try {
    let bytes = 0;
    for await (const packet of new EncodedPacketSink(await made.getPrimaryVideoTrack()).packets())
      bytes += packet.data.byteLength;
    return { bytes };
  } finally {
    made.dispose();
  }
}

window.quorvelMuxing = { mux, encodeAudio, encodeVideo };
