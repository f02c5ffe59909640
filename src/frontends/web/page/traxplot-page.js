// The page around the planner: it queues the key events and button presses for the program
// (traxplot.js, WebAssembly), shows the pictures it hands over in the one canvas, sounds the beep
// and makes the downloads. Beside the canvas it shows the plan to scale the program draws, and
// hands it the table's and the track width's fields. The program decides what every key means and
// what the fields' texts say; the page only decides which keys the browser keeps for itself.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const screen = document.getElementById('screen');
  const message = document.getElementById('message');
  const fastForward = document.getElementById('fast-forward');
  const closure = document.getElementById('closure');
  const closureText = document.getElementById('closure-text');
  const context = canvas.getContext('2d', { alpha: false });
  const stage = document.getElementById('stage');
  const planPanel = document.getElementById('plan-panel');
  const planView = document.getElementById('plan-view');
  // The fields the plan is fitted to, by the kind of event that hands the program their text,
  // each with the key their text is kept under in the browser and the place for its problem.
  const planFields = {
    4: { input: document.getElementById('plan-table'), problem: document.getElementById('plan-table-problem'),
         key: 'traxplot-table' },
    5: { input: document.getElementById('plan-track-width'),
         problem: document.getElementById('plan-track-width-problem'), key: 'traxplot-track-width' },
  };

  const sessionFile = document.getElementById('session-file');
  const events = [];
  // The session's key script, kept in the browser so that a reload resumes it.
  const SessionKey = 'traxplot-session';
  let upload = null;
  let storageProblem = false;
  let otherTab = false;
  // The program's page object, once it started, and the next tick asked for.
  let page = 0;
  let tickTimer = 0;
  let tickSoon = false;
  let audio = null;
  let beepUntil = 0;

  // The program runs in ticks from the browser's loop: each takes the queued events, runs the
  // planner for a slice, shows the frame and says when it wants the next one. A tick wanted at
  // once comes after one turn of the browser's loop, through a message channel rather than a
  // clamped setTimeout; an event brings the next tick forward.
  const tickChannel = new MessageChannel();
  tickChannel.port1.onmessage = () => { if (tickSoon) tick(); };
  function tick() {
    tickSoon = false;
    clearTimeout(tickTimer);
    tickTimer = 0;
    if (!page) return;
    scheduleTick(Module._TraxplotTick(page));
  }
  function scheduleTick(ms) {
    if (ms < 0 || tickSoon) return;
    if (ms === 0) {
      clearTimeout(tickTimer);
      tickTimer = 0;
      tickSoon = true;
      tickChannel.port2.postMessage(0);
      return;
    }
    clearTimeout(tickTimer);
    tickTimer = setTimeout(tick, Math.ceil(ms));
  }

  function queue(event) {
    events.push(event);
    scheduleTick(0);
  }

  function problem(text) {
    message.textContent = '';
    const p = document.createElement('p');
    p.className = 'problem';
    p.textContent = text;
    screen.replaceChildren(p);
  }

  // A line under the canvas (errors, the end of the planner); the empty text clears it.
  function say(text) {
    message.textContent = text;
  }

  // Applies a change to the storage; false (said on the page) when the browser would not keep it.
  // `total` is the length the session would have had: the page says exactly how much is kept.
  function storeSession(change, total) {
    if (otherTab) return false;
    try {
      change(window.localStorage);
      if (storageProblem) { storageProblem = false; say(''); }
      return true;
    } catch (e) {
      // Full, or turned off: the session goes on in the page, and the download still has it.
      storageProblem = true;
      let kept = 0;
      try { kept = (window.localStorage.getItem(SessionKey) || '').length; } catch (ignored) { kept = 0; }
      if (total === undefined) {
        say('The browser\'s storage is full or turned off: use Download session to keep this session.');
      } else if (kept === 0) {
        say('The browser keeps nothing of this session (its storage is full or turned off): ' +
            'use Download session to keep it.');
      } else {
        say(`The browser's storage is full or turned off: it still holds the session as last stored (${kept} ` +
            `characters, where this one has ${total}), and a reload resumes that; use Download session to keep ` +
            'all of it.');
      }
      return false;
    }
  }
  // Another tab of the planner writes the session: from then on it is that tab's, and this one
  // stops keeping its own, so that the two never interleave their keys.
  window.addEventListener('storage', (event) => {
    if (event.key !== SessionKey || otherTab) return;
    otherTab = true;
    say('The planner is open in another tab, which keeps the session now: this tab is no longer kept ' +
        '(use Download session to keep it).');
  });

  // The canvas's room, in device pixels: the stage less the plan panel's least size, the panel
  // beside the canvas in a window wider than 4:3 and below it otherwise; the panel takes what
  // the canvas leaves. The canvas is sized by the stage, never by the panel's contents.
  function room() {
    const ratio = window.devicePixelRatio || 1;
    const [width, height] = [stage.clientWidth, stage.clientHeight];
    const below = width < height * 4 / 3;
    stage.classList.toggle('below', below);
    const least = getComputedStyle(planPanel);
    const across = below ? width : width - (parseFloat(least.minWidth) || 0);
    const down = below ? height - (parseFloat(least.minHeight) || 0) : height;
    return [Math.floor(Math.max(across, 0) * ratio), Math.floor(Math.max(down, 0) * ratio)];
  }

  function queueResize() {
    const [width, height] = room();
    queue(`3${width}\t${height}`);
  }

  function downloadBlob(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  function pixels(rgba, width, height) {
    return new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, rgba, width * height * 4).slice(), width, height);
  }

  function startAudio() {
    if (audio === null && (window.AudioContext || window.webkitAudioContext)) {
      try { audio = new (window.AudioContext || window.webkitAudioContext)(); } catch (e) { audio = false; }
    }
    if (audio && audio.state === 'suspended') audio.resume();
  }

  // Keys the browser keeps: its own shortcuts with Ctrl or Meta (reload, new tab, close), and
  // F11 and F12 (full screen and the developer tools). The buttons stand in for those.
  function browserKeeps(event) {
    if (event.key === 'F11' || event.key === 'F12') return true;
    if (event.metaKey) return true;
    if (event.ctrlKey && !event.altKey) {
      // The planner's Ctrl keys, and Ctrl+Z and Ctrl+Y for undo and redo as in the window.
      const planner = ['c', 'C', 'z', 'Z', 'y', 'Y', 'ArrowLeft', 'ArrowRight', 'End', 'Pause', 'Cancel', 'Break'];
      const places = ['KeyC', 'KeyZ', 'KeyY', 'Pause'];
      return !(planner.includes(event.key) || places.includes(event.code));
    }
    return false;
  }

  window.addEventListener('keydown', (event) => {
    if (event.isComposing || browserKeeps(event)) return;
    // The plan's fields take their own keys; Enter or Esc gives the keys back to the planner.
    if (event.target instanceof HTMLInputElement) {
      if (event.key === 'Enter' || event.key === 'Escape') {
        event.preventDefault();
        canvas.focus();
      }
      return;
    }
    if (event.target instanceof HTMLButtonElement && (event.key === ' ' || event.key === 'Enter')) return;
    event.preventDefault();
    startAudio();
    const mods = (event.ctrlKey ? 'c' : '') + (event.altKey ? 'a' : '') + (event.metaKey ? 'm' : '') +
                 (event.repeat ? 'r' : '');
    queue(`1${event.key}\t${event.code}\t${mods}`);
  });
  window.addEventListener('pointerdown', startAudio);
  // The room for the canvas changes with the window, full screen and the device pixel ratio.
  if (window.ResizeObserver) new ResizeObserver(queueResize).observe(stage);
  window.addEventListener('resize', queueResize);

  // The table and the track width the layout is to fit: the program reads each field's text as
  // the command line's --table and --track-width, at every change, and says next to the field what
  // is wrong with a text that is none. The texts are kept as typed, so a reload shows them (and
  // what is wrong with them) again.
  for (const [kind, field] of Object.entries(planFields)) {
    try { field.input.value = window.localStorage.getItem(field.key) || ''; } catch (e) { field.input.value = ''; }
    field.input.addEventListener('input', () => {
      try {
        if (field.input.value === '') window.localStorage.removeItem(field.key);
        else window.localStorage.setItem(field.key, field.input.value);
      } catch (e) { /* not kept over a reload: the field still works */ }
      queue(`${kind}${field.input.value}`);
    });
    queue(`${kind}${field.input.value}`);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      // The whole page, so the buttons stay at hand (Full screen again leaves, as Esc does).
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // A button does its work and gives the keys back to the planner.
  function button(id, action) {
    document.getElementById(id).addEventListener('click', () => { action(); canvas.focus(); });
  }
  button('fullscreen', toggleFullscreen);
  button('fast-forward', () => queue('2fast-forward'));
  button('screenshot', () => queue('2screenshot'));
  button('undo', () => queue('2undo'));
  button('redo', () => queue('2redo'));
  button('download-session', () => queue('2download-session'));
  // A key script chosen from the disk: the program reads it, and plays it or says what is wrong.
  document.getElementById('open-session').addEventListener('click', () => { sessionFile.value = ''; sessionFile.click(); });
  sessionFile.addEventListener('change', () => {
    const file = sessionFile.files[0];
    canvas.focus();
    if (!file) return;
    file.arrayBuffer().then((bytes) => {
      upload = { name: file.name, bytes: new Uint8Array(bytes) };
      queue('2open-session');
    }, () => say(`${file.name} could not be read; the session goes on as it was.`));
  });
  button('plan-svg', () => queue('2plan-svg'));
  button('plan-json', () => queue('2plan-json'));
  button('plan-print', () => queue('2plan-print'));

  window.TraxplotPage = {
    // Copies the oldest event into the program's buffer; returns its kind (0: none). One that
    // does not fit stays queued, and minus the bytes it needs is returned instead.
    takeEvent(buffer, size) {
      const event = events[0];
      if (event === undefined) return 0;
      const text = event.slice(1);
      const needed = new TextEncoder().encode(text).length + 1;
      if (needed > size) return -needed;
      events.shift();
      Module.stringToUTF8(text, buffer, size);
      return Number(event[0]);
    },
    // The program's page object: its ticks begin.
    start(object) {
      page = object;
      scheduleTick(0);
    },
    present(rgba, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      context.putImageData(pixels(rgba, width, height), 0, 0);
      // How long the page took to show the planner's first picture, for the records.
      if (performance.getEntriesByName('traxplot-first-picture').length === 0) performance.mark('traxplot-first-picture');
    },
    placeCanvas(width, height) {
      const ratio = window.devicePixelRatio || 1;
      canvas.style.width = `${width / ratio}px`;
      canvas.style.height = `${height / ratio}px`;
    },
    // The title, and the speed F10 or the button stepped to ('' for the screen's pace).
    setTitle(title, speed) {
      document.title = title;
      fastForward.setAttribute('aria-pressed', speed ? 'true' : 'false');
      fastForward.textContent = speed ? `Fast forward: ${speed}` : 'Fast forward';
    },
    beeps: 0,
    // The sample rate the beep is to be made for, or 0 while there is no sound (browsers start
    // it only after the user touched the page).
    audioRate() {
      return audio && audio.state === 'running' ? audio.sampleRate : 0;
    },
    // Plays the program's beep (signed 16-bit samples); one at a time, as in the window.
    beep(samples, count, rate) {
      if (!audio || audio.state !== 'running' || audio.currentTime < beepUntil || count <= 0) return;
      const buffer = audio.createBuffer(1, count, rate);
      const wave = buffer.getChannelData(0);
      const source16 = new Int16Array(Module.HEAPU8.buffer, samples, count);
      for (let i = 0; i < count; ++i) wave[i] = source16[i] / 32768;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start();
      beepUntil = audio.currentTime + count / rate;
      ++this.beeps;
    },
    toggleFullscreen,
    downloadPng(rgba, width, height, name) {
      const shot = document.createElement('canvas');
      shot.width = width;
      shot.height = height;
      shot.getContext('2d').putImageData(pixels(rgba, width, height), 0, 0);
      shot.toBlob((blob) => { if (blob) downloadBlob(blob, name); }, 'image/png');
    },
    // A text file the program made (its bytes copied out of the program's memory).
    downloadText(bytes, name, type) {
      downloadBlob(new Blob([bytes], { type }), name);
    },
    planDrawings: 0,
    // The plan to scale, an SVG drawing the program made, in the panel beside the canvas (none
    // before a layout or at the setup screen). Parsed as XML, so that a drawing that is not
    // well formed leaves the last one standing rather than half of it.
    showPlanDrawing(svg) {
      ++this.planDrawings;
      if (svg === '') {
        planView.replaceChildren();
        planView.classList.add('empty');
        return;
      }
      const drawing = new DOMParser().parseFromString(svg, 'image/svg+xml');
      if (drawing.querySelector('parsererror') || drawing.documentElement.localName !== 'svg') return;
      planView.replaceChildren(document.importNode(drawing.documentElement, true));
      planView.classList.remove('empty');
    },
    // What is wrong with a plan field's text ('' when it is good, or empty).
    showFieldProblem(kind, problemText) {
      const field = planFields[kind];
      if (!field) return;
      field.problem.textContent = problemText;
      field.input.setAttribute('aria-invalid', problemText ? 'true' : 'false');
    },
    // Whether the layout's ends meet ("closed", "gap 20.0 in, 60 deg"), beside the canvas; the
    // plan downloads once a layout has begun.
    showPlan(text, started) {
      closureText.textContent = text;
      closure.hidden = text === '';
      for (const id of ['plan-svg', 'plan-json', 'plan-print']) document.getElementById(id).disabled = !started;
    },
    // The plan's pages (an HTML document, one sheet a page) printed from a frame of their own.
    printPages(html) {
      document.getElementById('plan-pages')?.remove();
      const frame = document.createElement('iframe');
      frame.id = 'plan-pages';
      frame.title = 'The plan to print';
      frame.style.cssText = 'position: fixed; right: 0; bottom: 0; width: 0; height: 0; border: 0';
      frame.addEventListener('load', () => frame.contentWindow.print(), { once: true });
      frame.srcdoc = html;
      document.body.appendChild(frame);
      canvas.focus();
    },
    // The stored session's bytes (UTF-8), or an empty array.
    storedSession() {
      try {
        return new TextEncoder().encode(window.localStorage.getItem(SessionKey) || '');
      } catch (e) {
        return new Uint8Array(0);
      }
    },
    // The session goes on by `text`; `replace` starts the stored text anew (after undo, redo, or
    // a session opened).
    storeSession(text, replace) {
      let before = '';
      if (!replace) {
        try { before = window.localStorage.getItem(SessionKey) || ''; } catch (e) { before = ''; }
      }
      return storeSession((storage) => storage.setItem(SessionKey, before + text), before.length + text.length);
    },
    // A stored session the program could not read is kept aside, for the user to look at. Moved,
    // not copied, so that a storage too full for a second copy still takes it; put back if not.
    // True when it was set aside.
    keepRefusedSession() {
      return storeSession((storage) => {
        const text = storage.getItem(SessionKey) || '';
        storage.removeItem(SessionKey);
        try {
          storage.setItem(`${SessionKey}-refused`, text);
        } catch (e) {
          storage.setItem(SessionKey, text);
          throw e;
        }
      });
    },
    // The session file chosen with Open session: its size, then its bytes copied into the program.
    uploadSize() { return upload ? upload.bytes.length : -1; },
    uploadName() { return upload ? upload.name : ''; },
    takeUpload(buffer) {
      if (upload && buffer) Module.HEAPU8.set(upload.bytes, buffer);
      upload = null;
    },
    showUndo(canUndo, canRedo) {
      document.getElementById('undo').disabled = !canUndo;
      document.getElementById('redo').disabled = !canRedo;
    },
    say,
    // Asks before the session on the page is replaced (Open session over a session with track).
    confirm(question) {
      return window.confirm(question);
    },
    showEnded(state) {
      if (state < 0) message.textContent = '';
      else message.textContent = 'The planner has ended. Press any key to start a new session ' +
                                 '(a reload resumes this one where it ended; Download session keeps it).';
    },
  };

  // WebAssembly first: without it the page says so instead of staying blank.
  function webAssemblyWorks() {
    try {
      if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') return false;
      const empty = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);
      return WebAssembly.validate(empty) && new WebAssembly.Module(empty) instanceof WebAssembly.Module;
    } catch (e) {
      return false;
    }
  }
  if (!webAssemblyWorks()) {
    problem('traxplot needs WebAssembly, which this browser does not offer or has turned off. ' +
            'Open the page in a current Chromium, Chrome, Edge, Firefox or Safari, with WebAssembly allowed.');
    return;
  }

  window.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized() {
      message.textContent = '';
      canvas.focus();
      queueResize();
    },
    onAbort(what) { problem(`traxplot stopped with an error: ${what}. Reload the page to start again.`); },
  };
  const script = document.createElement('script');
  script.src = 'traxplot.js';
  script.onerror = () => problem('traxplot.js could not be loaded: reload the page, or check the web server.');
  document.body.appendChild(script);
})();
