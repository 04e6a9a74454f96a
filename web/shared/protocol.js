// @ts-check
// The messages between the page and its media worker, each kind declared
// here once; both bundles import it. A request is { id, kind, ...body },
// its id from the page's one counter. While it runs the worker may send
// notices of it ({ id, kind: PROGRESS | CHUNK | SLICES, ... }); a CHUNK waits for the
// page's { id, kind: ANSWER, error }. It ends with one { id, kind: REPLY,
// ...reply }. { id, kind: CANCEL } (the page's AbortController) stops it,
// which still replies.

/** @enum {string} */
export const MessageKind = Object.freeze({
  /** { file: File } → { source: SourceRecord } | { cannot: CannotRead } */
  READ: 'read',
  /** { rows: object[] } (the page data's browser rows) → { encodable: string[] } (their keys) */
  ENCODERS: 'encoders',
  /** EncodeRequest → { encoded: EncodedFile } | { failed: string } | { canceled: true } */
  ENCODE: 'encode',
  /** { blob: Blob } → { videoBytes: number } (the video stream's bytes in that file) | { failed: string } */
  MEASURE: 'measure',
  /** { file: File, muxer: string } → { remuxed: Blob } (its tracks copied as they are) | { failed: string } */
  REMUX: 'remux',
  /** Stops the request of that id. */
  CANCEL: 'cancel',
  /** The last message of a request. */
  REPLY: 'reply',
  /** { share } of the encode done, 0 to 1. */
  PROGRESS: 'progress',
  /** { position, data: Uint8Array } of a streamed file, written by the page before the next. */
  CHUNK: 'chunk',
  /** { error: string | null }: the page's answer to a CHUNK. */
  ANSWER: 'answer',
  /**
   * { port: MessagePort }: the worker cannot read the request's file (WebKit's worker of a file:// page),
   * so the page reads it: over the port, { serial, start, end } → { serial, data: Uint8Array } or
   * { serial, error: string, name: string } (the DOMException's).
   */
  SLICES: 'slices',
});

/** Why a file cannot be read: CannotRead's `what`. @enum {string} */
export const CannotReason = Object.freeze({
  CONTAINER: 'container', // none the page reads; `name` the one it starts like, or null
  NO_VIDEO: 'no video',
  VIDEO: 'video', // the browser decodes not its codec, `name`
  SOUND: 'sound',
  FILE: 'file', // broken: `detail` says how
});

/**
 * @typedef {object} EncodeRequest
 * @property {File} file
 * @property {{ key: string, muxer: string, videoEncoder: string, audioEncoder: string }} profile a browser row
 * @property {number} videoBitRate
 * @property {number} audioBitRate 0: no sound
 * @property {boolean} copyAudio the source's sound as it is
 * @property {{ width: number, height: number } | null} scale the picture as shown; null: as it is
 * @property {boolean} stream send the file as CHUNKs rather than hold it
 */

/**
 * @typedef {object} EncodedFile
 * @property {number} bytes
 * @property {Blob} [blob] where not streamed
 * @property {string} codecs as the message names them
 */

/**
 * @typedef {object} CannotRead
 * @property {CannotReason} what
 * @property {string | null} [name] the container's or codec's name
 * @property {string[]} [reads] the containers the page reads
 * @property {string} [detail]
 * @property {string} [error] the name of the error that stopped the read (a DOMException's: NotReadableError)
 */
