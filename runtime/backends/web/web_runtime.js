// The runtime's glue in the browser, part of every program's module.  It
// runs the program, sleeps its wait for a key until the page delivers one,
// traces the engine's stack traces into the frame records, and turns a trap
// into the program's run-time error.
//
// The page creates the module with a console: createProgram({webConsole}),
// where webConsole.draw(module, waiting) draws the screen (waiting: the
// program now waits for a key), and then calls start().

// Traces and a trap's stack reach as deep as a walk can (257 lines).
if (Error.stackTraceLimit < 300) Error.stackTraceLimit = 300;

// The wasm frames of a stack trace, innermost first: [function index, code
// offset]; the offset is that of the instruction running, for a caller the
// call.  Where the engine names a frame's function but not its instruction
// (JavaScriptCore), the offset is that of the function's first instruction.
function wasmFrames(stack) {
  const frames = [];
  const frame = /wasm-function\[(\d+)\](?::0x([0-9a-fA-F]+))?/;
  for (const line of String(stack).split('\n')) {
    const m = frame.exec(line);
    if (!m) continue;
    const func = Number(m[1]);
    const offset = m[2] !== undefined ? parseInt(m[2], 16) : (Module.functionStarts && Module.functionStarts[func]) || 0;
    frames.push([func, offset]);
  }
  return frames;
}

// Whether the engine's stack traces give a wasm frame's code offset
// ("wasm-function[1]:0x27", as V8 and SpiderMonkey write it) or only its
// function ("1@<?>:wasm-function[1]", JavaScriptCore): the trace of a call
// out of a module of one function, which calls its import.
function tracesGiveOffsets() {
  try {
    const bytes = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 2, 7, 1, 1, 101, 1, 102,
                                  0, 0, 3, 2, 1, 0, 7, 5, 1, 1, 103, 0, 1, 10, 6, 1, 4, 0, 16, 0, 11]);
    let stack = '';
    const probe = new WebAssembly.Instance(new WebAssembly.Module(bytes),
                                           {e: {f: () => { stack = String(new Error().stack); }}});
    probe.exports.g();
    return !/wasm-function\[1\]/.test(stack) || /wasm-function\[1\]:0x/.test(stack);
  } catch (error) {
    return true;
  }
}

