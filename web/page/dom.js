// @ts-check
// The few DOM helpers every part of the page uses.

/**
 * @param {string} tag
 * @param {object} [properties]
 * @param {...(Node | string)} children
 */
export const create = (tag, properties = {}, ...children) => {
  const element = Object.assign(document.createElement(tag), properties);
  element.append(...children);
  return element;
};

// A text set only where it changed, so that a live region speaks only then.
export const show = (element, text) => {
  if (element.textContent !== text) element.textContent = text;
};

export function showList(list, texts) {
  if (
    list.childElementCount === texts.length &&
    [...list.children].every((item, i) => item.textContent === texts[i])
  )
    return;
  list.replaceChildren(...texts.map((text) => create('li', { textContent: text })));
}
