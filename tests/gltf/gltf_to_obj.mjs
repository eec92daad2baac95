// node gltf_to_obj.mjs MODEL.glb OUT.obj [MODEL.glb OUT.obj]...
//
// Reads a .glb with three.js's GLTFLoader and writes what it draws, in
// world space, as OBJ `v`, `f`, `l` and `p` lines, node by node and
// primitive by primitive: the form the Coin comparison reads, so that a
// glTF file is judged against the reference library as the OBJ is.
// Textures are not decoded (no image decoder under node): their loading is
// cut short, which leaves the geometry as it is.
import fs from 'fs';
import { createRequire } from 'module';

const modules = process.env.KORVEL_NPM_DIR + '/node_modules/';
const three = await import(modules + 'three/build/three.module.js');
const { GLTFLoader } = await import(modules + 'three/examples/jsm/loaders/GLTFLoader.js');
void createRequire;

async function Convert(input, output) {
const bytes = fs.readFileSync(input);
const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
const loader = new GLTFLoader();
// Images stay undecoded: the geometry is what is compared.
loader.register((parser) => ({ name: 'korvel_no_images', loadTexture: () => Promise.resolve(null) }));
const gltf = await new Promise((resolve, reject) => loader.parse(buffer, '', resolve, reject));
gltf.scene.updateMatrixWorld(true);

// Written in pieces: a large model's text is more than one string may hold.
const out = fs.openSync(output, 'w');
let lines = [];
const flush = () => {
  fs.writeSync(out, lines.join('\n') + '\n');
  lines = [];
};
let vertices = 0;
const corner = new three.Vector3();
gltf.scene.traverse((object) => {
  if (!object.isMesh && !object.isLine && !object.isPoints) return;
  const geometry = object.geometry;
  const position = geometry.getAttribute('position');
  const first = vertices + 1;
  for (let i = 0; i < position.count; ++i) {
    corner.fromBufferAttribute(position, i).applyMatrix4(object.matrixWorld);
    // binary32, as both other sides are.
    lines.push(`v ${Math.fround(corner.x)} ${Math.fround(corner.y)} ${Math.fround(corner.z)}`);
    if (lines.length >= 65536) flush();
  }
  vertices += position.count;
  const index = geometry.getIndex();
  const at = (i) => first + (index ? index.getX(i) : i);
  const count = index ? index.count : position.count;
  if (object.isMesh) {
    for (let i = 0; i + 2 < count; i += 3) {
      lines.push(`f ${at(i)} ${at(i + 1)} ${at(i + 2)}`);
      if (lines.length >= 65536) flush();
    }
  } else if (object.isLineSegments) {
    for (let i = 0; i + 1 < count; i += 2) lines.push(`l ${at(i)} ${at(i + 1)}`);
  } else if (object.isLine) {
    for (let i = 0; i + 1 < count; ++i) lines.push(`l ${at(i)} ${at(i + 1)}`);
  } else {
    for (let i = 0; i < count; ++i) lines.push(`p ${at(i)}`);
  }
  flush();
});
fs.closeSync(out);
}

const files = process.argv.slice(2);
let failed = 0;
for (let i = 0; i + 1 < files.length; i += 2) {
  try {
    await Convert(files[i], files[i + 1]);
  } catch (error) {
    console.log(`${files[i]}: three.js cannot read it: ${error}`);
    ++failed;
  }
}
process.exit(failed ? 1 : 0);
