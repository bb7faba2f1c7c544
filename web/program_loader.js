// Loads each program of the page once: its script, which registers the
// module's factory (consolePrograms[NAME]), and its code, compiled once;
// every run instantiates the compiled code anew (and is given its bytes,
// which the runtime's glue reads where an engine's stack traces lack code
// offsets).  Over http the code comes from programs/NAME.wasm; a page
// opened from file:// can fetch no file, and takes it from
// programs/NAME.wasm.js, a script that holds it as base64.

const programs = new Map();  // name: the promise of {factory, code}

// Loads a script, unless what it defines is there already (registered()):
// the page's head may have loaded it before the page was parsed.
function loadScript(src, registered = () => false) {
  return new Promise((resolve, reject) => {
    if (registered()) {
      resolve();
      return;
    }
    const script = document.createElement('script');
    script.src = src;
    script.onload = () => resolve();
    script.onerror = () => reject(new Error(`${src} could not be loaded`));
    document.head.append(script);
  });
}

function bytesOfBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function codeBytes(name) {
  if (window.location.protocol === 'file:') {
    await loadScript(`programs/${name}.wasm.js`);
    const code = self.consoleProgramCode[name];
    delete self.consoleProgramCode[name];
    return bytesOfBase64(code);
  }
  const response = await fetch(`programs/${name}.wasm`);
  if (!response.ok) throw new Error(`programs/${name}.wasm could not be loaded (${response.status})`);
  return new Uint8Array(await response.arrayBuffer());
}

async function compiledCode(name) {
  // The code the page's head fetched and compiled, when it is this program's.
  const early = self.consoleEarlyCode;
  if (early && early.name === name) {
    self.consoleEarlyCode = null;
    const [bytes, code] = await Promise.all([early.bytes, early.code]);
    return {bytes: new Uint8Array(bytes), code};
  }
  const bytes = await codeBytes(name);
  return {bytes, code: await WebAssembly.compile(bytes)};
}

async function scriptFactory(name) {
  const registered = () => Boolean(self.consolePrograms && self.consolePrograms[name]);
  await loadScript(`programs/${name}.js`, registered);
  const factory = self.consolePrograms && self.consolePrograms[name];
  if (!factory) throw new Error(`programs/${name}.js registered no program`);
  return factory;
}

// Starts loading a program, if it is not loaded already.
export function loadProgram(name) {
  let program = programs.get(name);
  if (!program) {
    program = Promise.all([scriptFactory(name), compiledCode(name)])
        .then(([factory, {bytes, code}]) => ({factory, bytes, code}));
    programs.set(name, program);
    program.catch(() => programs.delete(name));  // a later pick tries again
  }
  return program;
}

// A new instance of a program's module, created with the options given.
export async function createProgram(name, options) {
  const {factory, bytes, code} = await loadProgram(name);
  return new Promise((resolve, reject) => {
    factory({
      ...options,
      wasmBinary: bytes,
      // At once where the engine lets a page (a small module, on the main
      // thread), so that the program starts in the same task.
      instantiateWasm(imports, receive) {
        let instance;
        try {
          instance = new WebAssembly.Instance(code, imports);
        } catch {
          WebAssembly.instantiate(code, imports).then((made) => receive(made, code), reject);
          return {};
        }
        receive(instance, code);
        return instance.exports;
      },
    }).then(resolve, reject);
  });
}
