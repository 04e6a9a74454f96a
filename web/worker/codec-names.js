// @ts-check
// The library's codec names, and the containers' own identifiers of codecs
// it does not know, as the page's messages name them.
export const kCodecNames = {
  avc: 'H.264',
  hevc: 'HEVC (H.265)',
  vp8: 'VP8',
  vp9: 'VP9',
  av1: 'AV1',
  aac: 'AAC',
  opus: 'Opus',
  mp3: 'MP3',
  vorbis: 'Vorbis',
  flac: 'FLAC',
  ac3: 'AC-3',
  eac3: 'E-AC-3',
  mp4v: 'MPEG-4 Part 2',
  'V_MPEG4/ISO/ASP': 'MPEG-4 Part 2',
  'V_MPEG4/ISO/SP': 'MPEG-4 Part 2',
  'V_MPEG4/ISO/AP': 'MPEG-4 Part 2',
  'V_MS/VFW/FOURCC': 'a Video for Windows codec',
  A_AC3: 'AC-3',
  'ac-3': 'AC-3',
  'ec-3': 'E-AC-3',
  A_DTS: 'DTS',
  hvc1: 'HEVC (H.265)',
  hev1: 'HEVC (H.265)',
};

/** @param {import('mediabunny').InputTrack} track */
export async function codecName(track) {
  const codec = await track.getCodec();
  if (codec) return kCodecNames[codec] || codec;
  const id = await track.getInternalCodecId();
  if (typeof id === 'string' && id !== '') return kCodecNames[id] || id;
  return 'an unknown codec';
}
