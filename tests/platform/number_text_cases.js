// Writes number_text_cases.inc: doubles (as their bits) with the text a
// script engine gives them through String(x). Run with node:
//   node tests/platform/number_text_cases.js > tests/platform/number_text_cases.inc
let seed = 12345;
function next() {  // a small fixed generator, so the table is the same every run
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
const values = [
  1e-7, 1e-6, 9.999999999999999e-7, 1.5e-7, 123e-20, 5.9604644775390625e-8, 1e20, 1e21, 9.999999999999999e20,
  123456789012345680000, 0.1, 0.2, 0.1 + 0.2, 1 / 3, 2 / 3, 100, 236, 5, 0.5, 2 ** 53, 2 ** 53 + 2, 2 ** 63,
  Number.MIN_VALUE, Number.MAX_VALUE, 2.2250738585072014e-308, Number.EPSILON, 146.66666666666666, 1e-300, 1e300,
  -0.000001, -1e-7, -1.5, -1e21, 4.35, 0.000123, 1234.5678, 1.7976931348623157e308, 5e-324, 0.3, 7.0e-10,
];
for (let e = -30; e <= 30; e++)
  for (let i = 0; i < 5; i++) {
    const m = next() * 10;
    values.push(m * Math.pow(10, e));
    if (i === 0) values.push(-m * Math.pow(10, e));
    if (i === 1) values.push(Math.round(m * 1000) * Math.pow(10, e));
  }
for (let i = 0; i < 40; i++) values.push(next());   // like the feeds' cache-busting draws
for (let i = 0; i < 20; i++) values.push(next() * 1e-7);
const buf = new DataView(new ArrayBuffer(8));
console.log('// Written by number_text_cases.js: a double\'s bits and String(x).');
for (const v of values) {
  buf.setFloat64(0, v);
  console.log(`{0x${buf.getBigUint64(0).toString(16).padStart(16, '0')}ULL, "${String(v)}"},`);
}
