// Drives the web page in the system's Chromium: types the key steps (from key_steps in
// tests/e2e/e2e_common.sh) and compares the canvas, pixel for pixel, with the scripted run's
// screen image; checks the controls, the crisp 4:3 placement, the speeds of fast forward, the
// screenshot download, the closure beside the canvas and the plan downloads, Open session asking
// before it replaces track and undone back past, the demo's end and a reload after it, the end by
// Ctrl+C and the start again, and the message shown when WebAssembly is missing.
//   node web_check.mjs PLAYWRIGHT_DIR CHROMIUM BASE_URL STEPS_FILE CIRCLE_STEPS_FILE WORKDIR TRAXPLOT LAYOUT_KEYS
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [playwrightDir, chromiumPath, baseUrl, stepsFile, circleSteps, work, traxplot, layoutKeys] = process.argv.slice(2);
const { chromium } = await import(path.join(playwrightDir, 'node_modules/playwright-core/index.mjs'));

const Labels = ['Full screen', 'Fast forward', 'Screenshot', 'Undo', 'Redo', 'Download session', 'Open session',
                'Plan SVG', 'Plan JSON', 'Print plan'];

class CheckFailure extends Error {}

function fail(text) {
  console.error(`FAIL: ${text}`);
  throw new CheckFailure(text);
}

function playwrightKey(name) {
  const named = { Enter: 'Enter', Ins: 'Insert', Del: 'Delete', Esc: 'Escape', Backspace: 'Backspace', Tab: 'Tab',
                  Home: 'Home', End: 'End', Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown',
                  'Ctrl+Left': 'Control+ArrowLeft', 'Ctrl+Right': 'Control+ArrowRight', 'Ctrl+End': 'Control+End',
                  'Ctrl+C': 'Control+c', 'Ctrl+Break': 'Control+Pause' };
  if (named[name]) return named[name];
  if (/^F([1-9]|10)$/.test(name)) return name;
  fail(`no browser key for {${name}}`);
}

// In the page: how many pixels of the canvas differ from a PNG (by address, or as base64).
async function canvasDiffers(page, png) {
  return page.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const canvas = document.querySelector('canvas');
    if (canvas.width !== image.width || canvas.height !== image.height) {
      return `canvas ${canvas.width}x${canvas.height}, expected ${image.width}x${image.height}`;
    }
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
    return differing === 0 ? '' : `${differing} pixels differ`;
  }, png);
}

// Types the steps of a key script (key_steps in tests/e2e/e2e_common.sh), at a person's pace until
// a burst; `afterEnter` runs after each paced Enter.
async function typeSteps(page, file, afterEnter = async () => {}) {
  let burst = false;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line === '') continue;
    const space = line.indexOf(' ');
    const kind = space < 0 ? line : line.slice(0, space);
    const value = space < 0 ? '' : line.slice(space + 1);
    if (kind === 'burst') {
      burst = true;
    } else if (kind === 'text') {
      await page.keyboard.type(value, { delay: burst ? 5 : 40 });
    } else if (kind === 'key') {
      await page.keyboard.press(playwrightKey(value), { delay: burst ? 5 : 20 });
      if (!burst && value === 'Enter') {
        await page.waitForTimeout(300);
        await afterEnter();
      }
    }
  }
}

async function pageReady(page) {
  await page.waitForFunction(() => document.getElementById('message').textContent === '' &&
                                   document.querySelector('canvas').style.height !== '', null, { timeout: 15000 });
}

// Clicks a button and returns the text of the file it downloads, and the file's name.
async function downloadText(page, label) {
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }),
                                        page.getByRole('button', { name: label }).click()]);
  const file = path.join(work, download.suggestedFilename());
  await download.saveAs(file);
  return [fs.readFileSync(file, 'utf8'), download.suggestedFilename()];
}

// Opens a key script through the Open session button and the file chooser.
async function openSession(page, name, text) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: 5000 }),
                                       page.getByRole('button', { name: 'Open session' }).click()]);
  await chooser.setFiles({ name, mimeType: 'text/plain', buffer: Buffer.from(text) });
}

async function waitForMatch(page, png, what) {
  let last = '';
  // The cursor blinks over the canvas: some frame in its off phase matches.
  for (let attempt = 0; attempt < 150; ++attempt) {
    last = await canvasDiffers(page, png);
    if (last === '') return;
    await page.waitForTimeout(100);
  }
  await page.screenshot({ path: path.join(work, 'page.png') });
  fail(`${what}: the canvas differs from the scripted run (${last}; see ${work}/page.png)`);
}

