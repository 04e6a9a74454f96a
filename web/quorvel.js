'use strict';
// The calculator dialog as a web page: builds the controls from the dialog's
// table in the module, moves the fields' texts in and out of the module and
// raises their change events. It holds no figure and computes nothing.
(() => {
  const kMaxTextLength = 32767;  // an edit field's default limit on the desktop
  const kFragmentInterval = 250;  // ms between two writes of the address
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  const fields = new Map();  // id -> { key, element }, in template order
  let message = null;  // where a failure is shown
  let compiled = null;
  let exports = null;
  let staged = new Uint8Array(0);

  // The two field operations, as the module imports them.
  function textOf(id) {
    const field = fields.get(id);
    if (!field) return '';
    return field.element.tagName === 'INPUT' ? field.element.value : field.element.textContent;
  }
  function setText(id, text) {
    const field = fields.get(id);
    if (!field) return false;
    if (field.element.tagName !== 'INPUT') {
      field.element.textContent = text;
      return false;
    }
    field.element.value = text;
    return true;
  }
  // Setting a value raises no event: a write raises the field's change event
  // itself, even for an equal text, and it is handled before the write returns.
  function writeField(id, text) {
    if (setText(id, text)) fields.get(id).element.dispatchEvent(new Event('input', { bubbles: true }));
  }
  const bytesAt = (pointer, length) => new Uint8Array(exports.memory.buffer, pointer >>> 0, length >>> 0);
  const imports = {
    quorvel: {
      field_text_length(id) {
        staged = encoder.encode(textOf(id));
        return staged.length;
      },
      field_text_copy(id, destination) {
        bytesAt(destination, staged.length).set(staged);
      },
      field_text_write(id, pointer, length) {
        writeField(id, decoder.decode(bytesAt(pointer, length)));
      },
    },
  };

  function instantiate() {
    exports = null;  // a trapped instance is never called again
    exports = new WebAssembly.Instance(compiled, imports).exports;
    exports._initialize();
  }

  function cString(pointer) {
    const memory = new Uint8Array(exports.memory.buffer);
    const start = pointer >>> 0;
    return decoder.decode(memory.subarray(start, memory.indexOf(0, start)));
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
    if (depth === 0) scheduleFragment();
  }

  // The controls in template order. A control that lies inside a group box
  // goes into that box's fieldset; the Exit button is left out, since a page
  // cannot close itself, and its place stays empty.
  function buildDialog(dialog) {
    const count = exports.quorvel_control_count();
    const controls = [];
    for (let i = 0; i < count; ++i) {
      controls.push({
        id: exports.quorvel_control_id(i),
        set: cString(exports.quorvel_control_style_set(i)),
        x: exports.quorvel_control_x(i),
        y: exports.quorvel_control_y(i),
        width: exports.quorvel_control_width(i),
        height: exports.quorvel_control_height(i),
        text: cString(exports.quorvel_control_text(i)),
        key: cString(exports.quorvel_field_key(exports.quorvel_control_id(i))),
      });
    }
    const groups = [];
    const inside = (c, g) => c.x >= g.x && c.y >= g.y && c.x + c.width <= g.x + g.width && c.y + c.height <= g.y + g.height;
    controls.forEach((control, index) => {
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
          const next = controls[index + 1];
          if (next && next.key) element.htmlFor = next.key;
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
          element.addEventListener('input', () => onFieldInput(control.id));
          break;
        case 'RESULT':
          element = document.createElement('output');
          element.id = control.key;
          break;
        case 'NOTE':
        case 'CONTACT':
          element = document.createElement('p');
          element.textContent = control.text;
          break;
        default:  // EXIT
          return;
      }
      element.className = control.set.toLowerCase();
      if (control.key) fields.set(control.id, { key: control.key, element });
      const group = groups.findLast((g) => inside(control, g.control));
      control.element = element;
      control.group = group;
      (group ? group.element : dialog).append(element);
      if (control.set === 'GROUP') groups.push({ control, element });
    });
    return controls;
  }

  // Dialog units as the desktop dialogs convert them: a horizontal unit is a
  // quarter of the font's average letter width, a vertical one an eighth of
  // its height; each value is converted on its own and rounded as MulDiv does.
  // Measured in the empty dialog, before there is more to lay out.
  function measureFont(dialog) {
    const probe = document.createElement('span');
    probe.className = 'probe';
    probe.textContent = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz';
    dialog.append(probe);
    const box = probe.getBoundingClientRect();
    probe.remove();
    return {
      baseX: Math.floor((Math.round(box.width) + 26) / 52),
      baseY: Math.round(box.height),
      margin: Math.ceil(dialog.getBoundingClientRect().left),  // the page's margin either side
    };
  }
  function placeControls(dialog, controls, { baseX, baseY, margin }) {
    const toX = (units) => Math.floor((units * baseX + 2) / 4);
    const toY = (units) => Math.floor((units * baseY + 4) / 8);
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
    const width = toX(exports.quorvel_dialog_width());
    place(dialog, 0, 0, width, toY(exports.quorvel_dialog_height()));
    // Narrower than the dialog, the page shows one column instead.
    const wide = matchMedia(`(min-width: ${width + 2 * margin}px)`);
    const update = () => dialog.classList.toggle('units', wide.matches);
    wide.addEventListener('change', update);
    update();
  }

  // The plan in the address: the ten texts in the fragment, under the keys
  // of quorvel-cli's JSON output, UTF-8 and percent-encoded.
  function percentEncode(text) {
    let out = '';
    for (const byte of encoder.encode(text)) {
      const c = String.fromCharCode(byte);
      out += /[A-Za-z0-9._~-]/.test(c) ? c : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
    }
    return out;
  }
  function fragmentOfFields() {
    return `#${[...fields].map(([id, field]) => `${field.key}=${percentEncode(textOf(id))}`).join('&')}`;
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

  // key=value pairs in order; a pair that does not decode is skipped.
  function readFragment(hash) {
    const pairs = [];
    for (const part of hash.replace(/^#/, '').split('&')) {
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
  // quorvel-cli applies its options. Unknown keys are ignored.
  function applyFragment(hash) {
    const pairs = readFragment(hash).filter(([key]) => idOfKey(key) !== null);
    const editKeys = [...fields.values()].filter((f) => f.element.tagName === 'INPUT').map((f) => f.key);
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
      if (fields.get(id).element.tagName === 'INPUT') writeField(id, text.slice(0, kMaxTextLength));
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
      const source = atob(document.getElementById('module').textContent.trim());
      const bytes = new Uint8Array(source.length);
      for (let i = 0; i < source.length; ++i) bytes[i] = source.charCodeAt(i);
      compiled = new WebAssembly.Module(bytes);
      instantiate();
    } catch {
      message.textContent = 'This calculator needs WebAssembly, which this browser does not run here.';
      return;
    }
    failureText = cString(exports.quorvel_failure_text());
    message.lang = 'de';  // the failure message of the desktop dialogs
    const font = measureFont(dialog);
    placeControls(dialog, buildDialog(dialog), font);

    applyFragment(location.hash);
    addEventListener('hashchange', () => {
      applyFragment(location.hash);
      scheduleFragment();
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
