// @ts-check
// The containers the worker reads and writes.
import { MATROSKA, MP4, Mp4OutputFormat, QTFF, WEBM, WebMOutputFormat } from 'mediabunny';

// Matroska's time stamps are rounded to its ticks (milliseconds, as muxers
// write it), MP4's and MOV's sample tables keep them exact.
export const kReadFormats = [MP4, QTFF, MATROSKA, WEBM];
export const kReadFormatNames = ['MP4', 'MOV', 'Matroska', 'WebM'];
// The same, as ffprobe's format_name lists the demuxer that reads each: the
// fit's rule of a video that already fits tells the containers by these
// and by the file's name.
export const kReadFormatDemuxers = [
  'mov,mp4,m4a,3gp,3g2,mj2',
  'mov,mp4,m4a,3gp,3g2,mj2',
  'matroska,webm',
  'matroska,webm',
];

// The containers the page writes, by the profile table's muxer word.
export const kOutputFormats = {
  webm: { format: () => new WebMOutputFormat(), mimeType: 'video/webm' },
  mp4: { format: () => new Mp4OutputFormat(), mimeType: 'video/mp4' },
};
