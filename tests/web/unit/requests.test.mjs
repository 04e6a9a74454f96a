// The page's and the worker's one request/reply helper, without a browser:
// a page side and a worker side joined by two event targets standing for
// the worker's port, as structured cloning would pass the messages.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { MessageKind } from '../../../web/shared/protocol.js';
import { Requests, serve } from '../../../web/shared/requests.js';

// A worker whose scope is a target of its own: what the page posts reaches
// the worker's listeners, what the worker posts reaches the page's.
function joined() {
  const pageSide = new EventTarget();
  const workerSide = new EventTarget();
  const deliver = (target, data) =>
    queueMicrotask(() => target.dispatchEvent(new MessageEvent('message', { data: structuredClone(data) })));
  const posted = [];
  const worker = {
    addEventListener: (...args) => pageSide.addEventListener(...args),
    postMessage: (data) => {
      posted.push(data);
      deliver(workerSide, data);
    },
  };
  globalThis.self = workerSide;
  globalThis.postMessage = (data) => deliver(pageSide, data);
  return { requests: new Requests(worker), posted };
}

test('each request gets its own id and its reply, whatever order the replies come in', async () => {
  const { requests, posted } = joined();
  serve({
    [MessageKind.READ]: async ({ wait, answer }) => {
      await new Promise((resolve) => setTimeout(resolve, wait));
      return { answer };
    },
  });
  const slow = requests.request(MessageKind.READ, { wait: 30, answer: 'slow' });
  const fast = requests.request(MessageKind.READ, { wait: 1, answer: 'fast' });
  assert.deepEqual([(await slow).answer, (await fast).answer], ['slow', 'fast']);
  assert.deepEqual(
    posted.map(({ id, kind }) => [id, kind]),
    [
      [1, MessageKind.READ],
      [2, MessageKind.READ],
    ],
  );
});

test('a notice reaches its request, and what the page answers reaches the worker', async () => {
  const { requests } = joined();
  serve({
    [MessageKind.ENCODE]: async (body, serving) => {
      serving.notify(MessageKind.PROGRESS, { share: 0.5 });
      const { error } = await serving.ask(MessageKind.CHUNK, { position: 0, data: new Uint8Array([1, 2]) });
      return { encoded: { bytes: 2 }, error };
    },
  });
  const notices = [];
  const reply = await requests.request(
    MessageKind.ENCODE,
    {},
    {
      onNotice: (notice) => {
        notices.push([notice.kind, notice.share ?? [...notice.data]]);
        return notice.kind === MessageKind.CHUNK ? Promise.resolve({ error: 'disk full' }) : undefined;
      },
    },
  );
  assert.deepEqual(notices, [
    [MessageKind.PROGRESS, 0.5],
    [MessageKind.CHUNK, [1, 2]],
  ]);
  assert.deepEqual([reply.kind, reply.encoded, reply.error], [MessageKind.REPLY, { bytes: 2 }, 'disk full']);
});

test('aborting a request cancels it in the worker, which still replies', async () => {
  const { requests } = joined();
  serve({
    [MessageKind.ENCODE]: (body, { signal }) =>
      new Promise((resolve) => signal.addEventListener('abort', () => resolve({ canceled: true }))),
  });
  const controller = new AbortController();
  const reply = requests.request(MessageKind.ENCODE, {}, { signal: controller.signal });
  setTimeout(() => controller.abort(), 5);
  assert.equal((await reply).canceled, true);
});

test('a handler that throws replies with its failure, and a worker that stops ends every request', async () => {
  const { requests } = joined();
  serve({
    [MessageKind.MEASURE]: async () => {
      throw new Error('no track');
    },
  });
  assert.equal((await requests.request(MessageKind.MEASURE, {})).failed, 'no track');
  const waiting = requests.request(MessageKind.ENCODERS, {}); // no handler: no reply
  requests.endAll({ stopped: true });
  assert.deepEqual(await waiting, { stopped: true });
});
