// @ts-check
// The page's media worker (web/worker/), kept gzipped in the page and
// started at the first video chosen, so that the calculator opens without
// it. Undone, it runs from an object URL, which the policy allows a worker
// to start from.
import { bytesOfBase64 } from './module.js';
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

/**
 * One request to the worker (web/shared/protocol.js); its reply, or kStopped.
 * @param {string} kind
 * @param {object} body
 * @param {{ signal?: AbortSignal, onNotice?: (notice: any) => any }} [options]
 */
export async function askWorker(kind, body, options) {
  try {
    return await (await startWorker()).request(kind, body, options);
  } catch {
    started = null;
    return kStopped;
  }
}
