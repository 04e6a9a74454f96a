// The page paints its maker first and starts its calculator after: what
// reads the calculator waits for it here. Started means its byte count is
// built (with its texts, in the same task), or its failure message is
// shown; a page without script (no maker) has nothing to wait for.
export function calculatorStarted(page) {
  return page.waitForFunction(
    () =>
      !document.getElementById('fit') ||
      document.querySelector('#dialog input') !== null ||
      Boolean(document.getElementById('failure')?.textContent),
  );
}
