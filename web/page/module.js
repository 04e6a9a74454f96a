// @ts-check
// The module's glue: its instantiation, the field operations it imports,
// every call into it (a trap starts it afresh) and the lists of figures and
// texts it takes, in the orders of the page data (the C++ tables').
import { orders } from './page-data.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

let compiled = null;
let exports = null;
let staged = new Uint8Array(0);
let fieldOperations = { textOf: (id) => '', writeField: (id, text) => {} };
let failure = { element: null, text: '' };

// The browser's own decoder where it has one: about 4 ms less before the
// first paint than the loop, which stays for the others.
export function bytesOfBase64(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text.trim());
  const binary = atob(text.trim());
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
const bytesAt = (pointer, length) => new Uint8Array(exports.memory.buffer, pointer >>> 0, length >>> 0);

// What a module built with its assertions imports from WASI for their
// message: its standard output and error go to the console, line by line;
// every other file is a bad one. Ours opens none.
const kBadFile = 8; // WASI's errno EBADF
const consoleLines = new Map([
  [1, ''],
  [2, ''],
]);
function writeToConsole(fd, vectors, count, written) {
  if (!consoleLines.has(fd)) return kBadFile;
  const view = new DataView(exports.memory.buffer);
  let text = consoleLines.get(fd);
  let total = 0;
  for (let i = 0; i < count; ++i) {
    const pointer = view.getUint32(vectors + 8 * i, true);
    const length = view.getUint32(vectors + 8 * i + 4, true);
    text += decoder.decode(bytesAt(pointer, length));
    total += length;
  }
  const lines = text.split('\n');
  consoleLines.set(fd, lines.pop());
  for (const line of lines) (fd === 2 ? console.error : console.log)(line);
  view.setUint32(written, total, true);
  return 0;
}

const imports = {
  quorvel: {
    // A read is two calls: the text is staged, its length returned, and
    // then what was staged is copied into the module's buffer of that size.
    field_text_stage(id) {
      staged = encoder.encode(fieldOperations.textOf(id));
      return staged.length;
    },
    staged_text_copy(destination) {
      bytesAt(destination, staged.length).set(staged);
    },
    field_text_write(id, pointer, length) {
      fieldOperations.writeField(id, decoder.decode(bytesAt(pointer, length)));
    },
  },
  wasi_snapshot_preview1: {
    fd_write: writeToConsole,
    fd_seek: () => kBadFile,
    fd_close: () => kBadFile,
  },
};

function instantiate() {
  exports = null; // a trapped instance is never called again
  exports = new WebAssembly.Instance(compiled, imports).exports;
  exports._initialize();
}

// The module's gzipped block, undone and compiled off the first paint's
// path: true once it runs, false where this browser runs no WebAssembly
// here. Until then every call into it does nothing.
let markStarted = (ran) => {};
const started = new Promise((done) => {
  markStarted = done;
});
let starting = false;
export function startModule(block, operations) {
  fieldOperations = operations;
  if (starting) return started;
  starting = true;
  (async () => {
    const packed = new Blob([bytesOfBase64(block)]);
    const unpacked = packed.stream().pipeThrough(new DecompressionStream('gzip'));
    compiled = await WebAssembly.compile(await new Response(unpacked).arrayBuffer());
    instantiate();
  })().then(
    () => markStarted(true),
    () => markStarted(false),
  );
  return started;
}
// Settles once the module runs (or cannot): what needs its answers waits here.
export const moduleStarted = () => started;

// Where a failure is shown, and its text.
export function showFailuresIn(element, text) {
  failure = { element, text };
}

// Every call into the module goes through here. A trap (memory exhausted)
// leaves that instance unusable: report it and start afresh from the
// compiled module. The figures live in the fields, so nothing is lost. A
// call nested in a write is part of the outer one.
let depth = 0;
let caught = null;
export const isNested = () => depth > 0;
export function callModule(call) {
  if (exports === null && compiled === null) return;
  depth += 1;
  try {
    call(exports);
  } catch (error) {
    caught = caught || error;
  } finally {
    depth -= 1;
  }
  if (depth > 0) return;
  if (!caught) {
    failure.element.textContent = '';
    return;
  }
  caught = null;
  failure.element.textContent = failure.text;
  try {
    instantiate();
  } catch {
    // No instance: the next call fails and tries again.
  }
}

