// @ts-check
// A video that already fits, its tracks copied into the chosen row's
// container as they are: the library transcodes a track only where asked,
// or where the container cannot hold its codec, which the fit's rule has
// ruled out; a track it would drop fails the copy. The file is held in
// memory, as an encode's is.
import { BufferTarget, Conversion, Input, Output } from 'mediabunny';
import { fileSource } from './file-source.js';
import { kOutputFormats, kReadFormats } from './formats.js';

/**
 * @param {{ file: File, muxer: string }} request
 * @param {import('../shared/requests.js').Serving} serving
 */
export async function remuxSource({ file, muxer }, serving) {
  let input = null;
  try {
    const { source } = await fileSource(file, serving);
    input = new Input({ source, formats: kReadFormats });
    const { format, mimeType } = kOutputFormats[muxer];
    const target = new BufferTarget();
    const output = new Output({ format: format(), target });
    // Forced: a track that cannot be copied is dropped (and then refused here), never encoded.
    const conversion = await Conversion.init({
      input,
      output,
      copy: { mode: 'forced' },
      showWarnings: false,
    });
    if (!conversion.isValid || conversion.discardedTracks.length > 0)
      return { failed: 'a track cannot be copied as it is' };
    await conversion.execute();
    if (!target.buffer) return { failed: 'nothing was written' };
    return { remuxed: new Blob([target.buffer], { type: mimeType }) };
  } catch (error) {
    return { failed: String(error && error.message ? error.message : error) };
  } finally {
    input?.dispose();
  }
}
