// Run-time errors in the page: the four-line report in the console, the exit
// code on the page, addresses that repeat from run to run and name their
// source line, and wasm traps raised as the run-time errors of the faults
// they stand for (a test program of the wasm build, fault_cases).
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync} from 'node:fs';
import {fileURLToPath} from 'node:url';
import {ConsolePage, Site, reportOf, skipReason, startBrowser} from './support/browser.js';

const skip = skipReason();
if (skip) console.log(skip);

const WasmLine = fileURLToPath(new URL('../../web/wasm-line', import.meta.url));

// llvm-symbolizer comes with emscripten (Debian's llvm); without it the
// source lines are not checked, and the tests say so.
const symbolizer = ['llvm-symbolizer', 'llvm-symbolizer-14'].some((name) => {
  try {
    execFileSync('sh', ['-c', `command -v ${name}`], {stdio: 'ignore'});
    return true;
  } catch {
    return false;
  }
});
if (!skip && !symbolizer) console.log('source lines not checked: llvm-symbolizer is missing');

// The routine and source line of each address, or null where
// llvm-symbolizer is missing.
function sourceLines(program, addresses) {
  if (!symbolizer) return null;
  const out = execFileSync(WasmLine, [`${Site}/programs/${program}.wasm`, ...addresses],
                           {encoding: 'utf8'});
  return out.trim().split('\n').map((line) => line.split(' ').slice(1).join(' '));
}

// The report's addresses, after checking its form: "Runtime error N at $X",
// "  $X", backtrace lines, an empty line.
function checkReport(report, error) {
  assert.ok(report, 'a report on the screen');
  const first = report[0].match(/^Runtime error (\d+) at \$([0-9A-F]{8})$/);
  assert.ok(first, `first line "${report[0]}"`);
  assert.equal(Number(first[1]), error);
  assert.equal(report[1], `  $${first[2]}`);
  const backtrace = report.slice(2, -1);
  for (const line of backtrace) assert.match(line, /^ {2}\$[0-9A-F]{8}$/);
  assert.equal(report.at(-1), '');
  return [first[2], ...backtrace.map((line) => line.slice(3))];
}

describe('run-time errors in the page', {skip: skip || false}, () => {
  let session;
  before(async () => { session = await startBrowser(); });
  after(async () => { await session?.close(); });

  for (const [typed, error] of [['40000\r', 201], ['abc\r', 106]]) {
    test(`perimeter with ${JSON.stringify(typed)}: report ${error}, exit code ${error}, the same address again`, async () => {
      const page = await ConsolePage.open(session, 'perimeter');
      try {
        await page.type(typed);
        const screen = await page.screen();
        assert.equal(screen[0], `Enter width =  ${typed.trim()}`);
        assert.ok(screen[1].startsWith('Runtime error '), 'the report starts below the echo');
        const report = reportOf(screen);
        assert.equal(report.length, 4, 'error, address, the body\'s caller, empty line');
        const addresses = checkReport(report, error);
        const stats = await page.stats();
        assert.equal(stats.exitCode, error);
        assert.match(await page.status(), new RegExp(`exit code ${error}`));

        await page.runAgain();
        await page.type(typed);
        assert.deepEqual(checkReport(reportOf(await page.screen()), error), addresses);

        const lines = sourceLines('perimeter', addresses);
        if (lines) {
          assert.match(lines[0], /^ProgramBody\(\) .*programs\/1-perimeter\.cpp:\d+/);
          assert.match(lines[1], /^CallProgramBody/);
        }
      } finally {
        await page.close();
      }
    });
  }

  const faults = existsSync(`${Site}/programs/fault_cases.wasm`) ? false : 'the wasm build has no test programs';
  // [key, run-time error, the routines that the report's lines name]
  const traps = [
    ['d', 200, ['Divide', 'ProgramBody', 'CallProgramBody']],
    ['o', 215, ['Divide', 'ProgramBody', 'CallProgramBody']],
    ['m', 216, ['Load', 'ProgramBody', 'CallProgramBody']],
    ['c', 216, ['ProgramBody', 'CallProgramBody']],
    ['u', 216, ['ProgramBody', 'CallProgramBody']],
    ['r', 202, ['Recurse', 'Recurse']],
    ['n', 201, ['Inner', 'Outer', 'ProgramBody', 'CallProgramBody']],
  ];
  for (const [key, error, routines] of traps) {
    test(`fault case ${key}: run-time error ${error}`, {skip: faults}, async () => {
      const page = await ConsolePage.open(session, 'fault_cases');
      try {
        await page.type(key);
        const report = reportOf(await page.screen());
        const addresses = checkReport(report, error);
        assert.equal((await page.stats()).exitCode, error);
        // A walk to the console writes at most 9 backtrace lines.
        assert.ok(report.length <= 3 + 9);
        const lines = sourceLines('fault_cases', addresses);
        if (!lines) return;
        const named = lines;
        for (let i = 0; i < routines.length; ++i) {
          assert.match(named[i], new RegExp(`\\b${routines[i]}\\(`), `line ${i + 1}: ${named[i]}`);
        }
        if (key === 'd') assert.match(lines[0], new RegExp(`fault_cases\\.cpp:${divisionLine()}:`));
      } finally {
        await page.close();
      }
    });
  }
});

// The line of the test program that divides.
function divisionLine() {
  const source = fileURLToPath(new URL('target/fault_cases.cpp', import.meta.url));
  const lines = execFileSync('cat', [source], {encoding: 'utf8'}).split('\n');
  return lines.findIndex((line) => line.includes('the division case')) + 1;
}