const browser = await chromium.launch({ executablePath: chromiumPath, args: ['--autoplay-policy=no-user-gesture-required'] });
try {
  // 1. Without WebAssembly the page says so.
  {
    const context = await browser.newContext();
    await context.addInitScript(() => { delete window.WebAssembly; });
    const page = await context.newPage();
    await page.goto(`${baseUrl}/site/index.html`);
    const text = await page.locator('.problem').first().textContent({ timeout: 5000 });
    if (!/WebAssembly/.test(text)) fail(`without WebAssembly the page shows "${text}"`);
    console.log(`without WebAssembly: "${text}"`);
    await context.close();
  }

  // 2. On a screen of 1.5 device pixels per CSS pixel the lines are still whole device pixels.
  {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1.5 });
    const page = await context.newPage();
    await page.goto(`${baseUrl}/site/index.html`);
    await page.waitForFunction(() => document.querySelector('canvas').style.height !== '', null, { timeout: 15000 });
    const height = await page.evaluate(() => document.querySelector('canvas').getBoundingClientRect().height * devicePixelRatio);
    if (Math.abs(height - 1200) > 0.01) fail(`at 1.5 device pixels per CSS pixel the canvas is ${height} device pixels high`);
    await context.close();
  }

  // 3. A key the line refuses (the 256th character) beeps, once the page has sound.
  {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${baseUrl}/site/index.html`);
    await page.waitForFunction(() => document.querySelector('canvas').style.height !== '', null, { timeout: 15000 });
    await page.keyboard.type('1'.repeat(257));
    await page.waitForFunction(() => TraxplotPage.beeps > 0, null, { timeout: 10000 })
      .catch(() => fail('no beep for the 256th character of a line'));
    console.log(`the refused key beeped at ${await page.evaluate(() => TraxplotPage.audioRate())} samples a second`);
    // Undo is refused with a beep while the demo plays.
    await page.keyboard.press('Enter');
    await page.keyboard.type('9\n');
    await page.waitForTimeout(500);
    const beeps = await page.evaluate(() => TraxplotPage.beeps);
    await page.waitForTimeout(250);
    await page.keyboard.press('Control+z');
    await page.waitForFunction((before) => TraxplotPage.beeps > before, beeps, { timeout: 5000 })
      .catch(() => fail('Ctrl+Z during the demo did not beep'));
    if (!await page.getByRole('button', { name: 'Undo' }).isDisabled()) fail('Undo is offered during the demo');
    console.log('Ctrl+Z during the demo beeped');
    await context.close();
  }

  // 4. A circle in two halves: the closure beside the canvas follows the layout, and the plan
  // downloads are the scripted run's.
  {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
    // A frame's print is counted on the page that holds it, not opened.
    await context.addInitScript(() => {
      window.print = () => { window.parent.__printed = (window.parent.__printed || 0) + 1; };
    });
    const page = await context.newPage();
    await page.goto(`${baseUrl}/site/index.html`);
    await pageReady(page);
    if (!await page.getByRole('button', { name: 'Plan SVG' }).isDisabled()) fail('Plan SVG is offered before a layout');
    await page.getByRole('button', { name: 'Fast forward' }).click();
    const seen = [];
    await typeSteps(page, circleSteps, async () => {
      const text = (await page.locator('#closure').isVisible()) ? await page.locator('#closure-text').textContent() : '';
      if (seen[seen.length - 1] !== text) seen.push(text);
    });
    await page.waitForFunction(() => document.getElementById('closure-text').textContent.endsWith(', closed'), null,
                               { timeout: 10000 }).catch(() => fail(`the closure shown went ${JSON.stringify(seen)}`));
    if (!seen.some((text) => text.endsWith(', 2 open ends'))) fail(`half the circle showed ${JSON.stringify(seen)}`);
    // Beside the canvas, never on it: the canvas is the scripted run's picture, the text is elsewhere.
    await waitForMatch(page, `${baseUrl}/circle.png`, 'after the circle');
    const apart = await page.evaluate(() => {
      const a = document.querySelector('canvas').getBoundingClientRect();
      const b = document.getElementById('closure').getBoundingClientRect();
      const overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      return !overlap && !document.getElementById('screen').contains(document.getElementById('closure'));
    });
    if (!apart) fail('the closure text is over the canvas');
    console.log(`the closure beside the canvas went ${JSON.stringify(seen)}`);

    const [svg, svgName] = await downloadText(page, 'Plan SVG');
    if (!/^traxplot-plan-\d{8}-\d{6}\.svg$/.test(svgName)) fail(`the plan SVG is called ${svgName}`);
    const expectedSvg = fs.readFileSync(path.join(work, 'serve/circle.svg'), 'utf8');
    const size = await page.evaluate((text) => {
      const svgDocument = new DOMParser().parseFromString(text, 'image/svg+xml');
      const root = svgDocument.documentElement;
      if (svgDocument.querySelector('parsererror') || root.localName !== 'svg') return null;
      return { width: root.getAttribute('width'), height: root.getAttribute('height'),
               parts: [...svgDocument.querySelectorAll('text')].map((t) => t.textContent).join(' ') };
    }, svg);
    if (size === null) fail('the plan SVG does not parse');
    const want = expectedSvg.match(/<svg [^>]*width="([^"]+)" height="([^"]+)"/);
    if (!want || size.width !== want[1] || size.height !== want[2] || !/^[0-9.]+in$/.test(size.width) ||
        !/^[0-9.]+in$/.test(size.height)) {
      fail(`the plan SVG is ${size.width} by ${size.height}, expected ${want && want[1]} by ${want && want[2]} in inches`);
    }
    if (!/full curve/.test(size.parts)) fail(`the plan SVG has no parts list: ${size.parts}`);
    if (svg !== expectedSvg) fail(`the plan SVG ${svgName} differs from the scripted run's --plan-svg`);
    const [json, jsonName] = await downloadText(page, 'Plan JSON');
    const plan = JSON.parse(json);
    if (plan.Parts['full curve'] !== 12 || plan.Closure.Closed !== true) fail(`the plan JSON says ${json.slice(0, 200)}`);
    if (json !== fs.readFileSync(path.join(work, 'serve/circle.json'), 'utf8')) fail(`${jsonName} differs from --plan-json`);
    console.log(`the plan downloads (${size.width} by ${size.height}, 12 full curves) are the scripted run's`);

    // Print plan: the PDF's pages in a frame of their own, handed to the browser's print (which the
    // check counts instead of opening).
    await page.getByRole('button', { name: 'Print plan' }).click();
    await page.waitForFunction(() => window.__printed === 1, null, { timeout: 10000 })
      .catch(() => fail('Print plan printed nothing'));
    const sheets = await page.frameLocator('#plan-pages').locator('section.page').count();
    const first = await page.frameLocator('#plan-pages').locator('section.page').nth(1).getAttribute('data-page');
    if (sheets < 3 || first !== 'A1') fail(`Print plan gave ${sheets} pages, the first tile ${first}`);
    console.log(`Print plan printed the overview and ${sheets - 1} tiles`);

    // The session downloads as a key script that the scripted run turns into the same screen.
    const [session, sessionName] = await downloadText(page, 'Download session');
    if (!/^traxplot-session-\d{8}-\d{6}\.keys$/.test(sessionName)) fail(`the session is called ${sessionName}`);
    execFileSync(traxplot, ['--keys', path.join(work, sessionName), '--screen-image', path.join(work, 'serve/session.png')]);
    await waitForMatch(page, `${baseUrl}/session.png`, `the scripted run of ${sessionName}`);
    // A file that is no key script is refused with a message; the session stays.
    await openSession(page, 'not-a-script.keys', fs.readFileSync(path.join(work, 'not-a-script.keys')));
    await page.waitForFunction(() => /not-a-script\.keys is no key script \(line 3, column 1/.test(
      document.getElementById('message').textContent), null, { timeout: 5000 })
      .catch(async () => fail(`a malformed session said "${await page.locator('#message').textContent()}"`));
    console.log(`a malformed session: "${await page.locator('#message').textContent()}"`);
    await waitForMatch(page, `${baseUrl}/circle.png`, 'after a malformed session');
    // A good one asks first, since the circle is track the page would lose: declined, nothing changes.
    let asked = '';
    page.once('dialog', (dialog) => { asked = dialog.message(); dialog.dismiss(); });
    await openSession(page, 'layout.keys', fs.readFileSync(layoutKeys));
    await page.waitForFunction(() => /layout\.keys was not opened/.test(document.getElementById('message').textContent),
                               null, { timeout: 5000 })
      .catch(async () => fail(`declining to open said "${await page.locator('#message').textContent()}"`));
    if (!/Open layout\.keys in place of this session\?/.test(asked)) fail(`Open session asked "${asked}"`);
    await waitForMatch(page, `${baseUrl}/circle.png`, 'after declining to open layout.keys');
    console.log(`Open session over track asks "${asked}"`);
    // Accepted, it replaces the session, played from the start, and the storage keeps it.
    asked = '';
    page.once('dialog', (dialog) => { asked = dialog.message(); dialog.accept(); });
    await openSession(page, 'layout.keys', fs.readFileSync(layoutKeys));
    await waitForMatch(page, `${baseUrl}/expected.png`, 'after opening layout.keys');
    if (asked === '') fail('Open session over the circle did not ask');
    if (await page.locator('#message').textContent() !== '') fail('the message stays after a good session');
    // Undo goes back through the opened session's own prompts, then past it to the circle before it;
    // Redo comes forward to the whole opened session again.
    const stored = () => page.evaluate(() => localStorage.getItem('traxplot-session'));
    let undos = 0;
    while (await stored() !== session) {
      if (++undos > 30) fail('30 undos did not go back past the opened session');
      if (await page.getByRole('button', { name: 'Undo' }).isDisabled()) {
        fail(`Undo is not offered after ${undos - 1} undos, before the circle came back`);
      }
      await page.getByRole('button', { name: 'Undo' }).click();
      await page.waitForTimeout(200);
    }
    await waitForMatch(page, `${baseUrl}/circle.png`, 'after undoing past the opened session');
    await page.getByRole('button', { name: 'Redo' }).click();
    await waitForMatch(page, `${baseUrl}/expected.png`, 'after redoing the opened session');
    if (await stored() !== fs.readFileSync(layoutKeys, 'utf8')) fail('redo did not bring back the whole opened session');
    console.log(`${undos} undos went back past layout.keys to the circle, one redo brought it back`);
    await page.reload();
    await pageReady(page);
    await waitForMatch(page, `${baseUrl}/expected.png`, 'after opening layout.keys and a reload');
    console.log(`${sessionName} replays to the page's screen; Open session plays layout.keys`);
    await context.close();
  }

  // 4b. The plan panel beside the canvas follows every command, and its table and track width
  // fields fit the plan as --table and --track-width do; a bad value is said next to its field.
  {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
    await context.addInitScript(() => {
      window.print = () => { window.parent.__printed = (window.parent.__printed || 0) + 1; };
    });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${baseUrl}/site/index.html`);
    await pageReady(page);
    // What the panel draws: the sections, the open ends, the table; and the drawing itself.
    const panel = () => page.evaluate(() => {
      const view = document.getElementById('plan-view');
      const svg = view.querySelector('svg');
      if (!svg) return { sections: -1, open: -1, table: false, markup: '' };
      return { sections: svg.querySelectorAll('#centre-lines > *').length,
               open: svg.querySelectorAll('#open-ends circle').length,
               table: svg.querySelector('rect#table') !== null, markup: view.innerHTML };
    });
    const closureText = () => page.locator('#closure-text').textContent();
    if ((await panel()).sections !== -1) fail('the plan panel draws something before a layout');
    await page.getByRole('button', { name: 'Fast forward' }).click();
    const seen = [];
    await typeSteps(page, circleSteps, async () => {
      const [text, drawn] = [await closureText(), await panel()];
      if (seen.length === 0 || seen[seen.length - 1].text !== text) seen.push({ text, ...drawn });
    });
    await page.waitForFunction(() => document.getElementById('closure-text').textContent.endsWith(', closed'), null,
                               { timeout: 10000 }).catch(() => fail(`the closure went ${JSON.stringify(seen.map((s) => s.text))}`));
    await page.waitForTimeout(500);
    seen.push({ text: await closureText(), ...await panel() });
    const half = seen.find((state) => state.text.startsWith('6 parts, ') && state.text.endsWith(', 2 open ends'));
    const whole = seen[seen.length - 1];
    if (!half || half.sections !== 6 || half.open !== 2) fail(`half the circle: ${JSON.stringify(half && { ...half, markup: undefined })}`);
    if (!whole.text.startsWith('12 parts, ') || whole.sections !== 12 || whole.open !== 0 || whole.markup === half.markup) {
      fail(`the whole circle: ${JSON.stringify({ ...whole, markup: undefined })}`);
    }
    const apart = await page.evaluate(() => {
      const a = document.querySelector('canvas').getBoundingClientRect();
      const b = document.getElementById('plan-view').getBoundingClientRect();
      const overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      return !overlap && b.width > 100 && b.height > 100 && !document.getElementById('screen').contains(document.getElementById('plan-panel'));
    });
    if (!apart) fail('the plan panel is over the canvas, or has no room');
    console.log(`the plan panel followed ${seen.map((state) => `"${state.text}" (${state.sections} sections, ${state.open} open ends)`).join(', ')}`);

    // A table fits the plan at once: the summary says the fit, the panel draws the table, and the
    // canvas is the scripted run's, as without it.
    const field = page.locator('#plan-table');
    const widthField = page.locator('#plan-track-width');
    await field.fill('4x8ft');
    await page.waitForFunction(() => / fits a 4 x 8 ft table, /.test(document.getElementById('closure-text').textContent),
                               null, { timeout: 5000 }).catch(async () => fail(`with a 4x8ft table the page says "${await closureText()}"`));
    if (!(await panel()).table) fail('the plan panel draws no table');
    console.log(`with a 4x8ft table: "${await closureText()}"`);
    // Another table and track width: the summary's fit and the Plan SVG are the scripted run's with
    // --table 2x3ft --track-width 3.
    await field.fill('2x3ft');
    await widthField.fill(' 3 ');
    const expectedTable = fs.readFileSync(path.join(work, 'serve/circle-table.svg'), 'utf8');
    const fit = expectedTable.match(/Table: ([^<]*) \(track 3 in wide\)/);
    if (!fit) fail('the scripted run with --table has no fit in its plan');
    await page.waitForFunction((want) => document.getElementById('closure-text').textContent.endsWith(`, closed, ${want}`),
                               fit[1], { timeout: 5000 }).catch(async () => fail(`with 2x3ft and 3 in track the page says "${await closureText()}", not "${fit[1]}"`));
    const [svg] = await downloadText(page, 'Plan SVG');
    if (svg !== expectedTable) fail('the plan SVG with the table differs from --plan-svg with --table 2x3ft --track-width 3');
    await page.getByRole('button', { name: 'Print plan' }).click();
    await page.waitForFunction(() => window.__printed === 1, null, { timeout: 10000 }).catch(() => fail('Print plan printed nothing'));
    const legend = await page.frameLocator('#plan-pages').locator('section.page[data-page="overview"] .legend').textContent();
    if (!legend.includes(fit[1])) fail(`the printed plan's legend has no fit: ${legend}`);
    await waitForMatch(page, `${baseUrl}/circle.png`, 'with a table');
    console.log(`with 2x3ft and 3 in track: "${await closureText()}", the Plan SVG and the print are the scripted run's`);

    // Bad values: the message next to the field, the plan fitted to nothing, the page going on.
    const cases = [{ input: field, value: '4x', problem: '#plan-table-problem',
                     want: "The table needs a size such as 48x96, 4x8ft or 120x240cm, not '4x'" },
                   { input: widthField, value: '2in', problem: '#plan-track-width-problem',
                     want: "The track width needs a width in inches from 0 to 100, not '2in'" }];
    for (const bad of cases) {
      await bad.input.fill(bad.value);
      await page.waitForFunction(([id, want]) => document.querySelector(id).textContent === want, [bad.problem, bad.want],
                                 { timeout: 5000 }).catch(async () => fail(`"${bad.value}" said "${await page.locator(bad.problem).textContent()}"`));
      if (!await page.locator(bad.problem).isVisible()) fail(`the message for "${bad.value}" is not shown`);
      if (await bad.input.getAttribute('aria-invalid') !== 'true') fail(`the field with "${bad.value}" is not marked invalid`);
    }
    await page.waitForFunction(() => !/table/.test(document.getElementById('closure-text').textContent), null, { timeout: 5000 })
      .catch(async () => fail(`with a bad table the page says "${await closureText()}"`));
    if ((await panel()).table || (await panel()).sections !== 12) fail('with a bad table the panel still draws one, or not the circle');
    // Kept over a reload, message and all; the layout resumes beside them.
    await page.reload();
    await pageReady(page);
    await page.waitForFunction((want) => document.getElementById('plan-table-problem').textContent === want, cases[0].want,
                               { timeout: 5000 }).catch(() => fail('after a reload the bad table is not said again'));
    if (await field.inputValue() !== '4x' || await widthField.inputValue() !== '2in') fail('the fields are not kept over a reload');
    await waitForMatch(page, `${baseUrl}/circle.png`, 'after a reload with a bad table');
    // A good value takes the message away, and the keys go back to the planner with Enter.
    await field.fill('48x96');
    await field.press('Enter');
    await page.waitForFunction(() => document.getElementById('plan-table-problem').textContent === '' &&
                               / a 48 x 96 in table/.test(document.getElementById('closure-text').textContent), null, { timeout: 5000 })
      .catch(async () => fail(`after a good table the page says "${await page.locator('#plan-table-problem').textContent()}", "${await closureText()}"`));
    if (!await page.evaluate(() => document.activeElement === document.querySelector('canvas'))) fail('Enter in the table field keeps the keys');
    if (errors.length > 0) fail(`the page threw: ${errors.join('; ')}`);
    console.log(`bad values said: ${cases.map((bad) => `"${bad.want}"`).join(', ')}; kept over a reload`);
    await context.close();
  }

  // 5. Two tabs: the one that writes last keeps the session, the other stops keeping its keys.
  {
    const context = await browser.newContext();
    const first = await context.newPage();
    await first.goto(`${baseUrl}/site/index.html`);
    await pageReady(first);
    await first.keyboard.type('1\n', { delay: 40 });
    const second = await context.newPage();
    await second.goto(`${baseUrl}/site/index.html`);
    await pageReady(second);
    await second.keyboard.type('6\n', { delay: 40 });
    await first.waitForFunction(() => /another tab/.test(document.getElementById('message').textContent), null,
                                { timeout: 5000 }).catch(() => fail('the first tab was not told of the second'));
    await first.bringToFront();
    await first.keyboard.type('7\n', { delay: 40 });
    await first.waitForTimeout(300);
    const kept = await second.evaluate(() => localStorage.getItem('traxplot-session'));
    if (kept !== '1\n6\n') fail(`with two tabs the storage holds ${JSON.stringify(kept)}`);
    console.log('of two tabs, the one typed in last keeps the session');
    await context.close();
  }

  // 5b. A full storage: the page says exactly what it still holds, and the session goes on.
  {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${baseUrl}/site/index.html`);
    await pageReady(page);
    await page.keyboard.type('1\n', { delay: 40 });
    await page.waitForFunction(() => localStorage.getItem('traxplot-session') === '1\n', null, { timeout: 5000 })
      .catch(() => fail('the first keys were not stored'));
    // Fills the storage to the last character it takes.
    await page.evaluate(() => {
      let size = 1 << 24;
      let filler = '';
      for (; size > 0; size >>= 1) {
        try { localStorage.setItem('filler', filler + 'x'.repeat(size)); filler += 'x'.repeat(size); } catch (e) { /* smaller */ }
      }
    });
    await page.keyboard.type('6\n', { delay: 40 });
    await page.waitForFunction(() => /still holds the session as last stored \(2 characters, where this one has 4\)/.test(
      document.getElementById('message').textContent), null, { timeout: 5000 })
      .catch(async () => fail(`a full storage said "${await page.locator('#message').textContent()}"`));
    if (await page.evaluate(() => localStorage.getItem('traxplot-session')) !== '1\n') fail('a full storage lost the session');
    console.log(`a full storage: "${await page.locator('#message').textContent()}"`);
    await context.close();
  }

  // 5c. A long session resumes a slice at a time: keys typed while it replays are kept and follow it.
  {
    const big = '1\n1\n0\n0\n0\ncw\n' + '3\n2\n'.repeat(3000);
    fs.writeFileSync(path.join(work, 'big.keys'), big + '1\n2\n');
    execFileSync(traxplot, ['--keys', path.join(work, 'big.keys'), '--screen-image', path.join(work, 'serve/big.png')]);
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    await page.goto(`${baseUrl}/site/index.html`);
    await pageReady(page);
    await page.evaluate((text) => localStorage.setItem('traxplot-session', text), big);
    await page.addInitScript(() => {
      window.longestBlock = 0;
      let last = performance.now();
      setInterval(() => { const now = performance.now(); window.longestBlock = Math.max(window.longestBlock, now - last); last = now; }, 5);
    });
    await page.reload({ waitUntil: 'domcontentloaded' });
    await page.keyboard.type('1\n2\n', { delay: 20 });
    await waitForMatch(page, `${baseUrl}/big.png`, 'after keys typed during the replay of a long session');
    if (await page.evaluate(() => localStorage.getItem('traxplot-session')) !== big + '1\n2\n') {
      fail('the keys typed during the replay are not stored behind the session');
    }
    console.log(`keys typed while ${big.length} keys replayed follow the replay (the page was held ` +
                `${Math.round(await page.evaluate(() => window.longestBlock))} ms at most)`);
    await context.close();
  }

  // 6. The demo played to its end: the closure beside the canvas goes with it, and a reload stands
  // at the setup screen at once, the demo replayed unseen and unpaced (paced, it takes half a minute).
  {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    await page.goto(`${baseUrl}/site/index.html`);
    await pageReady(page);
    await page.getByRole('button', { name: 'Fast forward' }).click();
    await page.keyboard.type('9\n', { delay: 40 });
    // The panel draws the demo's layouts as they are laid, and nothing once it is over.
    await page.waitForFunction(() => document.querySelector('#plan-view svg #centre-lines > *') !== null, null,
                               { timeout: 20000 }).catch(() => fail('the plan panel drew none of the demo'));
    await waitForMatch(page, `${baseUrl}/demo-end.png`, 'after the demo');
    if (await page.locator('#closure').isVisible()) {
      fail(`after the demo the page still shows "${await page.locator('#closure-text').textContent()}"`);
    }
    await page.waitForFunction(() => document.querySelector('#plan-view svg') === null, null, { timeout: 5000 })
      .catch(() => fail('after the demo the plan panel still draws its last layout'));
    const reloaded = Date.now();
    await page.reload();
    await pageReady(page);
    // The paced demo's first plan is on the canvas within a second; the setup screen must be there instead.
    await waitForMatch(page, `${baseUrl}/demo-end.png`, 'after a reload after the demo');
    const took = Date.now() - reloaded;
    if (took > 5000) fail(`after the demo a reload took ${took} ms to stand at the setup screen`);
    await page.waitForTimeout(1500);
    await waitForMatch(page, `${baseUrl}/demo-end.png`, 'a while after the reload');
    if (await page.locator('#closure').isVisible()) fail('after the reload the page shows a closure at the setup screen');
    console.log(`after the demo the closure and the panel's drawing went, and a reload stood at the setup screen in ${took} ms`);
    await context.close();
  }

  // 7. The layout typed into the page matches the scripted run.
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const started = Date.now();
  await page.goto(`${baseUrl}/site/index.html`);
  await pageReady(page);
  const firstPicture = await page.evaluate(() => {
    const mark = performance.getEntriesByName('traxplot-first-picture')[0];
    return mark ? Math.round(mark.startTime) : -1;
  });
  console.log(`the page started in ${Date.now() - started} ms; first picture ${firstPicture} ms after navigation`);

  const labels = await page.locator('button').allTextContents();
  if (JSON.stringify(labels) !== JSON.stringify(Labels)) fail(`the buttons are ${JSON.stringify(labels)}`);
  if (await page.locator('canvas').count() !== 1) fail('the page has more than one canvas');

  await typeSteps(page, stepsFile);
  await waitForMatch(page, `${baseUrl}/expected.png`, 'after the layout');
  console.log('after the layout, the canvas matches the scripted run pixel for pixel');

  // A reload resumes the session kept in the browser.
  const reloaded = Date.now();
  await page.reload();
  await pageReady(page);
  await waitForMatch(page, `${baseUrl}/expected.png`, 'after a reload');
  console.log(`a reload resumed the session (${Date.now() - reloaded} ms)`);
  // Undo goes back to the previous "TK" prompt, redo forward again; keys and buttons alike.
  await page.keyboard.press('Control+z');
  await waitForMatch(page, `${baseUrl}/undone.png`, 'after Ctrl+Z');
  await page.getByRole('button', { name: 'Redo' }).click();
  await waitForMatch(page, `${baseUrl}/expected.png`, 'after Redo');
  await page.getByRole('button', { name: 'Undo' }).click();
  await waitForMatch(page, `${baseUrl}/undone.png`, 'after Undo');
  await page.keyboard.press('Control+y');
  await waitForMatch(page, `${baseUrl}/expected.png`, 'after Ctrl+Y');
  console.log('undo showed the previous TK prompt, redo came back');
  await page.screenshot({ path: path.join(work, 'page.png') });

  // The cursor blinks at the prompt: over a second some frames show it, and it goes again.
  let shown = 0;
  for (let sample = 0; sample < 12; ++sample) {
    if (await canvasDiffers(page, `${baseUrl}/expected.png`) !== '') ++shown;
    await page.waitForTimeout(100);
  }
  if (shown === 0 || shown === 12) fail(`the cursor was shown in ${shown} of 12 samples over 1.2 s`);
  await waitForMatch(page, `${baseUrl}/expected.png`, 'after the cursor blinked');
  console.log(`the cursor blinks (shown in ${shown} of 12 samples)`);

  // Crisp and 4:3: a whole number of 200 lines high, in device pixels, and scaled without smoothing.
  const place = await page.evaluate(() => {
    const canvas = document.querySelector('canvas');
    const box = canvas.getBoundingClientRect();
    return { width: box.width * devicePixelRatio, height: box.height * devicePixelRatio,
             rendering: getComputedStyle(canvas).imageRendering, title: document.title };
  });
  if (place.height % 200 !== 0 || Math.abs(place.width - place.height * 4 / 3) > 1 || place.rendering !== 'pixelated') {
    fail(`the canvas is placed at ${JSON.stringify(place)}`);
  }
  console.log(`canvas on the page: ${place.width} x ${place.height} device pixels, ${place.rendering}`);
  if (place.title !== 'traxplot - HO') fail(`the title is "${place.title}"`);

  // Fast forward steps through four times the pace, unpaced and back; the title and the button
  // say which is on.
  const speedButton = page.locator('#fast-forward');
  for (const [title, label] of [['traxplot - HO (4x speed)', 'Fast forward: 4x speed'],
                                ['traxplot - HO (unpaced)', 'Fast forward: unpaced'],
                                ['traxplot - HO', 'Fast forward']]) {
    await speedButton.click();
    await page.waitForFunction((expected) => document.title === expected, title, { timeout: 5000 });
    if (await speedButton.textContent() !== label) fail(`the speed button says "${await speedButton.textContent()}"`);
    const pressed = await speedButton.getAttribute('aria-pressed');
    if (pressed !== (label === 'Fast forward' ? 'false' : 'true')) fail(`the speed button is pressed: ${pressed}`);
  }
  // F10 steps the same way, as in the window; it never reaches the planner.
  for (const title of ['traxplot - HO (4x speed)', 'traxplot - HO (unpaced)', 'traxplot - HO']) {
    await page.keyboard.press('F10');
    await page.waitForFunction((expected) => document.title === expected, title, { timeout: 5000 });
  }
  await waitForMatch(page, `${baseUrl}/expected.png`, 'after fast forward');

  // Full screen takes the whole page, buttons and all, and the button leaves it again.
  await page.getByRole('button', { name: 'Full screen' }).click();
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement, null, { timeout: 5000 });
  await page.getByRole('button', { name: 'Full screen' }).click();
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });

  // The screenshot is a PNG download of the screen without the cursor, as big as the canvas is
  // on the page: every pixel of it that takes one canvas pixel alone is that pixel.
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 }),
                                        page.getByRole('button', { name: 'Screenshot' }).click()]);
  const name = download.suggestedFilename();
  if (!/^traxplot-\d{8}-\d{6}\.png$/.test(name)) fail(`the screenshot is called ${name}`);
  const shot = path.join(work, name);
  await download.saveAs(shot);
  const shotUrl = `data:image/png;base64,${fs.readFileSync(shot).toString('base64')}`;
  const shotDiff = await page.evaluate(async ([shotSource, expectedSource]) => {
    const box = document.querySelector('canvas').getBoundingClientRect();
    const [width, height] = [Math.round(box.width * devicePixelRatio), Math.round(box.height * devicePixelRatio)];
    const load = async (source) => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height);
    };
    const [a, b] = [await load(shotSource), await load(expectedSource)];
    if (a.width !== width || a.height !== height) return `${a.width}x${a.height}, the canvas ${width}x${height}`;
    // The canvas pixel an output pixel lies wholly inside, or -1 when it spans two.
    const inside = (i, source, output) => {
      const first = Math.floor(i * source / output);
      return first === Math.floor(((i + 1) * source - 1) / output) ? first : -1;
    };
    let compared = 0;
    for (let y = 0; y < a.height; ++y) {
      const sy = inside(y, b.height, a.height);
      if (sy < 0) continue;
      for (let x = 0; x < a.width; ++x) {
        const sx = inside(x, b.width, a.width);
        if (sx < 0) continue;
        const i = (y * a.width + x) * 4;
        const j = (sy * b.width + sx) * 4;
        for (let c = 0; c < 3; ++c) if (a.data[i + c] !== b.data[j + c]) return `pixel ${x},${y} differs`;
        ++compared;
      }
    }
    return compared > 0 ? '' : 'no pixel to compare';
  }, [shotUrl, `${baseUrl}/expected.png`]);
  if (shotDiff !== '') fail(`the screenshot ${name} differs from the scripted run: ${shotDiff}`);
  console.log(`the screenshot ${name} is the canvas's size on the page and the scripted run's picture scaled to it`);

  // Ctrl+C ends the planner (through the waits the page returns from); the page says so, and the
  // next key starts it again at its first screen.
  await page.keyboard.press('Control+c');
  await waitForMatch(page, `${baseUrl}/break.png`, 'after Ctrl+C');
  await page.waitForFunction(() => /has ended/.test(document.getElementById('message').textContent), null,
                             { timeout: 5000 });
  await page.keyboard.press('x');
  await waitForMatch(page, `${baseUrl}/start.png`, 'after starting again');
  if (await page.locator('#message').textContent() !== '') fail('the message stays after starting again');
  console.log('Ctrl+C ended the planner; the next key started it again');

  // The keys went to the planner, not to the page: nothing scrolled, no error.
  if (errors.length > 0) fail(`errors in the page: ${errors.join('; ')}`);
  await context.close();
} catch (error) {
  process.exitCode = 1;
  if (!(error instanceof CheckFailure)) console.error(`FAIL: ${error.stack || error}`);
} finally {
  await browser.close();
}
