// @ts-check
// The file made, played on the page before it is saved, beside its Save
// link, and handed to the system's share sheet where the browser shares
// files (phones).
import { create, show } from './dom.js';

const preview = {
  video: /** @type {HTMLVideoElement | null} */ (null),
  share: /** @type {HTMLButtonElement | null} */ (null),
  note: /** @type {HTMLParagraphElement | null} */ (null),
  file: /** @type {File | null} */ (null),
};

// The preview, the Save link given and the Share button, all hidden until a file is made.
export function buildPreview(save) {
  preview.video = create('video', { id: 'fit-preview', controls: true, preload: 'metadata', hidden: true });
  preview.video.setAttribute('playsinline', '');
  preview.video.setAttribute('aria-label', 'The file made');
  preview.share = create('button', { type: 'button', id: 'fit-share', textContent: 'Share', hidden: true });
  preview.share.addEventListener('click', shareFile);
  preview.note = create('p', { id: 'fit-preview-note', hidden: true });
  return create(
    'div',
    { className: 'fit-offer' },
    preview.video,
    create('div', { className: 'fit-offer-buttons' }, save, preview.share),
    preview.note,
  );
}

const canShare = (file) => {
  try {
    return typeof navigator.canShare === 'function' && navigator.canShare({ files: [file] });
  } catch {
    return false;
  }
};

/** Plays the file made from its object URL, which the caller owns. */
export function showPreview(url, file) {
  preview.file = file;
  preview.video.src = url;
  preview.video.hidden = false;
  preview.share.hidden = !canShare(file);
  showNote('');
}
// Where the page cannot read the file back, the line says so instead.
export function leavePreviewOut(why) {
  clearPreview();
  showNote(why);
}
export function clearPreview() {
  preview.file = null;
  if (preview.video.hasAttribute('src')) {
    preview.video.removeAttribute('src');
    preview.video.load(); // lets go of the file, whose URL is revoked next
  }
  preview.video.hidden = preview.share.hidden = true;
  showNote('');
}

function showNote(text) {
  show(preview.note, text);
  preview.note.hidden = text === '';
}

async function shareFile() {
  if (!preview.file) return;
  try {
    await navigator.share({ files: [preview.file] });
  } catch (error) {
    // Closing the share sheet is no failure.
    if (error && error.name !== 'AbortError') showNote(`This browser could not share the file (${error}).`);
  }
}