// The JSON a call returns, which ends at a NUL (its text escapes every
// other); null where the module failed.
function callJson(call) {
  let json = null;
  callModule((module) => {
    const bytes = new Uint8Array(module.memory.buffer, call(module) >>> 0);
    json = decoder.decode(bytes.subarray(0, bytes.indexOf(0)));
  });
  return json === null ? null : JSON.parse(json);
}
// A record's figures in an order of the page data; a missing one NaN.
const figuresOf = (record, order) =>
  order.map((name) => (typeof record[name] === 'number' ? record[name] : NaN));
function writeFigures(module, list, figures) {
  new Float64Array(module.memory.buffer, module[list](figures.length) >>> 0, figures.length).set(figures);
  return figures.length;
}
// Texts staged one after the other, as a field's text is; their lengths go
// into the module's list of them.
function stageTexts(module, texts) {
  const encoded = texts.map((text) => encoder.encode(text));
  staged = new Uint8Array(encoded.reduce((total, text) => total + text.length, 0));
  let offset = 0;
  for (const text of encoded) {
    staged.set(text, offset);
    offset += text.length;
  }
  return writeFigures(
    module,
    'quorvel_text_lengths',
    encoded.map((text) => text.length),
  );
}

export const fieldChanged = (id) => callModule((module) => module.quorvel_field_changed(id));
export const fillOpeningFigures = () => callModule((module) => module.quorvel_fill_opening_figures());
export const dialogUnitsToPixels = (units, axis, letterRunWidth, fontHeight) =>
  exports.quorvel_dialog_units_to_pixels(units, axis, letterRunWidth, fontHeight);

/**
 * The fit section's block (web/module/FitSection.h) for the section's texts
 * (keyed as orders.sectionTexts), with the source's figures where known.
 * @param {Record<string, string>} texts
 * @param {{ video: object, audio: object[] } | null} source
 */
export function fitSectionBlock(texts, source) {
  return callJson((module) => {
    const figures = source
      ? [
          ...figuresOf(source.video, orders.sourceVideo),
          ...source.audio.flatMap((track) => figuresOf(track, orders.sourceAudio)),
        ]
      : [];
    const count = writeFigures(module, 'quorvel_source_figures', figures);
    stageTexts(
      module,
      orders.sectionTexts.map((name) => texts[name]),
    );
    return module.quorvel_fit_section(count);
  });
}

// A video's frame rate and count (web/module/SourceRate.h) from its packets' timing.
export const sourceRate = (timing) =>
  callJson((module) => {
    writeFigures(module, 'quorvel_source_figures', figuresOf(timing, orders.sourceTiming));
    return module.quorvel_source_rate();
  });

// The fit's rules of an encode (fit/NextAttempt.h), for the goal of the
// made plan's block and the attempts so far (keyed as orders.attempt).
function writeGoal(module, goal, attempts = []) {
  return writeFigures(module, 'quorvel_attempt_figures', [
    ...figuresOf(goal, orders.goal),
    ...attempts.flatMap((attempt) => figuresOf(attempt, orders.attempt)),
  ]);
}
export const nextAttempt = (profileKey, goal, attempts) =>
  callJson((module) => {
    const count = writeGoal(module, goal, attempts);
    stageTexts(module, [profileKey]);
    return module.quorvel_next_attempt(count);
  });

// The name of the file made of a video (fit/MadeName.h): "clip.mov" made
// in MP4 is "clip-fit.mp4", as on the desktop.
export const madeName = (sourceName, extension) =>
  callJson((module) => {
    stageTexts(module, [sourceName, extension]);
    return module.quorvel_made_name();
  });
// Whether a video that already fits is kept rather than encoded
// (fit/SourceKeeping.h), from records keyed as orders.keepingTexts and
// orders.keepingFigures.
export const sourceKeeping = (texts, figures) =>
  callJson((module) => {
    const count = writeFigures(module, 'quorvel_attempt_figures', figuresOf(figures, orders.keepingFigures));
    stageTexts(
      module,
      orders.keepingTexts.map((name) => texts[name]),
    );
    return module.quorvel_source_keeping(count);
  });
