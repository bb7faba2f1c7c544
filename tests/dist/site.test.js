// The web archive as a user gets it: unpacked into an empty folder, it
// holds one folder named after it, the site; served from there, perimeter
// gives its result and a run-time error report whose addresses the
// README's own command turns into routines and source lines.  Opened from
// file://, as a downloaded folder is, the same dialogue runs.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';

const Dist = process.env.RTL_DIST_DIR || '';
const Suffix = '-web.tar.gz';

// The web archive named in SHA256SUMS, or ''.
function webArchive() {
  if (!existsSync(`${Dist}/SHA256SUMS`)) return '';
  const names = readFileSync(`${Dist}/SHA256SUMS`, 'utf8').split('\n').map((line) => line.split(/\s+/)[1]);
  return names.find((name) => name && name.endsWith(Suffix)) || '';
}

const archive = webArchive();
const folder = mkdtempSync(join(tmpdir(), 'dist-site.'));
process.on('exit', () => rmSync(folder, {recursive: true, force: true}));
const top = archive.slice(0, -'.tar.gz'.length);
if (archive) {
  execFileSync('tar', ['-xzf', `${Dist}/${archive}`, '-C', folder]);
  // The browser tests' support serves this folder.
  process.env.RTL_WEB_SITE = join(folder, top);
}
const {ConsolePage, reportOf, skipReason, startBrowser} = await import('../web/support/browser.js');

let skip = archive ? skipReason() : 'browser tests skipped: dist/ has no web archive (./run dist skipped it)';
if (skip) console.log(skip);

const Rows = ['Enter width =  5', 'Enter height =  3', 'Perimeter = 16', 'Enter width =  40000'];

// perimeter's dialogue in the page: the result, a key, then the width out
// of range; gives the report's addresses.
async function runPerimeter(page) {
  await page.type('5\r3\r');
  assert.deepEqual((await page.screen()).slice(0, 3), Rows.slice(0, 3));
  await page.press('Space');
  await page.type('40000\r');
  const screen = await page.screen();
  assert.deepEqual(screen.slice(0, 4), Rows);
  const report = reportOf(screen);
  assert.ok(report, 'a report on the screen');
  const first = report[0].match(/^Runtime error 201 at \$([0-9A-F]{8})$/);
  assert.ok(first, `first line "${report[0]}"`);
  assert.equal(report[1], `  $${first[1]}`);
  assert.equal(report.at(-1), '');
  assert.equal((await page.stats()).exitCode, 201);
  assert.deepEqual(page.errors, []);
  return [first[1], ...report.slice(2, -1).map((line) => line.trim().slice(1))];
}

describe('the web download', {skip: skip || false}, () => {
  let session;
  before(async () => { session = await startBrowser(); });
  after(async () => { await session?.close(); });

  test('one folder named after the archive, the site in it, and a README', () => {
    assert.deepEqual(readdirSync(folder), [top]);
    const files = readdirSync(join(folder, top));
    for (const file of ['README.txt', 'index.html', 'programs']) assert.ok(files.includes(file), file);
    // The five programs, and no test program of the browser tests.
    const programs = new Set(readdirSync(join(folder, top, 'programs')).map((file) => file.replace(/\..*$/, '')));
    assert.deepEqual([...programs].sort(), ['division', 'naturals', 'perimeter', 'table', 'weight']);
    for (const name of programs) assert.ok(existsSync(join(folder, top, 'programs', `${name}.wasm`)), name);
  });

  test('served: perimeter\'s result and report, the addresses named by the README\'s command', async () => {
    const page = await ConsolePage.open(session, 'perimeter');
    let addresses;
    try {
      addresses = await runPerimeter(page);
    } finally {
      await page.close();
    }
    const readme = readFileSync(join(folder, top, 'README.txt'), 'utf8');
    const command = readme.split('\n').find((line) => line.includes('wasm-line '));
    assert.ok(command, 'the README names wasm-line');
    const [tool, ...args] = command.trim().replace(/ [0-9A-F]{8}( [0-9A-F]{8})*$/, '').split(' ');
    const out = execFileSync(join(Dist, tool), [...args, ...addresses], {cwd: Dist, encoding: 'utf8'});
    const lines = out.trim().split('\n');
    assert.match(lines[0], /^[0-9A-F]{8} ProgramBody\(\) .*programs\/1-perimeter\.cpp:\d+/);
    assert.match(lines[1], /^[0-9A-F]{8} CallProgramBody/);
  });

  test('from file://: the same dialogue', async () => {
    const url = pathToFileURL(join(folder, top, 'index.html')).href;
    const page = await ConsolePage.visit(session, `${url}?program=perimeter`);
    await page.settled();
    try {
      await runPerimeter(page);
    } finally {
      await page.close();
    }
  });
});
