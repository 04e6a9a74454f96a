'use strict';
// The calculator dialog as a web page: builds the controls from the dialog's
// table in the page's data block, moves the fields' texts in and out of the
// module and raises their change events; below it the section "Will it
// fit?", whose block the module writes from the fields and the section's
// texts, and which reads a chosen video in the page's media worker. It holds
// no figure and computes nothing.
(() => {
  const kMaxTextLength = 32767;  // an edit field's default limit on the desktop
  const kFragmentInterval = 250;  // ms between two writes of the address
  const kMaxFragmentParts = 64;  // a written plan has thirteen; more only stalls the page
  const kSpeechDelay = 1000;  // ms without a change before the live regions speak
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // Written at build time from the dialog's and the core's tables: the
  // dialog's size, caption and failure text, the letters whose run measures
  // the font, and the controls in template order.
  const data = JSON.parse(document.getElementById('page-data').textContent);

  const fields = new Map();  // id -> { key, element, editable }, in template order
  let message = null;  // where a failure is shown
  let compiled = null;
  let exports = null;
  let staged = new Uint8Array(0);

  // The two field operations, as the module imports them. An edit field is
  // an <input>, the byte count an <output>.
  function textOf(id) {
    const field = fields.get(id);
    if (!field) return '';
    return field.editable ? field.element.value : field.element.textContent;
  }
  function setText(id, text) {
    const field = fields.get(id);
    if (!field) return false;
    if (field.editable) field.element.value = text;
    else field.element.textContent = text;
    return field.editable;
  }
  // Setting a value raises no event: a write raises the field's change event
  // itself, even for an equal text, and it is handled before the write returns.
  function writeField(id, text) {
    if (setText(id, text)) fields.get(id).element.dispatchEvent(new Event('input', { bubbles: true }));
  }
  // The browser's own decoder where it has one: about 4 ms less before the
  // first paint than the loop, which stays for the others.
  function bytesOfBase64(text) {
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
  const kBadFile = 8;  // WASI's errno EBADF
  const consoleLines = new Map([[1, ''], [2, '']]);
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
        staged = encoder.encode(textOf(id));
        return staged.length;
      },
      staged_text_copy(destination) {
        bytesAt(destination, staged.length).set(staged);
      },
      field_text_write(id, pointer, length) {
        writeField(id, decoder.decode(bytesAt(pointer, length)));
      },
    },
    wasi_snapshot_preview1: {
      fd_write: writeToConsole,
      fd_seek: () => kBadFile,
      fd_close: () => kBadFile,
    },
  };

  function instantiate() {
    exports = null;  // a trapped instance is never called again
    exports = new WebAssembly.Instance(compiled, imports).exports;
    exports._initialize();
  }

  // Every call into the module goes through here. A trap (memory exhausted)
  // leaves that instance unusable: report it and start afresh from the
  // compiled module. The figures live in the fields, so nothing is lost. A
  // call nested in a write is part of the outer one.
  let depth = 0;
  let failure = null;
  let failureText = '';
  function callModule(call) {
    depth += 1;
    try {
      call();
    } catch (error) {
      failure = failure || error;
    } finally {
      depth -= 1;
    }
    if (depth > 0) return;
    if (!failure) {
      message.textContent = '';
      return;
    }
    failure = null;
    message.textContent = failureText;
    try {
      instantiate();
    } catch {
      // No instance: the next call fails and tries again.
    }
  }

  function onFieldInput(id) {
    callModule(() => exports.quorvel_field_changed(id));
    if (depth === 0) afterChange();
  }
  // Once a change and every write it caused are done.
  function afterChange() {
    updateSection();
    scheduleFragment();
    scheduleSpeech();
  }

  // The section "Will it fit?". Its target, container and margin are read
  // by the module as quorvel-cli reads --target, --container and --margin,
  // and its block is what quorvel-cli's fit block says for the same figures.
  const fit = data.fit;
  const section = {};
  const create = (tag, properties = {}, ...children) => {
    const element = Object.assign(document.createElement(tag), properties);
    element.append(...children);
    return element;
  };
  function buildSection(main) {
    const root = create('section', { className: 'fit', id: 'fit' });
    root.setAttribute('aria-labelledby', 'fit-title');
    root.append(
      create('h2', { id: 'fit-title', textContent: 'Will it fit?' }),
      create('p', {
        className: 'fit-intro',
        textContent:
          'The dialog recalculates each change from the field it changes, with the others as they stand: ' +
          'type its size last, or set the target here, which stays.',
      }),
    );
    const controls = create('div', { className: 'fit-controls' });
    const row = (id, label, element) => {
      element.id = id;
      controls.append(create('label', { htmlFor: id, textContent: label }), element);
      return element;
    };
    const textInput = (value, placeholder = '') => {
      const input = create('input', { type: 'text', value, placeholder, maxLength: kMaxTextLength, autocomplete: 'off', spellcheck: false });
      input.setAttribute('autocapitalize', 'off');
      return input;
    };
    section.target = row('fit-target', 'Target', textInput('', "the dialog's disk space"));
    section.medium = row('fit-medium', 'Targets from a list', create('select', {},
      create('option', { value: '', textContent: '(none)' }),
      ...fit.media.map((medium) => create('option', { value: medium.target, textContent: medium.label }))));
    section.container = row('fit-container', 'Container', create('select', {},
      ...fit.containers.map((profile) => create('option', { value: profile.key, textContent: `${profile.key} (${profile.label})` }))));
    section.container.value = fit.defaultContainer;
    section.margin = row('fit-margin', 'Margin (%)', textInput(fit.defaultMargin));
    section.input = row('fit-input', 'Input file', textInput('input.mkv'));
    section.output = row('fit-output', 'Output file', textInput(`output.${fit.defaultContainer}`));
    section.video = row('fit-video', 'Video', create('input', { type: 'file', accept: 'video/*' }));
    // Offered once a video is read: its own height and the standard ones
    // below it, as quorvel-cli's --height takes them.
    section.height = row('fit-height', 'Height', create('select', {}, create('option', { value: '' })));
    section.heightLabel = controls.querySelector('label[for="fit-height"]');
    section.height.hidden = section.heightLabel.hidden = true;
    section.videoMessage = create('p', { className: 'message', id: 'fit-video-message' });
    section.videoMessage.setAttribute('role', 'status');
    section.sourceTitle = create('h3', { id: 'fit-source-title', hidden: true });
    section.source = create('ul', { id: 'fit-source', hidden: true });

    section.heading = create('p', { className: 'fit-heading' });
    section.errors = create('ul', { className: 'message fit-errors' });
    section.budget = create('ul', { className: 'fit-budget' });
    section.rate = create('p', { className: 'fit-rate', id: 'fit-rate' });
    section.picture = create('p', { id: 'fit-picture' });
    section.plan = create('p', { id: 'fit-plan' });
    section.notesTitle = create('h3', { textContent: 'Notes on the figures' });
    section.notes = create('ul', { id: 'fit-notes' });
    section.commandsTitle = create('h3', { textContent: 'ffmpeg, two passes' });
    section.commandsNote = create('p', { id: 'fit-commands-note' });
    section.commands = [1, 2].map((pass) => {
      const code = create('code');
      const button = create('button', { type: 'button', textContent: `Copy pass ${pass}` });
      button.addEventListener('click', () => copyCommand(code.textContent, button));
      return { block: create('div', { className: 'fit-command' }, create('pre', { id: `fit-pass${pass}` }, code), button), code };
    });
    const result = create('div', { className: 'fit-result', id: 'fit-result' },
      section.heading, section.errors, section.budget, section.rate, section.picture, section.plan, section.notesTitle, section.notes,
      section.commandsTitle, ...section.commands.map((c) => c.block), section.commandsNote);
    // Spoken once typing pauses, not at every keystroke.
    section.spokenBytes = create('p', { className: 'spoken', id: 'bytes-spoken' });
    section.spokenRate = create('p', { className: 'spoken', id: 'fit-rate-spoken' });
    for (const spoken of [section.spokenBytes, section.spokenRate]) spoken.setAttribute('role', 'status');
    section.make = create('button', { type: 'button', id: 'fit-make', textContent: 'Make it fit', disabled: true });
    section.make.addEventListener('click', makeItFit);
    // The browser rows of the profile table, offered once this browser
    // says which it encodes.
    section.madeAs = create('select', { id: 'fit-made-as' });
    section.madeAsLabel = create('label', { htmlFor: 'fit-made-as', textContent: 'Made here as', hidden: true });
    section.madeAs.hidden = true;
    section.madeAs.addEventListener('change', afterChange);
    section.madeRate = create('p', { id: 'fit-made-rate', hidden: true });
    section.makeNote = create('p', { id: 'fit-make-note' });
    section.cancel = create('button', { type: 'button', id: 'fit-cancel', textContent: 'Cancel', hidden: true });
    section.cancel.addEventListener('click', cancelEncode);
    section.progress = create('progress', { id: 'fit-progress', max: 1, value: 0, hidden: true });
    section.progressLabel = create('label', { htmlFor: 'fit-progress', id: 'fit-progress-label', hidden: true });
    section.progressSpoken = create('p', { className: 'spoken', id: 'fit-progress-spoken' });
    section.progressSpoken.setAttribute('role', 'status');
    section.makeMessage = create('p', { id: 'fit-make-message' });
    section.makeMessage.setAttribute('role', 'status');
    section.save = create('a', { id: 'fit-save', hidden: true });
    section.made = create('p', { id: 'fit-made', hidden: true });
    section.attempts = create('ul', { id: 'fit-attempts', hidden: true });
    const make = create('div', { className: 'fit-make', id: 'fit-make-area' },
      create('div', { className: 'fit-make-as' }, section.madeAsLabel, section.madeAs), section.madeRate,
      create('div', { className: 'fit-make-buttons' }, section.make, section.cancel), section.makeNote,
      section.progressLabel, section.progress, section.progressSpoken, section.makeMessage, section.save, section.made, section.attempts);
    root.append(controls, section.videoMessage, section.sourceTitle, section.source, result, make, section.spokenBytes, section.spokenRate);
    main.append(root);

    section.target.addEventListener('input', () => {
      syncMedium();
      afterChange();
    });
    section.medium.addEventListener('change', () => {
      if (section.medium.value !== '') section.target.value = section.medium.value;
      afterChange();
    });
    section.container.addEventListener('change', () => {
      followContainer();
      afterChange();
    });
    for (const element of [section.margin, section.input, section.output]) element.addEventListener('input', afterChange);
    section.height.addEventListener('change', afterChange);
    section.video.addEventListener('change', readVideo);
  }

  function syncMedium() {
    const medium = fit.media.find((m) => m.target === section.target.value);
    section.medium.value = medium ? medium.target : '';
  }
  // The output's extension follows the container where it is any profile's:
  // it becomes the chosen profile's first, its usual one.
  function followContainer() {
    const output = section.output.value;
    const dot = output.lastIndexOf('.');
    if (dot < 0 || output.includes('/', dot)) return;
    const extension = output.slice(dot + 1).toLowerCase();
    const chosen = fit.containers.find((profile) => profile.key === section.container.value);
    if (chosen && fit.containers.some((profile) => profile.extensions.includes(extension))) section.output.value = `${output.slice(0, dot + 1)}${chosen.extensions[0]}`;
  }

  const show = (element, text) => {
    if (element.textContent !== text) element.textContent = text;
  };
  function showList(list, texts) {
    if (list.childElementCount === texts.length && [...list.children].every((item, i) => item.textContent === texts[i])) return;
    list.replaceChildren(...texts.map((text) => create('li', { textContent: text })));
  }
  let spokenRateText = '';
  // The section's block in a profile of the table; null where the module
  // failed. The section's texts go with the call: staged one after the
  // other, as a field's text is, and their lengths passed.
  function sectionBlock(container, input, output) {
    let json = null;
    callModule(() => {
      const known = sourceNamed();
      const texts = [section.target.value, container, section.margin.value, input, output,
        known ? known.codecs : '', known ? section.height.value : ''].map((text) => encoder.encode(text));
      if (known) new Float64Array(exports.memory.buffer, exports.quorvel_source_figures(known.figures.length) >>> 0, known.figures.length).set(known.figures);
      staged = new Uint8Array(texts.reduce((total, text) => total + text.length, 0));
      let offset = 0;
      for (const text of texts) {
        staged.set(text, offset);
        offset += text.length;
      }
      const pointer = exports.quorvel_fit_section(...texts.map((text) => text.length), known ? known.figures.length : 0) >>> 0;
      const bytes = new Uint8Array(exports.memory.buffer, pointer);
      json = decoder.decode(bytes.subarray(0, bytes.indexOf(0)));
    });
    return json === null ? null : JSON.parse(json);
  }
  function updateSection() {
    const result = sectionBlock(section.container.value, section.input.value, section.output.value);
    if (result === null) return;
    if (result.ok) showHeights(result.heights);
    updateMadePlan();
    const errors = result.ok ? [] : result.errors;
    showList(section.errors, errors);
    section.errors.hidden = errors.length === 0;
    for (const element of [section.heading, section.budget, section.rate, section.plan, section.commandsTitle, section.commandsNote]) element.hidden = !result.ok;
    section.picture.hidden = !result.ok || result.picture === '';
    spokenRateText = result.ok ? result.fit.rate : errors.join(' ');
    if (!result.ok) {
      section.notesTitle.hidden = section.notes.hidden = true;
      for (const command of section.commands) command.block.hidden = true;
      return;
    }
    const block = result.fit;
    show(section.heading, result.heading);
    showList(section.budget, block.budget);
    show(section.rate, block.rate);
    show(section.picture, result.picture);
    show(section.plan, block.plan);
    showList(section.notes, block.notes);
    section.notesTitle.hidden = section.notes.hidden = block.notes.length === 0;
    section.commands.forEach((command, i) => {
      show(command.code, block.ffmpeg[i] || '');
      command.block.hidden = !block.ffmpeg[i];
    });
    show(section.commandsNote, result.commandsNote || '');
    section.commandsNote.hidden = !result.commandsNote;
  }

  // The heights the fit offers for the video the input names, the first
  // its own (the choice ''); none without one. The chosen one stays while
  // it is offered.
  function showHeights(heights) {
    const known = sourceNamed();
    section.height.hidden = section.heightLabel.hidden = !known || heights.length === 0;
    if (section.height.hidden) return;
    const own = known ? known.figures[1] : NaN;
    const choices = [['', `${Number.isFinite(own) ? own : heights[0]} lines, the source's`],
      ...heights.filter((lines, i) => i > 0 || lines !== own).map((lines) => [String(lines), `${lines} lines`])];
    const options = [...section.height.options];
    if (options.length === choices.length && options.every((option, i) => option.value === choices[i][0] && option.textContent === choices[i][1])) return;
    const chosen = section.height.value;
    section.height.replaceChildren(...choices.map(([value, textContent]) => create('option', { value, textContent })));
    section.height.value = choices.some(([value]) => value === chosen) ? chosen : '';
  }

  let speechTimer = 0;
  function speak() {
    speechTimer = 0;
    const bytes = fields.get(data.controls.find((c) => c.set === 'RESULT').id);
    show(section.spokenBytes, bytes.element.textContent);
    show(section.spokenRate, spokenRateText);
  }
  function scheduleSpeech() {
    clearTimeout(speechTimer);
    speechTimer = setTimeout(speak, kSpeechDelay);
  }

  function copyCommand(text, button) {
    const done = (label) => {
      button.textContent = label;
      setTimeout(() => {
        button.textContent = button.dataset.label;
      }, 1500);
    };
    button.dataset.label = button.dataset.label || button.textContent;
    navigator.clipboard.writeText(text).then(() => done('Copied'), () => done('Copy failed: select the command'));
  }

  // A video on this device, read by the media worker (web/media-worker.js,
  // kept gzipped in the page and started at the first video chosen, so
  // that the calculator opens without it): as quorvel-cli's --probe, its
  // frame rate and then its frame count go into the dialog as two edits,
  // its name becomes the commands' input and what else it holds goes to
  // the fit. A file the browser cannot read or decode changes nothing.
  let source = null;  // { name, figures, codecs } of the video read last, as the fit takes them (web/SourceFigures.h)
  let mediaWorker = null;  // the worker, once it is asked for: a promise of it
  let lastRead = 0;  // the id of the read asked for last; an answer to an earlier one is dropped
  const pendingReads = new Map();  // read id -> the file
  const workerReplies = new Map();  // id of an encode's message ("e1") -> what takes the worker's answers
  // The worker's script is gzipped in the page; undone, it runs from an
  // object URL, which the policy allows a worker to start from.
  function startMediaWorker() {
    mediaWorker ||= (async () => {
      const packed = new Blob([bytesOfBase64(document.getElementById('media-worker').textContent)]);
      const code = await new Response(packed.stream().pipeThrough(new DecompressionStream('gzip'))).blob();
      const url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
      const worker = new Worker(url);
      worker.addEventListener('message', ({ data: answer }) => {
        URL.revokeObjectURL(url);
        const reply = workerReplies.get(answer.id);
        if (reply) {
          reply(answer);
          return;
        }
        const file = pendingReads.get(answer.id);
        pendingReads.delete(answer.id);
        if (file && answer.id === lastRead) useSource(file, answer);
      });
      worker.addEventListener('error', (event) => {
        event.preventDefault();
        URL.revokeObjectURL(url);
        cannotStart();
      });
      return worker;
    })();
    return mediaWorker;
  }
  function cannotStart() {
    mediaWorker = null;
    for (const file of pendingReads.values()) show(section.videoMessage, `This browser cannot start the page's video reader for "${file.name}"; nothing changed.`);
    pendingReads.clear();
    // An encode waiting on the worker ends, and says so.
    const waiting = [...workerReplies.values()];
    workerReplies.clear();
    for (const reply of waiting) reply({ failed: "the page's video worker stopped" });
  }
  async function readVideo() {
    const file = section.video.files[0];
    if (!file) return;
    const id = ++lastRead;
    pendingReads.set(id, file);
    show(section.videoMessage, `Reading "${file.name}"…`);
    try {
      (await startMediaWorker()).postMessage({ id, read: file });
    } catch {
      cannotStart();
    }
  }
  function cannotMessage(name, { what, name: codec, reads, detail }) {
    switch (what) {
      case 'container': {
        const list = (last) => `${reads.slice(0, -1).join(', ')} ${last} ${reads.at(-1)}`;
        return codec
          ? `This page cannot read "${name}": it reads ${list('and')} files, not ${codec}. quorvel-cli --encode can. Nothing changed.`
          : `This page cannot read "${name}": it is no ${list('or')} file. quorvel-cli --encode reads what ffmpeg reads. Nothing changed.`;
      }
      case 'no video':
        return `"${name}" holds no video. Nothing changed.`;
      case 'video':
      case 'sound':
        return `This browser cannot decode the ${what} of "${name}" (${codec}). ` +
          'quorvel-cli --encode can. Nothing changed.';
      default:
        return `This page cannot read "${name}" (${detail}). quorvel-cli --encode reads what ffmpeg reads. Nothing changed.`;
    }
  }
  function useSource(file, answer) {
    if (answer.cannot) {
      show(section.videoMessage, cannotMessage(file.name, answer.cannot));
      return;
    }
    const { video, audio } = answer.source;
    const timing = video.timing;
    let rate = null;
    callModule(() => {
      const pointer = exports.quorvel_source_rate(timing.frames, timing.spanTicks, timing.ticksPerSecond, timing.shortestTicks, timing.roundingTicks) >>> 0;
      const bytes = new Uint8Array(exports.memory.buffer, pointer);
      rate = JSON.parse(decoder.decode(bytes.subarray(0, bytes.indexOf(0))));
    });
    if (rate === null) {
      show(section.videoMessage, '');
      return;
    }
    if (!rate.ok) {
      show(section.videoMessage, `This page cannot use "${file.name}": ${rate.error}. Nothing changed.`);
      return;
    }
    show(section.videoMessage, '');
    const known = (figure) => (figure === null || figure === undefined ? NaN : figure);
    source = {
      name: file.name,
      file,
      figures: [video.width, video.height, video.displayAspect, video.bitRate, rate.variable ? 1 : 0, Number(rate.fps), Number(rate.frames),
        ...audio.flatMap((track) => [track.index, track.sampleRate, track.channels, track.bitRate, track.bytes, track.packets])].map(known),
      codecs: audio.map((track) => track.ffmpegCodec).join(' '),
    };
    section.height.value = '';
    writeField(idOfKey('fps'), rate.fps);
    writeField(idOfKey('frames'), rate.frames);
    section.input.value = file.name;
    showList(section.source, [
      `Picture: ${video.width} × ${video.height}, ${video.codec}${video.rotation ? `, shown turned ${video.rotation}°` : ''}`,
      `Frames: ${rate.frames} at ${rate.fps} fps, ${rate.variable ? 'a variable' : 'a constant'} rate`,
      `Length: ${video.seconds.toFixed(3)} s`,
      ...(audio.length === 0 ? ['Sound: none'] : audio.map((track, i) =>
        `Sound ${i + 1}: ${track.codec}, ${track.sampleRate} Hz, ${track.channels} ${track.channels === 1 ? 'channel' : 'channels'}` +
        `${track.bitRate === null ? '' : `, ${track.bitRate} bit/s`}, ${track.bytes} bytes`)),
    ]);
    section.sourceTitle.textContent = `In "${file.name}"`;
    section.sourceTitle.hidden = section.source.hidden = false;
    askEncodable();
    afterChange();
  }
  // "Make it fit": the worker encodes the video the input names in the
  // section's profile at the plan's rates and the chosen height, where this
  // browser encodes that profile; each attempt's bytes go to the fit's rule
  // (fit::PickNextAttempt, through the module), which says whether to encode
  // again and at what rate, and which file to keep. A file over the target
  // is never offered, nor written into a file the user chose.
  let lastFit = null;  // the block of the profile chosen to make the file in, as it stands
  let lastScale = null;  // the picture its encode scales to ({ width, height }), or null: as it is
  let encodable = null;  // the keys of the browser rows this browser encodes, once it answered
  let encodableAsked = false;
  let encodeCount = 0;
  let encoding = null;  // { id, canceled } while an encode runs
  let saved = null;  // the object URL of the file offered
  function askWorker(message, onAnswer) {
    const id = `e${++encodeCount}`;
    workerReplies.set(id, onAnswer);
    startMediaWorker().then((worker) => worker.postMessage({ id, ...message }), () => cannotStart());
    return id;
  }
  function askEncodable() {
    if (encodableAsked) return;
    encodableAsked = true;
    const id = askWorker({ encoders: fit.madeHere }, (answer) => {
      workerReplies.delete(id);
      encodable = answer.encodable || [];
      offerMadeHere();
      afterChange();
    });
  }
  // The rows this browser encodes, in the table's order, its first the
  // page's default; of the rows with the same container and video codec
  // only the first (MP4 with AAC where the browser encodes AAC, else Opus).
  function offerMadeHere() {
    const offered = [];
    for (const row of fit.madeHere) {
      if (!encodable.includes(row.key)) continue;
      if (offered.some((other) => other.muxer === row.muxer && other.videoEncoder === row.videoEncoder)) continue;
      offered.push(row);
    }
    section.madeAs.replaceChildren(...offered.map((row) => create('option', { value: row.key, textContent: `${row.muxer} (${row.label})` })));
    section.madeAs.hidden = section.madeAsLabel.hidden = offered.length === 0;
  }
  // The plan of the file made here: the section's figures in the browser
  // row chosen, which has overheads and encoders of its own.
  function updateMadePlan() {
    const key = sourceNamed() && encodable !== null ? section.madeAs.value : '';
    const result = key ? sectionBlock(key, '', '') : null;
    lastFit = result && result.ok ? result.fit : null;
    lastScale = result && result.ok ? result.scale : null;
    show(section.madeRate, lastFit ? `Here: ${lastFit.rate}` : '');
    section.madeRate.hidden = !lastFit;
    updateMakeButton();
  }
  // The page holds a file it offers in memory, and a browser gives a page
  // no more than this; a larger target is written straight into a file the
  // user chooses, where the browser lets a page write one (the File System
  // Access API).
  const kLargestMadeBytes = 2 ** 30;
  const canWriteFiles = () => typeof window.showSaveFilePicker === 'function';
  function whyNotMake() {
    if (sourceNamed() === null) return 'Choose a video to make the file here, in this browser.';
    if (encodable === null) return "Asking this browser's encoders…";
    if (section.madeAs.options.length === 0) return "This browser encodes none of the page's profiles; quorvel-cli --encode makes the file.";
    if (lastFit === null || lastFit.status !== 'fits') return '';
    if (lastFit.target_bytes > kLargestMadeBytes && !canWriteFiles()) {
      return 'A target above 1 GiB is more than this page can hold in memory; a browser with the File System Access API, ' +
        'or quorvel-cli --encode, makes it.';
    }
    return null;
  }
  function updateMakeButton() {
    const why = whyNotMake();
    section.make.disabled = encoding !== null || why !== null;
    show(section.makeNote, why || '');
    section.makeNote.hidden = !why;
  }
  function nextAttempt(goal, attempts) {
    let decision = null;
    callModule(() => {
      staged = encoder.encode(goal.container);
      // A streamed attempt's video bytes are not known (NaN): the rule scales by the file's.
      const figures = attempts.flatMap((attempt) => [attempt.videoBitRate, attempt.bytes, attempt.videoBytes ?? NaN]);
      new Float64Array(exports.memory.buffer, exports.quorvel_attempt_figures(figures.length) >>> 0, figures.length).set(figures);
      const pointer = exports.quorvel_next_attempt(staged.length, goal.targetBytes, goal.margin, goal.bytesBesidesVideo, goal.sourceVideoBitRate,
        goal.framesPerSecond, figures.length) >>> 0;
      const bytes = new Uint8Array(exports.memory.buffer, pointer);
      decision = JSON.parse(decoder.decode(bytes.subarray(0, bytes.indexOf(0))));
    });
    return decision;
  }
  const wholeText = (n) => n.toLocaleString('en-US');
  function showProgress(attempt, share, started) {
    const elapsed = (performance.now() - started) / 1000;
    const left = share > 0 ? Math.max(0, (elapsed * (1 - share)) / share) : null;
    section.progress.value = share;
    // The tenth from the percent shown, which share * 10 may round past.
    const percent = Math.floor(share * 100);
    show(section.progressLabel, `Attempt ${attempt}: ${percent} %${left === null ? '' : `, about ${Math.ceil(left)} s left`}`);
    const tenth = Math.floor(percent / 10);
    if (tenth !== showProgress.tenth) {
      showProgress.tenth = tenth;
      show(section.progressSpoken, section.progressLabel.textContent);
    }
  }
  // One attempt. With a writable (a FileSystemWritableFileStream) the worker
  // streams the file: each piece it sends is written at its position, and
  // the worker waits for that write before it sends the next, so that the
  // page holds one piece at a time; a write that fails fails the attempt.
  function encodeOnce(file, goal, videoBitRate, attempt, writable) {
    return new Promise((resolve) => {
      const started = performance.now();
      showProgress.tenth = -1;
      showProgress(attempt, 0, started);
      const encode = { file, profile: goal.row, videoBitRate, audioBitRate: goal.audioBitRate, copyAudio: goal.copyAudio, scale: goal.scale, stream: writable !== null };
      let writeError = null;
      let lastWrite = Promise.resolve();
      const id = askWorker({ encode }, (answer) => {
        if (answer.progress !== undefined) {
          showProgress(attempt, answer.progress, started);
          return;
        }
        if (answer.chunk) {
          const { position, data } = answer.chunk;
          lastWrite = (writeError ? Promise.reject(writeError) : writable.write({ type: 'write', position, data }))
            .then(() => null, (error) => (writeError ||= error))
            .then((error) => startMediaWorker().then((worker) => worker.postMessage({ written: id, error: error ? String(error) : null })), () => {});
          return;
        }
        workerReplies.delete(id);
        lastWrite.then(() => resolve(writeError ? { writeFailed: writeError.message || String(writeError) } : answer));
      });
      encoding.id = id;
    });
  }
  function offer(name, blob, bytes, targetBytes) {
    if (saved) URL.revokeObjectURL(saved);
    saved = URL.createObjectURL(blob);
    section.save.href = saved;
    section.save.download = name;
    section.save.textContent = `Save ${name}`;
    section.save.hidden = false;
    return shareText(bytes, targetBytes);
  }
  const shareText = (bytes, targetBytes) => `${wholeText(bytes)} bytes, ${((bytes / targetBytes) * 100).toFixed(2)} % of the target`;
  function clearOffer() {
    if (saved) URL.revokeObjectURL(saved);
    saved = null;
    section.save.hidden = section.made.hidden = section.attempts.hidden = true;
    section.save.removeAttribute('href');
  }
  addEventListener('pagehide', () => {
    if (saved) URL.revokeObjectURL(saved);
  });
  // The file a target above what the page holds is written into, asked for
  // in the click itself (a browser opens its picker only then): a promise of
  // its handle.
  function pickFile(name) {
    try {
      return Promise.resolve(window.showSaveFilePicker({ suggestedName: name }));
    } catch (error) {
      return Promise.reject(error);
    }
  }
  // Whether the file chosen is the video read: the same name, size and time,
  // or the video no longer readable, as once the picker emptied it (a save
  // picker empties the file it gives).
  async function isFileRead(handle, file) {
    try {
      await file.slice(0, 1).arrayBuffer();
    } catch {
      return true;
    }
    try {
      const there = await handle.getFile();
      return there.name === file.name && there.size === file.size && there.lastModified === file.lastModified;
    } catch {
      return false;
    }
  }
  // Each streamed attempt goes into its own writable, whose bytes reach the
  // chosen file only when it is closed: one that fits and is larger than
  // what was kept is closed, any other aborted, so the file holds the
  // largest that fits, or what it held before the attempts (empty, as the
  // picker leaves it); never a part of one.
  async function makeItFit() {
    const known = sourceNamed();
    const block = lastFit;
    if (encoding || !known || !block || block.status !== 'fits' || whyNotMake() !== null) return;
    const row = fit.madeHere.find((candidate) => candidate.key === block.container);
    const goal = {
      container: block.container,
      row,
      targetBytes: block.target_bytes,
      margin: block.margin,
      bytesBesidesVideo: block.audio_bytes + block.overhead_bytes,
      sourceVideoBitRate: block.source && block.source.video_bps !== null ? block.source.video_bps : 0,
      framesPerSecond: block.source && block.source.average_fps !== null ? block.source.average_fps : 0,
      audioBitRate: block.audio_bps,
      copyAudio: block.audio_mode === 'copy',
      scale: lastScale,
    };
    // The output's name, with the extension of the container made here.
    const output = section.output.value.split('/').pop() || 'output';
    const dot = output.lastIndexOf('.');
    let name = `${dot > 0 ? output.slice(0, dot) : output}.${row.extensions[0]}`;
    const picked = goal.targetBytes > kLargestMadeBytes ? pickFile(name) : null;
    clearOffer();
    show(section.makeMessage, '');
    encoding = { id: null, canceled: false };
    updateMakeButton();
    let handle = null;
    let message = '';
    if (picked) {
      try {
        handle = await picked;
        name = handle.name;
      } catch (error) {
        message = error && error.name === 'AbortError' ? 'No file chosen: nothing was made.' : `This browser could not open a file to write into (${error}).`;
      }
      // Its second attempt would read a video its first replaced.
      if (handle && (await isFileRead(handle, known.file))) {
        message = `"${name}" is the video being read, or it changed since: choose another file to write into. Nothing was made.`;
        handle = null;
      }
    }
    if (!picked || handle) message = await encodeAttempts(known, block, goal, name, handle);
    encoding = null;
    section.cancel.hidden = section.progress.hidden = section.progressLabel.hidden = true;
    show(section.makeMessage, message);
    updateMakeButton();
  }
  // The attempts, until the rule keeps one or gives up: the message to show.
  async function encodeAttempts(known, block, goal, name, handle) {
    section.cancel.hidden = section.progress.hidden = section.progressLabel.hidden = false;
    const started = performance.now();
    const attempts = [];
    let written = null;  // the attempt last closed into the chosen file
    const leftText = () => (handle === null ? 'nothing was made'
      : written === null ? `nothing was written into "${name}"` : `"${name}" keeps attempt ${attempts.indexOf(written) + 1}, ${wholeText(written.bytes)} bytes, which fits`);
    let videoBitRate = block.video_bps;
    for (;;) {
      let writable = null;
      if (handle) {
        try {
          writable = await handle.createWritable();
        } catch (error) {
          return `This browser could not write into "${name}" (${error}); ${leftText()}.`;
        }
      }
      if (encoding.canceled) {
        await writable?.abort().catch(() => {});
        return `Canceled: ${leftText()}.`;
      }
      const answer = await encodeOnce(known.file, goal, videoBitRate, attempts.length + 1, writable);
      const fits = answer.encoded && answer.encoded.bytes <= goal.targetBytes;
      if (writable) {
        // Larger than the file kept so far and still fitting: it replaces it.
        const keep = fits && !encoding.canceled && (written === null || answer.encoded.bytes > written.bytes);
        try {
          await (keep ? writable.close() : writable.abort());
          if (keep) written = answer.encoded;
        } catch (error) {
          return `This browser could not write into "${name}" (${error}); ${leftText()}.`;
        }
      }
      if (encoding.canceled || answer.canceled) return `Canceled: ${leftText()}.`;
      if (answer.writeFailed) return `This browser could not write into "${name}" (${answer.writeFailed}); ${leftText()}.`;
      if (answer.failed) return `This browser could not encode "${known.name}" (${answer.failed}). quorvel-cli --encode can.`;
      attempts.push({ videoBitRate, ...answer.encoded });
      if (written === answer.encoded) written = attempts.at(-1);
      showList(section.attempts, attempts.map((attempt, i) => `Attempt ${i + 1}: video at ${wholeText(attempt.videoBitRate)} bit/s, ` +
        `${wholeText(attempt.bytes)} bytes, ${attempt.bytes > goal.targetBytes ? 'over' : 'at most'} the target`));
      section.attempts.hidden = false;
      const decision = nextAttempt(goal, attempts);
      if (decision === null) return '';
      if (decision.step === 'again') {
        videoBitRate = decision.video_bps;
        continue;
      }
      // What the rule keeps is the largest that fits, which is what was written.
      const kept = decision.step === 'keep' ? (handle ? written : attempts[decision.kept]) : null;
      if (!kept || kept.bytes > goal.targetBytes) {
        return `No attempt fits in ${wholeText(goal.targetBytes)} bytes (${decision.reason.replaceAll('_', ' ')}): ` +
          attempts.map((attempt, i) => `attempt ${i + 1} at ${wholeText(attempt.videoBitRate)} bit/s made ${wholeText(attempt.bytes)} bytes`).join('; ') +
          `${handle ? `; ${leftText()}` : ''}.`;
      }
      const figures = handle ? shareText(kept.bytes, goal.targetBytes) : offer(name, kept.blob, kept.bytes, goal.targetBytes);
      const size = goal.scale || (block.source && block.source.width !== null ? block.source : null);
      const picture = size ? `, ${size.width}x${size.height}` : '';
      show(section.made, `Made ${name} in ${goal.row.muxer} (${kept.codecs}${picture}): ${figures}, video at ${wholeText(kept.videoBitRate)} bit/s, ` +
        `${attempts.length} ${attempts.length === 1 ? 'attempt' : 'attempts'}, ${((performance.now() - started) / 1000).toFixed(1)} s` +
        `${handle ? `; written into the file chosen, "${name}"` : ''}.`);
      section.made.hidden = false;
      return '';
    }
  }
  function cancelEncode() {
    if (!encoding) return;
    encoding.canceled = true;
    const { id } = encoding;
    if (id) startMediaWorker().then((worker) => worker.postMessage({ cancel: id }));
  }

  // What a read video holds counts while the commands' input names it.
  const sourceNamed = () => (source && section.input.value === source.name ? source : null);

  const sectionKeys = ['target', 'container', 'margin'];
  function sectionState() {
    return { target: section.target.value, container: section.container.value, margin: section.margin.value };
  }
  const sectionDefaults = () => ({ target: '', container: fit.defaultContainer, margin: fit.defaultMargin });

  // The controls in template order. A control that lies inside a group box
  // goes into that box's fieldset; the Exit button is left out, since a page
  // cannot close itself, and its place stays empty.
  function buildDialog(dialog) {
    const controls = data.controls.map((control) => ({ ...control }));
    const groups = [];
    const inside = (c, g) => c.x >= g.x && c.y >= g.y && c.x + c.width <= g.x + g.width && c.y + c.height <= g.y + g.height;
    for (const control of controls) {
      let element = null;
      switch (control.set) {
        case 'GROUP': {
          element = document.createElement('fieldset');
          const legend = document.createElement('legend');
          legend.textContent = control.text;
          element.append(legend);
          break;
        }
        case 'LABEL': {
          element = document.createElement('label');
          element.textContent = control.text;
          if (control.names) element.htmlFor = control.names;
          break;
        }
        case 'FIELD':
          element = document.createElement('input');
          element.type = 'text';
          element.id = element.name = control.key;
          element.maxLength = kMaxTextLength;
          element.autocomplete = 'off';
          element.spellcheck = false;
          element.setAttribute('autocapitalize', 'off');
          element.setAttribute('autocorrect', 'off');
          if (control.accessibleName) element.setAttribute('aria-label', control.accessibleName);
          element.addEventListener('input', () => onFieldInput(control.id));
          break;
        case 'RESULT':
          // It changes at every keystroke: the live region beside it speaks
          // its text once typing pauses.
          element = document.createElement('output');
          element.id = control.key;
          element.setAttribute('aria-live', 'off');
          break;
        case 'NOTE':
        case 'CONTACT':
          element = document.createElement('p');
          element.textContent = control.text;
          break;
        default:  // EXIT
          continue;
      }
      element.className = control.set.toLowerCase();
      if (control.key) fields.set(control.id, { key: control.key, element, editable: control.editable });
      const group = groups.findLast((g) => inside(control, g.control));
      control.element = element;
      control.group = group;
      (group ? group.element : dialog).append(element);
      if (control.set === 'GROUP') groups.push({ control, element });
    }
    return controls;
  }

  // Dialog units as the desktop dialogs convert them, by the module, from
  // the page font's run of letters and its height, measured in whole pixels
  // in the empty dialog, before there is more to lay out.
  function measureFont(dialog) {
    const probe = document.createElement('span');
    probe.className = 'probe';
    probe.textContent = data.baseUnitLetters;
    dialog.append(probe);
    const box = probe.getBoundingClientRect();
    probe.remove();
    return {
      letterRunWidth: Math.round(box.width),
      fontHeight: Math.round(box.height),
      margin: Math.ceil(dialog.getBoundingClientRect().left),  // the page's margin either side
    };
  }
  function placeControls(dialog, controls, { letterRunWidth, fontHeight, margin }) {
    const toX = (units) => exports.quorvel_dialog_units_to_pixels(units, 0, letterRunWidth, fontHeight);
    const toY = (units) => exports.quorvel_dialog_units_to_pixels(units, 1, letterRunWidth, fontHeight);
    const place = (element, left, top, width, height) => {
      element.style.setProperty('--left', `${left}px`);
      element.style.setProperty('--top', `${top}px`);
      element.style.setProperty('--width', `${width}px`);
      element.style.setProperty('--height', `${height}px`);
    };
    for (const control of controls) {
      if (!control.element) continue;
      const originX = control.group ? toX(control.group.control.x) : 0;
      const originY = control.group ? toY(control.group.control.y) : 0;
      place(control.element, toX(control.x) - originX, toY(control.y) - originY, toX(control.width), toY(control.height));
    }
    const width = toX(data.dialog.width);
    place(dialog, 0, 0, width, toY(data.dialog.height));
    dialog.parentElement.style.setProperty('--dialog-width', `${width}px`);
    // Narrower than the dialog, the page shows one column instead.
    const wide = matchMedia(`(min-width: ${width + 2 * margin}px)`);
    const update = () => dialog.classList.toggle('units', wide.matches);
    wide.addEventListener('change', update);
    update();
  }

  // The plan in the address: the ten texts in the fragment, under the keys
  // of quorvel-cli's JSON output, then the section's target, container and
  // margin where they are not the opening ones, UTF-8 and percent-encoded.
  function percentEncode(text) {
    let out = '';
    for (const byte of encoder.encode(text)) {
      const c = String.fromCharCode(byte);
      out += /[A-Za-z0-9._~-]/.test(c) ? c : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
    }
    return out;
  }
  function fragmentOfFields() {
    const parts = [...fields].map(([id, field]) => `${field.key}=${percentEncode(textOf(id))}`);
    const state = sectionState();
    const defaults = sectionDefaults();
    for (const key of sectionKeys) if (state[key] !== defaults[key]) parts.push(`${key}=${percentEncode(state[key])}`);
    return `#${parts.join('&')}`;
  }
  function idOfKey(key) {
    for (const [id, field] of fields) if (field.key === key) return id;
    return null;
  }

  // Written outside the change dispatch, at most every 250 ms (a browser
  // drops frequent address changes) and when the page goes away; a failure
  // to write it never touches the figures.
  let fragmentTimer = 0;
  let lastFragmentWrite = -Infinity;
  function scheduleFragment() {
    if (fragmentTimer) return;
    const wait = lastFragmentWrite + kFragmentInterval - performance.now();
    fragmentTimer = setTimeout(writeFragmentWhenDue, Math.max(1, Math.ceil(wait)));
  }
  function writeFragment() {
    clearTimeout(fragmentTimer);
    fragmentTimer = 0;
    try {
      const fragment = fragmentOfFields();
      lastFragmentWrite = performance.now();
      if (location.hash !== fragment) history.replaceState(history.state, '', fragment);
    } catch {
      // The address is the user's; the figures are in the fields.
    }
  }
  // A timer may fire a little early; the interval holds all the same.
  function writeFragmentWhenDue() {
    fragmentTimer = 0;
    if (performance.now() < lastFragmentWrite + kFragmentInterval) scheduleFragment();
    else writeFragment();
  }

  // key=value pairs in order, from the fragment's first 64 parts only, so
  // that no link can hold the page for long; a part that is no pair or does
  // not decode is skipped.
  function readFragment(hash) {
    const pairs = [];
    let start = hash.startsWith('#') ? 1 : 0;
    for (let read = 0; read < kMaxFragmentParts && start <= hash.length; ++read) {
      let end = hash.indexOf('&', start);
      if (end < 0) end = hash.length;
      const part = hash.slice(start, end);
      start = end + 1;
      const equals = part.indexOf('=');
      if (equals < 0) continue;
      try {
        pairs.push([decodeURIComponent(part.slice(0, equals)), decodeURIComponent(part.slice(equals + 1))]);
      } catch {
        // not UTF-8, or a broken escape
      }
    }
    return pairs;
  }

  // A fragment holding every edit field is a plan as the page writes it: its
  // texts are shown as they stand, the byte count with them, without
  // recalculating. Any other is a list of edits from the opening state, as
  // quorvel-cli applies its options. The section's keys set its state, the
  // opening one where they are missing; a container that is no profile is
  // ignored. Unknown keys are ignored.
  function applyFragment(hash) {
    const read = readFragment(hash);
    const state = sectionDefaults();
    for (const [key, text] of read) {
      if (key === 'container' ? fit.containers.some((profile) => profile.key === text) : sectionKeys.includes(key)) state[key] = text.slice(0, kMaxTextLength);
    }
    section.target.value = state.target;
    section.container.value = state.container;
    followContainer();
    section.margin.value = state.margin;
    syncMedium();
    applyFieldPairs(read.filter(([key]) => idOfKey(key) !== null));
    updateSection();
  }
  function applyFieldPairs(pairs) {
    const editKeys = [...fields.values()].filter((f) => f.editable).map((f) => f.key);
    const keys = new Set(pairs.map(([key]) => key));
    if (editKeys.every((key) => keys.has(key))) {
      const last = new Map(pairs);
      for (const [id, field] of fields) setText(id, (last.get(field.key) ?? '').slice(0, kMaxTextLength));
      return;
    }
    for (const id of fields.keys()) setText(id, '');
    callModule(() => exports.quorvel_fill_opening_figures());
    for (const [key, text] of pairs) {
      const id = idOfKey(key);
      if (fields.get(id).editable) writeField(id, text.slice(0, kMaxTextLength));
    }
  }

  // The script stands first in the body and builds the page, so that the
  // first paint already shows the opening figures; where it cannot run, the
  // page shows its <noscript> text instead.
  function start() {
    const main = document.createElement('main');
    const heading = document.createElement('h1');
    heading.textContent = document.title;
    message = document.createElement('p');
    message.className = 'message';
    message.id = 'failure';
    message.setAttribute('role', 'alert');
    const dialog = document.createElement('div');
    dialog.className = 'dialog';
    dialog.id = 'dialog';
    main.append(heading, message, dialog);
    document.body.append(main);

    try {
      compiled = new WebAssembly.Module(bytesOfBase64(document.getElementById('module').textContent));
      instantiate();
    } catch {
      message.textContent = 'This calculator needs WebAssembly, which this browser does not run here.';
      return;
    }
    failureText = data.failureText;
    message.lang = 'de';  // the failure message of the desktop dialogs
    const font = measureFont(dialog);
    placeControls(dialog, buildDialog(dialog), font);
    buildSection(main);

    applyFragment(location.hash);
    speak();
    addEventListener('hashchange', () => {
      applyFragment(location.hash);
      scheduleFragment();
      scheduleSpeech();
    });
    addEventListener('pagehide', () => {
      if (fragmentTimer) writeFragment();
    });

    const first = fields.values().next().value.element;
    first.focus();
    first.select();
  }

  start();
})();
