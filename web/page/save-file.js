// @ts-check
// Where a file made here goes: a Save link to the file held in memory, or
// straight into a file the user chooses (the File System Access API); the
// preview plays it from the same object URL.
import { section } from './fit-section.js';
import { clearPreview, leavePreviewOut, showPreview } from './preview.js';

let saved = null; // the object URL of the file offered or written

export const canWriteFiles = () => typeof window.showSaveFilePicker === 'function';

export function offer(name, blob) {
  if (saved) URL.revokeObjectURL(saved);
  saved = URL.createObjectURL(blob);
  section.save.href = saved;
  section.save.download = name;
  section.save.textContent = `Save ${name}`;
  section.save.hidden = false;
  showPreview(saved, new File([blob], name, { type: blob.type }));
}
// A file written through the save picker is not held in memory: the
// preview reads it back from the disk where the browser lets it.
export async function offerWritten(handle) {
  let file;
  try {
    file = await handle.getFile();
  } catch (error) {
    leavePreviewOut(
      `No preview: this browser does not let the page read "${handle.name}" back (${error}); open it to watch it.`,
    );
    return;
  }
  if (saved) URL.revokeObjectURL(saved);
  saved = URL.createObjectURL(file);
  showPreview(saved, file);
}
export function clearOffer() {
  clearPreview();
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
export function pickFile(name) {
  try {
    return Promise.resolve(window.showSaveFilePicker({ suggestedName: name }));
  } catch (error) {
    return Promise.reject(error);
  }
}
// Whether the file chosen is the video read: the same name, size and time,
// or the video no longer readable, as once the picker emptied it (a save
// picker empties the file it gives).
export async function isFileRead(handle, file) {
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
