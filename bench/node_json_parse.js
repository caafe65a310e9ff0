// Times Node's bare JSON.parse of a file (the reference for the map load budget).
//   node bench/node_json_parse.js FILE
const fs = require('fs');
const text = fs.readFileSync(process.argv[2], 'utf8');
for (let i = 0; i < 5; i++) JSON.parse(text);  // warm up
const runs = 30;
const times = [];
for (let i = 0; i < runs; i++) {
  const t0 = process.hrtime.bigint();
  JSON.parse(text);
  times.push(Number(process.hrtime.bigint() - t0) / 1e6);
}
times.sort((a, b) => a - b);
console.log(`JSON.parse ${(text.length / 1e6).toFixed(1)} MB: median ${times[runs >> 1].toFixed(2)} ms, min ${times[0].toFixed(2)} ms`);
