// @ts-check
// What runs once a change and every write it caused are done: the section's
// update, the address and the spoken texts; set by the page's start.
let listener = () => {};
export const onAfterChange = (run) => {
  listener = run;
};
export const afterChange = () => listener();
