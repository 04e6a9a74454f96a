// @ts-check
// A file dropped anywhere on the page is read as if chosen: it becomes the
// chooser's file, which then raises its change event. Text dropped into a
// field stays the browser's to handle.
const carriesFiles = (event) => Boolean(event.dataTransfer && event.dataTransfer.types.includes('Files'));

/** @param {HTMLInputElement} chooser */
export function acceptDrops(chooser) {
  const root = document.documentElement;
  addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault(); // else the browser opens the file in place of the page
    event.dataTransfer.dropEffect = 'copy';
    root.classList.add('dropping');
  });
  for (const type of ['dragleave', 'dragend'])
    addEventListener(type, () => root.classList.remove('dropping'));
  addEventListener('drop', (event) => {
    root.classList.remove('dropping');
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const { files } = event.dataTransfer;
    if (files.length === 0) return;
    chooser.files = files;
    chooser.dispatchEvent(new Event('change', { bubbles: true }));
  });
}
