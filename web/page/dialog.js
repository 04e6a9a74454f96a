// @ts-check
// The calculator dialog: its controls built from the dialog's table in the
// page data, placed in dialog units as the desktop dialogs convert them, and
// the two field operations the module imports. An edit field is an <input>,
// the byte count an <output>.
import { afterChange } from './changes.js';
import { dialogUnitsToPixels, fieldChanged, isNested } from './module.js';
import { data, words } from './page-data.js';

export const kMaxTextLength = 32767; // an edit field's default limit on the desktop

/** @type {Map<number, { key: string, element: HTMLInputElement | HTMLOutputElement, editable: boolean }>} */
export const fields = new Map(); // id -> the field, in template order

export function textOf(id) {
  const field = fields.get(id);
  if (!field) return '';
  return field.editable ? field.element.value : field.element.textContent;
}
export function setText(id, text) {
  const field = fields.get(id);
  if (!field) return false;
  if (field.editable) field.element.value = text;
  else field.element.textContent = text;
  return field.editable;
}
// Setting a value raises no event: a write raises the field's change event
// itself, even for an equal text, and it is handled before the write returns.
export function writeField(id, text) {
  if (setText(id, text)) fields.get(id).element.dispatchEvent(new Event('input', { bubbles: true }));
}
export function idOfKey(key) {
  for (const [id, field] of fields) if (field.key === key) return id;
  return null;
}
export const resultField = () => fields.get(data.controls.find((c) => c.set === words.controlSet.RESULT).id);

function onFieldInput(id) {
  fieldChanged(id);
  if (!isNested()) afterChange();
}

// Each set of the dialog's table as an element; the Exit button is left
// out, since a page cannot close itself, and its place stays empty.
const { controlSet: set } = words;
const kBuilders = {
  [set.GROUP]: (control) => {
    const element = document.createElement('fieldset');
    const legend = document.createElement('legend');
    legend.textContent = control.text;
    element.append(legend);
    return element;
  },
  [set.LABEL]: (control) => {
    const element = document.createElement('label');
    element.textContent = control.text;
    if (control.names) element.htmlFor = control.names;
    return element;
  },
  [set.FIELD]: (control) => {
    const element = document.createElement('input');
    element.type = 'text';
    element.id = element.name = control.key;
    element.maxLength = kMaxTextLength;
    element.autocomplete = 'off';
    element.spellcheck = false;
    element.setAttribute('autocapitalize', 'off');
    element.setAttribute('autocorrect', 'off');
    if (control.accessibleName) element.setAttribute('aria-label', control.accessibleName);
    element.addEventListener('input', () => onFieldInput(control.id));
    return element;
  },
  // It changes at every keystroke: the live region beside it speaks its
  // text once typing pauses.
  [set.RESULT]: (control) => {
    const element = document.createElement('output');
    element.id = control.key;
    element.setAttribute('aria-live', 'off');
    return element;
  },
  [set.NOTE]: (control) => Object.assign(document.createElement('p'), { textContent: control.text }),
  [set.CONTACT]: (control) => Object.assign(document.createElement('p'), { textContent: control.text }),
};

// The controls in template order. A control that lies inside a group box
// goes into that box's fieldset.
export function buildDialog(dialog) {
  const controls = data.controls.map((control) => ({ ...control }));
  const groups = [];
  const inside = (c, g) =>
    c.x >= g.x && c.y >= g.y && c.x + c.width <= g.x + g.width && c.y + c.height <= g.y + g.height;
  for (const control of controls) {
    const build = kBuilders[control.set];
    if (!build) continue;
    const element = build(control);
    element.className = control.set.toLowerCase();
    if (control.key) fields.set(control.id, { key: control.key, element, editable: control.editable });
    const group = groups.findLast((g) => inside(control, g.control));
    control.element = element;
    control.group = group;
    (group ? group.element : dialog).append(element);
    if (control.set === set.GROUP) groups.push({ control, element });
  }
  return controls;
}

// Dialog units as the desktop dialogs convert them, by the module, from
// the page font's run of letters and its height, measured in whole pixels
// in the empty dialog, before there is more to lay out.
export function measureFont(dialog) {
  const probe = document.createElement('span');
  probe.className = 'probe';
  probe.textContent = data.baseUnitLetters;
  dialog.append(probe);
  const box = probe.getBoundingClientRect();
  probe.remove();
  return {
    letterRunWidth: Math.round(box.width),
    fontHeight: Math.round(box.height),
    margin: Math.ceil(parseFloat(getComputedStyle(dialog.closest('main')).paddingLeft)), // the page's margin either side
  };
}
export function placeControls(dialog, controls, { letterRunWidth, fontHeight, margin }) {
  const toX = (units) => dialogUnitsToPixels(units, 0, letterRunWidth, fontHeight);
  const toY = (units) => dialogUnitsToPixels(units, 1, letterRunWidth, fontHeight);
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
    place(
      control.element,
      toX(control.x) - originX,
      toY(control.y) - originY,
      toX(control.width),
      toY(control.height),
    );
  }
  const width = toX(data.dialog.width);
  place(dialog, 0, 0, width, toY(data.dialog.height));
  dialog.parentElement.style.setProperty('--dialog-width', `${width}px`);
  // Narrower than the dialog, or on a touch screen, whose finger needs
  // rows higher than the dialog's, the page shows one column instead.
  const wide = matchMedia(`(min-width: ${width + 2 * margin}px) and (pointer: fine)`);
  const update = () => dialog.classList.toggle('units', wide.matches);
  wide.addEventListener('change', update);
  update();
}
