// @ts-check
// Requests and replies over a worker's port (web/shared/protocol.js): the
// page asks, the worker serves, one id space, cancelling by AbortSignal.
import { MessageKind } from './protocol.js';

/**
 * The page's side over a Worker.
 */
export class Requests {
  /** @param {Worker} worker */
  constructor(worker) {
    this.worker = worker;
    this.nextId = 0;
    /** @type {Map<number, { resolve: (reply: object) => void, onNotice?: (notice: any) => any }>} */
    this.pending = new Map();
    worker.addEventListener('message', ({ data }) => this.receive(data));
  }

  /**
   * @param {string} kind a request's MessageKind
   * @param {object} body
   * @param {{ signal?: AbortSignal, onNotice?: (notice: any) => any }} [options] a notice's handler;
   *   what it returns (a promise) is the notice's answer
   * @returns {Promise<any>} the reply
   */
  request(kind, body, { signal, onNotice } = {}) {
    const id = ++this.nextId;
    return new Promise((resolve) => {
      this.pending.set(id, { resolve, onNotice });
      this.worker.postMessage({ ...body, id, kind });
      signal?.addEventListener('abort', () => this.worker.postMessage({ id, kind: MessageKind.CANCEL }), {
        once: true,
      });
    });
  }

  /** Ends every request waiting, as when the worker stopped. @param {object} reply */
  endAll(reply) {
    const waiting = [...this.pending.values()];
    this.pending.clear();
    for (const { resolve } of waiting) resolve(reply);
  }

  /** @param {{ id: number, kind: string }} message */
  receive(message) {
    const waiting = this.pending.get(message.id);
    if (!waiting) return;
    if (message.kind === MessageKind.REPLY) {
      this.pending.delete(message.id);
      waiting.resolve(message);
      return;
    }
    const answer = waiting.onNotice?.(message);
    if (answer instanceof Promise) {
      answer.then((reply) => this.worker.postMessage({ ...reply, id: message.id, kind: MessageKind.ANSWER }));
    }
  }
}

/**
 * @typedef {object} Serving
 * @property {AbortSignal} signal aborted by the page's CANCEL
 * @property {(kind: string, body: object, transfer?: Transferable[]) => void} notify
 * @property {(kind: string, body: object, transfer?: Transferable[]) => Promise<any>} ask a notice whose
 *   answer it waits for
 */

/**
 * The worker's side: each request's kind to what answers it.
 * @param {Record<string, (body: any, serving: Serving) => Promise<object>>} handlers
 */
export function serve(handlers) {
  /** @type {Map<number, AbortController>} */
  const running = new Map();
  /** @type {Map<number, (answer: any) => void>} */
  const asked = new Map();
  self.addEventListener('message', async ({ data }) => {
    if (!data) return;
    const { id, kind } = data;
    if (kind === MessageKind.CANCEL) {
      running.get(id)?.abort();
      return;
    }
    if (kind === MessageKind.ANSWER) {
      const settle = asked.get(id);
      asked.delete(id);
      settle?.(data);
      return;
    }
    const handler = Object.hasOwn(handlers, kind) ? handlers[kind] : null;
    if (!handler) return;
    const controller = new AbortController();
    running.set(id, controller);
    /** @type {Serving} */
    const serving = {
      signal: controller.signal,
      notify: (notice, body, transfer = []) => postMessage({ ...body, id, kind: notice }, { transfer }),
      ask: (notice, body, transfer = []) =>
        new Promise((resolve) => {
          asked.set(id, resolve);
          postMessage({ ...body, id, kind: notice }, { transfer });
        }),
    };
    let reply;
    try {
      reply = await handler(data, serving);
    } catch (error) {
      reply = { failed: String(error && error.message ? error.message : error) };
    } finally {
      running.delete(id);
      asked.delete(id);
    }
    postMessage({ ...reply, id, kind: MessageKind.REPLY });
  });
}