// The offset of each function's first instruction (after its locals), by
// function index, read from the module's bytes.
function functionStartsOf(bytes) {
  let at = 8;
  const leb = () => {
    let value = 0, shift = 0, byte;
    do {
      byte = bytes[at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80);
    return value;
  };
  const skipName = () => {
    const length = leb();
    at += length;
  };
  const skipLimits = () => { if (bytes[at++] & 1) leb(); leb(); };
  const starts = [];
  let imported = 0;
  while (at < bytes.length) {
    const section = bytes[at++];
    const size = leb();
    const end = at + size;
    if (section === 2) {
      for (let count = leb(); count > 0; --count) {
        skipName();
        skipName();
        const kind = bytes[at++];
        if (kind === 0) { leb(); ++imported; }
        else if (kind === 1) { ++at; skipLimits(); }
        else if (kind === 2) skipLimits();
        else if (kind === 3) at += 2;
        else if (kind === 4) { ++at; leb(); }
      }
    } else if (section === 10) {
      const count = leb();
      for (let i = 0; i < count; ++i) {
        const bodyEnd = leb() + at;
        for (let locals = leb(); locals > 0; --locals) { leb(); ++at; }
        starts[imported + i] = at;
        at = bodyEnd;
      }
    }
    at = end;
  }
  return starts;
}

// Without offsets in the traces, the glue keeps where each function starts,
// from the module's bytes (the page's own, when it gives them), before the
// module is instantiated: by the page, when it instantiates its compiled
// code itself, or here.
if (!tracesGiveOffsets()) {
  const instantiateByPage = Module.instantiateWasm;
  Module.instantiateWasm = function (imports, receiveInstance) {
    getBinaryPromise().then((binary) => {
      Module.functionStarts = functionStartsOf(new Uint8Array(binary));
      if (instantiateByPage) return instantiateByPage(imports, receiveInstance);
      return WebAssembly.instantiate(binary, imports).then((result) => receiveInstance(result.instance));
    }).catch((reason) => abort(reason));
    return {};
  };
}

// Where CallProgramBody is: the function whose frame ends every trace.
Module.noteBodyCaller = function (stack) {
  const frames = wasmFrames(stack);
  if (frames.length > 0) Module.bodyCallerFunction = frames[0][0];
};

// Writes the code offsets of the wasm frames of a trace from frame skip on,
// up to and including CallProgramBody's, into offsets (capacity words);
// returns how many.
Module.traceWasmFrames = function (stack, offsets, capacity, skip) {
  const frames = wasmFrames(stack).slice(skip);
  let count = 0;
  // No destructuring here: emscripten's optimizer, which shrinks the
  // script after the link, prints it wrongly.
  for (const frame of frames) {
    if (count === capacity) break;
    HEAPU32[(offsets >> 2) + count++] = frame[1];
    if (frame[0] === Module.bodyCallerFunction) break;
  }
  return count;
};

// The trap that an error of the engine stands for, as the runtime numbers
// them (web/trap_table.h), from the messages that engines give; -1 for an
// error that is no trap.
const TrapMessages = [
  [/divide by zero|remainder by zero|division by zero/i, 1],
  [/divide result unrepresentable|integer overflow/i, 2],
  [/float unrepresentable|invalid conversion|trunc/i, 3],
  [/memory access out of bounds|index out of bounds|out of bounds memory access/i, 4],
  [/table|signature|null function|indirect call|call_indirect/i, 5],
  [/unreachable/i, 6],
];
function trapOf(error) {
  if (error instanceof WebAssembly.RuntimeError) {
    if (/^Aborted\(/.test(error.message)) return -1;
    for (const known of TrapMessages) if (known[0].test(error.message)) return known[1];
    return 0;
  }
  if (/call stack size exceeded|too much recursion/i.test(error && error.message)) return 7;
  return -1;
}

// The end of a run: {exitCode} when the program ended through the runtime,
// {error} when the engine's error could not be raised as a run-time error.
function outcomeOf(error) {
  if (error && error.name === 'ExitStatus') return {exitCode: error.status};
  const trap = trapOf(error);
  if (trap >= 0) {
    try {
      const buffer = Module._TraceBuffer();
      const traced = Module.traceWasmFrames(error.stack, buffer, 260, 0);
      Module._RaiseTrap(trap, traced);
    } catch (raised) {
      if (raised && raised.name === 'ExitStatus') return {exitCode: raised.status, trap: error};
      return {error: raised};
    }
  }
  return {error};
}

let keyWaiter = null;

function wakeProgram() {
  const wake = keyWaiter;
  keyWaiter = null;
  if (wake) wake();
}

// The program's wait for a key: text the page still has to type goes in
// first; otherwise the page draws, and the program sleeps until the next
// key event arrives.
Module.nextKeyEvent = function () {
  if (Module.webConsole.typeWaiting && Module.webConsole.typeWaiting(Module)) {
    return Promise.resolve();
  }
  Module.webConsole.draw(Module, true);
  return new Promise((resolve) => { keyWaiter = resolve; });
};

// A key event from the page (see KeyEvent in web_console.cpp); wakes the
// program when it waits.  False when the program's queue is full and the
// event was dropped.
Module.keyEvent = function (down, virtualKey, scanCode, character, state) {
  const queued = Module._KeyEvent(down ? 1 : 0, virtualKey, scanCode, character, state >>> 0) !== 0;
  wakeProgram();
  return queued;
};

// A character typed without a key of its own (see TypedCharacter in
// web_console.cpp): its key's press and release.  False when the queue has
// no room for them.
Module.typeCharacter = function (character) {
  const queued = Module._TypedCharacter(character) !== 0;
  if (queued) wakeProgram();
  return queued;
};

// Runs main; resolves with the run's outcome once the program has ended.
Module.start = function () {
  let running;
  try {
    running = Module.ccall('main', 'number', [], [], {async: true});
  } catch (error) {
    return Promise.resolve(outcomeOf(error));
  }
  return Promise.resolve(running).then(() => ({exitCode: 0}), outcomeOf).then((outcome) => {
    Module.webConsole.draw(Module, false);
    return outcome;
  });
};

// What the page reads to draw: views into the module's memory, no copies.
Module.screen = function () {
  const view = Module._ScreenViewForPage() >> 2;
  const columns = HEAP32[view], rows = HEAP32[view + 1];
  const capacity = HEAPU32[view + 7];
  return {
    columns, rows,
    cursorX: HEAP32[view + 2], cursorY: HEAP32[view + 3],
    cells: HEAPU8.subarray(HEAPU32[view + 4], HEAPU32[view + 4] + rows * columns * 2),
    changed: HEAPU8.subarray(HEAPU32[view + 5], HEAPU32[view + 5] + rows),
    scrolledTotal: HEAPU32[view + 6], scrolledCapacity: capacity,
    scrolled: HEAPU8.subarray(HEAPU32[view + 8], HEAPU32[view + 8] + capacity * columns * 2),
  };
};

Module.screenDrawn = function () { Module._ScreenDrawn(); };

// The character each byte shows, from the runtime's own table.
Module.glyphs = function () {
  const glyphs = [];
  for (let b = 0; b < 256; ++b) glyphs.push(String.fromCodePoint(Module._DisplayCharacter(b)));
  return glyphs;
};
