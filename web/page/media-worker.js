// @ts-check
// The page's media worker (web/worker/), kept gzipped in the page and
// started at the first video chosen, so that the calculator opens without
// it. Undone, it runs from an object URL, which the policy allows a worker
// to start from.
import { bytesOfBase64 } from './module.js';
import { MessageKind } from '../shared/protocol.js';
import { Requests } from '../shared/requests.js';

// What a request waiting on a worker that stopped, or never started, gets.
export const kStopped = Object.freeze({ stopped: true });

let started = null; // a promise of the worker's Requests, once asked for

function startWorker() {
  started ||= (async () => {
    const packed = new Blob([bytesOfBase64(document.getElementById('media-worker').textContent)]);
    const code = await new Response(packed.stream().pipeThrough(new DecompressionStream('gzip'))).blob();
    const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
    const worker = new Worker(url);
    const requests = new Requests(worker);
    worker.addEventListener('message', () => URL.revokeObjectURL(url), { once: true });
    worker.addEventListener('error', (event) => {
      event.preventDefault();
      URL.revokeObjectURL(url);
      started = null; // the next request tries again
      requests.endAll(kStopped);
    });
    return requests;
  })();
  return started;
}

// Reads the slices of file the worker asks for over port (MessageKind.SLICES).
function serveSlices(port, file) {
  port.onmessage = async ({ data: { serial, start, end } }) => {
    try {
      const data = new Uint8Array(await file.slice(start, end).arrayBuffer());
      port.postMessage({ serial, data }, [data.buffer]);
    } catch (error) {
      port.postMessage({ serial, error: String(error?.message ?? error), name: error?.name ?? 'Error' });
    }
  };
}

/**
 * One request to the worker (web/shared/protocol.js); its reply, or kStopped.
 * Where the worker cannot read the request's file, the page reads it.
 * @param {string} kind
 * @param {object} body
 * @param {{ signal?: AbortSignal, onNotice?: (notice: any) => any }} [options]
 */
export async function askWorker(kind, body, options = {}) {
  const ports = [];
  const onNotice = (notice) => {
    if (notice.kind !== MessageKind.SLICES) return options.onNotice?.(notice);
    ports.push(notice.port);
    serveSlices(notice.port, body.file);
    return undefined;
  };
  try {
    return await (await startWorker()).request(kind, body, { ...options, onNotice });
  } catch {
    started = null;
    return kStopped;
  } finally {
    for (const port of ports) port.close();
  }
}
