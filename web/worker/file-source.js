// @ts-check
// A chosen file as the media library reads it. WebKit's worker of a page
// opened from a file cannot read a File the page hands it (NotReadableError
// on every read), though the page's own thread can: there the page reads
// each slice the library asks for and sends it over a port of their own
// (MessageKind.SLICES).
import { BlobSource, StreamSource } from 'mediabunny';

import { MessageKind } from '../shared/protocol.js';

/**
 * The file's source for an Input, and a reader of its bytes.
 * @param {File} file
 * @param {import('../shared/requests.js').Serving} serving
 * @returns {Promise<{ source: import('mediabunny').Source, read: (start: number, end: number) => Promise<Uint8Array> }>}
 */
export async function fileSource(file, serving) {
  try {
    await file.slice(0, 1).arrayBuffer();
    return {
      source: new BlobSource(file),
      read: async (start, end) => new Uint8Array(await file.slice(start, end).arrayBuffer()),
    };
  } catch (error) {
    if (!(error instanceof DOMException && error.name === 'NotReadableError')) throw error;
  }
  const { port1, port2 } = new MessageChannel();
  serving.notify(MessageKind.SLICES, { port: port2 }, [port2]);
  /** @type {Map<number, (answer: any) => void>} */
  const waiting = new Map();
  let serial = 0;
  port1.onmessage = ({ data }) => {
    const settle = waiting.get(data.serial);
    waiting.delete(data.serial);
    settle?.(data);
  };
  /** @type {(start: number, end: number) => Promise<Uint8Array>} */
  const read = (start, end) =>
    new Promise((resolve, reject) => {
      const id = ++serial;
      waiting.set(id, (answer) =>
        answer.data ? resolve(answer.data) : reject(new DOMException(answer.error, answer.name)),
      );
      port1.postMessage({ serial: id, start, end });
    });
  const source = new StreamSource({
    getSize: () => file.size,
    read,
    dispose: () => port1.close(),
    prefetchProfile: 'fileSystem',
  });
  return { source, read };
}
