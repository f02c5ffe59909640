// The web page in Firefox, driven through its own WebDriver BiDi (Playwright drives only its own
// build of Firefox): types the layout's key steps, compares the canvas pixel for pixel with the
// scripted run, reloads and finds the session resumed, and undoes to the previous "TK" prompt.
//   node --experimental-websocket firefox_check.mjs FIREFOX BASE_URL STEPS_FILE WORKDIR
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [firefoxPath, baseUrl, stepsFile, work] = process.argv.slice(2);

const Keys = { Enter: '\uE007', Ins: '\uE016', Del: '\uE017', Home: '\uE011', End: '\uE010', Left: '\uE012',
               Right: '\uE014', Up: '\uE013', Down: '\uE015', Backspace: '\uE003', Tab: '\uE004', Esc: '\uE00C' };
const Control = '\uE009';

function fail(text) {
  console.error(`FAIL: Firefox: ${text}`);
  process.exit(1);
}

const profile = path.join(work, 'firefox-profile');
fs.mkdirSync(profile, { recursive: true });
const firefox = spawn(firefoxPath, ['--headless', '--no-remote', '--profile', profile, '--remote-debugging-port=0',
                                    'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, HOME: work } });
const timer = setTimeout(() => { firefox.kill(); fail('timed out'); }, 60000);
let log = '';
const ended = () => fail(`Firefox ended before it listened: ${log}`);
const address = await new Promise((resolve) => {
  const listen = (data) => {
    log += data;
    const match = log.match(/WebDriver BiDi listening on (ws:\/\/\S+)/);
    if (match) {
      firefox.stderr.off('data', listen);
      firefox.off('exit', ended);
      resolve(match[1]);
    }
  };
  firefox.stderr.on('data', listen);
  firefox.on('exit', ended);
});

const socket = new WebSocket(`${address}/session`);
await new Promise((resolve, reject) => { socket.onopen = resolve; socket.onerror = reject; });
let lastId = 0;
const waiting = new Map();
socket.onmessage = (event) => {
  const message = JSON.parse(event.data);
  if (message.id !== undefined && waiting.has(message.id)) {
    waiting.get(message.id)(message);
    waiting.delete(message.id);
  }
};
async function send(method, params) {
  const id = ++lastId;
  const answer = await new Promise((resolve) => { waiting.set(id, resolve); socket.send(JSON.stringify({ id, method, params })); });
  if (answer.type !== 'success') fail(`${method}: ${JSON.stringify(answer)}`);
  return answer.result;
}

await send('session.new', { capabilities: {} });
const context = (await send('browsingContext.getTree', {})).contexts[0].context;
async function evaluate(expression) {
  const result = await send('script.evaluate', { expression, target: { context }, awaitPromise: true });
  if (result.type !== 'success') fail(`${expression.slice(0, 60)}: ${JSON.stringify(result)}`);
  return result.result.value;
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function keys(values) {
  const actions = [];
  for (const value of values) {
    if (value.startsWith(Control)) {
      actions.push({ type: 'keyDown', value: Control }, { type: 'keyDown', value: value.slice(1) },
                   { type: 'keyUp', value: value.slice(1) }, { type: 'keyUp', value: Control });
    } else {
      actions.push({ type: 'keyDown', value }, { type: 'keyUp', value });
    }
  }
  await send('input.performActions', { context, actions: [{ type: 'key', id: 'keyboard', actions }] });
}
async function load() {
  await send('browsingContext.navigate', { context, url: `${baseUrl}/site/index.html`, wait: 'complete' });
  for (let i = 0; i < 100; ++i) {
    if (await evaluate("document.getElementById('message').textContent === '' && document.querySelector('canvas').style.height !== ''")) return;
    await sleep(100);
  }
  fail(`the page did not start: "${await evaluate("document.getElementById('message').textContent")}"`);
}
// How the canvas differs from a PNG of the server ('' when every pixel is the same).
async function differs(png) {
  return evaluate(`(async () => {
    const image = new Image();
    image.src = ${JSON.stringify(`${baseUrl}/${png}`)};
    await image.decode();
    const canvas = document.querySelector('canvas');
    if (canvas.width !== image.width || canvas.height !== image.height) return 'canvas ' + canvas.width + 'x' + canvas.height;
    const scratch = document.createElement('canvas');
    scratch.width = image.width;
    scratch.height = image.height;
    const scratchContext = scratch.getContext('2d');
    scratchContext.drawImage(image, 0, 0);
    const want = scratchContext.getImageData(0, 0, image.width, image.height).data;
    const have = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) ++differing;
    }
    return differing === 0 ? '' : differing + ' pixels differ';
  })()`);
}
async function waitForMatch(png, what) {
  let last = '';
  for (let attempt = 0; attempt < 100; ++attempt) {
    last = await differs(png);
    if (last === '') return;
    await sleep(100);
  }
  fail(`${what}: the canvas differs from the scripted run (${last})`);
}

const started = Date.now();
await load();
console.log(`Firefox: the page started in ${Date.now() - started} ms`);
let burst = false;
for (const line of fs.readFileSync(stepsFile, 'utf8').split('\n')) {
  if (line === '') continue;
  const space = line.indexOf(' ');
  const kind = space < 0 ? line : line.slice(0, space);
  const value = space < 0 ? '' : line.slice(space + 1);
  if (kind === 'burst') burst = true;
  if (kind === 'text') await keys([...value]);
  if (kind === 'key') {
    const name = value.replace(/^Ctrl\+/, '');
    if (!Keys[name]) fail(`no WebDriver key for {${value}}`);
    await keys([value.startsWith('Ctrl+') ? Control + Keys[name] : Keys[name]]);
    if (!burst && name === 'Enter') await sleep(300);
  }
}
await waitForMatch('expected.png', 'after the layout');
console.log('Firefox: after the layout, the canvas matches the scripted run pixel for pixel');
await load();
await waitForMatch('expected.png', 'after a reload');
await keys([`${Control}z`]);
await waitForMatch('undone.png', 'after Ctrl+Z');
await keys([`${Control}y`]);
await waitForMatch('expected.png', 'after Ctrl+Y');
console.log('Firefox: a reload resumed the session; undo and redo matched the scripted runs');
clearTimeout(timer);
socket.close();
firefox.kill();
