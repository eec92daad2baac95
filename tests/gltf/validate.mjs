// node validate.mjs FILE...
//
// Runs the Khronos glTF validator on each .glb or .gltf (its .bin and
// images read from beside it) and prints every error and warning; exits 1
// when there is one. Infos and hints are not faults.
import { createRequire } from 'module';
import fs from 'fs';
import path from 'path';
const require = createRequire(process.env.KORVEL_NPM_DIR + '/node_modules/');
const validator = require('gltf-validator');
let bad = 0;
for (const file of process.argv.slice(2)) {
  const bytes = new Uint8Array(fs.readFileSync(file));
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    maxIssues: 20,
    externalResourceFunction: (uri) => new Promise((resolve, reject) => {
      try { resolve(new Uint8Array(fs.readFileSync(path.join(path.dirname(file), decodeURIComponent(uri))))); }
      catch (e) { reject(e.toString()); }
    }),
  });
  const issues = report.issues.messages.filter((m) => m.severity <= 1);
  if (issues.length > 0) {
    bad++;
    for (const m of issues) console.log(`${file}: ${m.severity == 0 ? 'error' : 'warning'}: ${m.code} ${m.message} ${m.pointer ?? ''}`);
  }
}
console.log(`${process.argv.length - 2} files, ${bad} with errors or warnings`);
process.exit(bad ? 1 : 0);
