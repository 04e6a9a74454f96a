// @ts-check
// Written at build time from the dialog's, the core's and the fit's tables
// (web/module/WritePageData.cpp): the dialog's size, caption and failure
// text, the letters whose run measures the font, the controls in template
// order, what the fit section offers, the order of each list of figures the
// module takes, and the words its JSON compares by, under their C++ names.
export const data = JSON.parse(document.getElementById('page-data').textContent);
export const { orders, words } = data;
