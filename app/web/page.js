// The page around the program: the URL's parameters become its command line, the canvas
// shows its screen and takes its taps, the whole page takes its keys, WebAudio plays its
// sound. Put before the module's own script (--pre-js), so Module is the module. The
// toolchain's optimiser reads older JavaScript only: no destructuring, spread, optional
// chaining or async functions here.
(function () {
  const canvas = document.getElementById('screen');
  // Desynchronized: a new picture goes to the screen by itself, without a frame of the whole
  // page (its style, layout, paint and commit) each time.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const junk = document.getElementById('junk');
  const message = document.getElementById('message');
  const loading = document.getElementById('loading');
  const said = document.getElementById('said');
  const pad = document.getElementById('pad');
  const hint = document.getElementById('hint');
  const aspect = document.getElementById('aspect');
  const root = document.documentElement;
  const rate = 48000;
  const states = ['running', 'key', 'pause', 'ended'];
  const params = new URLSearchParams(location.search);

  // The address's parameters are the program's arguments, each as name=value, both
  // percent-encoded (a NUL character would end an argument); the program reads demo,
  // sound, faults, attract, attract-pace, kiosk and kiosk-idle as its options, and aspect
  // only to check it (the page itself applies it). They go as the address writes them, the
  // program decoding them: bytes that are not UTF-8 reach it as they are, and its messages
  // show them escaped (\xff) as the native program's do, where URLSearchParams would have
  // made them U+FFFD. A + is a blank, as in a form.
  function programArguments(search) {
    const out = [];
    search.replace(/^\?/, '').split('&').forEach((part) => {
      if (!part) return;
      const argument = part.replace(/\+/g, '%20');
      out.push(argument.indexOf('=') < 0 ? argument + '=' : argument);
    });
    return out;
  }
  const args = programArguments(location.search);

  // The build this page belongs to is in its script's name (kavron.BUILD.js): its wasm is
  // the one of the same name, so that a visit never mixes the files of two builds.
  const script = document.currentScript;
  const wasmUrl = (script && script.src ? script.src : 'kavron.js').replace(/\.js(?=$|[?#])/, '.wasm');

  // What the device has: keys (a fine pointer is a computer's, with its keyboard), a touch
  // screen, or both. The menu's words and the hint name only that.
  const media = (query) => !!(window.matchMedia && matchMedia(query).matches);
  const device = {
    keys: media('(any-pointer: fine)') || media('(any-hover: hover)') || !media('(any-pointer: coarse)'),
    touch: media('(any-pointer: coarse)') || navigator.maxTouchPoints > 0,
  };
  function deviceName() {
    return device.keys ? (device.touch ? 'both' : 'keys') : 'touch';
  }
  root.dataset.device = deviceName();

  // The line under the picture, for the device and what the page is doing.
  const hints = {
    keys: {
      prompt: 'Type as on the PC, or click the picture to go on. Sound starts at the first key.',
      attract: 'The shows run by themselves: press a key or click the picture to take over.',
    },
    both: {
      prompt: 'Type as on the PC, or tap the picture to go on. Sound starts at the first key or tap.',
      attract: 'The shows run by themselves: tap the picture or press a key to take over.',
    },
    touch: {
      prompt: 'Tap the picture to go on, or tap the PC\'s keys. Sound starts at the first tap.',
      attract: 'The shows run by themselves: tap the picture to take over.',
    },
  };
  let phase = 'prompt';  // prompt, attract, or the end's own line
  function showHint(next) {
    phase = next;
    const line = hints[deviceName()][phase] || phase;
    // The page's first words stay where they say the same (the largest text painted first).
    if (hint.innerText.trim() !== line) hint.textContent = line;
  }

  // What the screen shows, for the canvas's label: the show (its title from the program's
  // show table) or the menu, or a screen of its own (the menu's help); attract mode and the
  // end besides.
  let showing = 'loading';
  let screenName = '';
  let attract = false;
  function label(ended) {
    const what = (screenName || showing) + (attract ? ', shown by itself (attract mode)' : '') + (ended ? ', ended' : '');
    canvas.setAttribute('aria-label', 'KAVRON demonstration, 80 by 25 text screen: ' + what);
  }

  // The picture: the program's 720x400 pixels, prescaled by whole numbers with the nearest
  // pixel into the canvas, which CSS then scales smoothly to its final size: at 4:3 as a VGA
  // monitor showed the 400 lines, or with square pixels. Rows stay even and nothing blurs
  // wider than one source pixel. The page's style places and sizes the picture before the
  // first frame; here only the canvas's own pixels follow its size.
  const source = document.createElement('canvas');
  source.width = 720;
  source.height = 400;
  const sourceContext = source.getContext('2d', { alpha: false });
  let scaleX = 1, scaleY = 1;
  let sourceStale = false;  // the canvas, unscaled, has pixels the picture beside it lacks
  function setAspect(square) {
    root.classList.toggle('square', square);
    aspect.setAttribute('aria-pressed', String(square));
  }
  aspect.addEventListener('click', (event) => {
    const square = !root.classList.contains('square');
    setAspect(square);
    if (square) params.set('aspect', 'square');
    else params.delete('aspect');
    const query = params.toString();
    history.replaceState(null, '', location.pathname + (query ? '?' + query : ''));
    refocus(event);
  });
  setAspect(params.get('aspect') === 'square');

  const frame = document.getElementById('frame');
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const box = frame.getBoundingClientRect();
    // The largest whole multiples that the shown size holds, in device pixels.
    const x = Math.max(1, Math.floor(box.width * ratio / 720)), y = Math.max(1, Math.floor(box.height * ratio / 400));
    if (x === scaleX && y === scaleY) return;
    if (sourceStale) sourceContext.drawImage(canvas, 0, 0);
    sourceStale = false;
    scaleX = x;
    scaleY = y;
    canvas.width = 720 * x;
    canvas.height = 400 * y;
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, canvas.width, canvas.height);
  }
  addEventListener('resize', fit);
  if (window.ResizeObserver) new ResizeObserver(fit).observe(frame);

  // The key row: the PC's keys a touch screen lacks. Each goes the keyboard's way, as
  // KeyboardEvent.key and .code with Ctrl held or not; Menu does what the bar's Menu does.
  Array.prototype.forEach.call(pad.querySelectorAll('button'), (button) => {
    button.addEventListener('click', () => {
      startAudio();
      if (button.dataset.key === 'Menu') {
        toMenu();
        return;
      }
      const value = keyValue(button.dataset.eventKey, button.dataset.code, button.dataset.ctrl ? 2 : 0);
      if (value !== 0) press(value);
    });
  });
  // The page's style shows the row for a coarse pointer; a touch shows it anywhere else (a
  // laptop with a touch screen), and the device has touch from then on.
  function showPad() {
    if (root.classList.contains('touched')) return;
    root.classList.add('touched');
    device.touch = true;
    root.dataset.device = deviceName();
    showHint(phase);
  }
  addEventListener('touchstart', showPad, { passive: true, once: true });

  // Keys: queued as the program's key values until its next look at the keyboard.
  const keys = [];
  let wake = null;
  let timer = 0;
  function wakeUp() {
    clearTimeout(timer);
    timer = 0;
    const resolve = wake;
    wake = null;
    if (resolve) resolve();
  }
  function press(value) {
    keys.push(value);
    wakeUp();
  }
  let ready = false;
  // The PC's key for a key and code with modifiers (1 Shift, 2 Ctrl, 4 Alt, 8 Meta), 0 for none.
  function keyValue(key, code, held) {
    if (!ready) return 0;
    // The key and the code, each ending with a zero byte, in the module's text for them.
    const text = Module._kavron_web_key_text();
    const written = Module.stringToUTF8(key.slice(0, 30), text, 64);
    Module.stringToUTF8(code.slice(0, 30), text + written + 1, 64);
    return Module._kavron_web_key(held);
  }
  // Keys from the whole page. Tab moves between the page's controls, and Enter or the space
  // bar on a control works that control; everything else the PC has goes to the PC.
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Tab' || event.isComposing) return;
    const control = event.target !== canvas && event.target.closest && event.target.closest('button, a, input, select');
    if (control && (event.key === 'Enter' || event.key === ' ')) return;
    startAudio();
    const held = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
    const value = keyValue(event.key, event.code, held);
    if (value === 0) return;
    event.preventDefault();
    press(value);
  });
  // A tap on the picture: its row goes to the program, which makes it the key the screen
  // asks for (see the manual's WEB PAGE); attract mode hands over for it.
  canvas.addEventListener('pointerdown', (event) => {
    startAudio();
    canvas.focus({ preventScroll: true });
    if (!ready || event.button > 0) return;
    const box = canvas.getBoundingClientRect();
    const row = Math.min(25, Math.max(1, Math.floor((event.clientY - box.top) / box.height * 25) + 1));
    press(Module._kavron_web_tap(row));
  });
  // A control used with the pointer gives the keys back to the screen.
  function refocus(event) {
    if (event.detail > 0) canvas.focus({ preventScroll: true });
  }
  document.getElementById('break').addEventListener('click', (event) => {
    startAudio();
    press(-1);
    refocus(event);
  });
  document.addEventListener('click', (event) => {
    if (event.target === document.body || event.target === document.documentElement || event.target.id === 'page')
      canvas.focus({ preventScroll: true });
  });
  // Full screen shows the picture alone (the page's style); the button says how to leave.
  const fullscreen = document.getElementById('fullscreen');
  if (document.fullscreenEnabled) {
    fullscreen.addEventListener('click', (event) => {
      if (document.fullscreenElement) document.exitFullscreen();
      else root.requestFullscreen().catch(() => {});
      refocus(event);
    });
    document.addEventListener('fullscreenchange', () => {
      fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    });
  } else {
    fullscreen.hidden = true;
  }

  // Menu: back to the menu as Ctrl-] goes, with drive A: and the address kept. A page of one
  // show has no menu in its run, and an ended run none any more: the menu's address then,
  // the page's parameters kept but demo.
  let running = false;
  function toMenu() {
    if (running && !params.has('demo')) {
      press(-4);
      return;
    }
    const kept = new URLSearchParams(location.search);
    kept.delete('demo');
    const query = kept.toString();
    location.assign(location.pathname + (query ? '?' + query : ''));
  }
  document.getElementById('menu').addEventListener('click', (event) => {
    toMenu();
    refocus(event);
  });

  // Sound: started by the viewer's first key or tap, as browsers ask.
  let audio = null;
  let gain = null;
  let anchor = null;  // an audio time and the program's sample it stands for
  const sources = new Set();
  const mute = document.getElementById('mute');
  function startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!audio && Context) {
      audio = new Context();
      gain = audio.createGain();
      gain.gain.value = mute.getAttribute('aria-pressed') === 'true' ? 0 : 1;
      gain.connect(audio.destination);
    }
    if (audio && audio.state === 'suspended') audio.resume();
  }
  mute.addEventListener('click', (event) => {
    const muted = mute.getAttribute('aria-pressed') !== 'true';
    mute.setAttribute('aria-pressed', String(muted));
    if (gain) gain.gain.value = muted ? 0 : 1;
    refocus(event);
  });

  // Save a video: the screen as the visitor sees it (4:3, drawn into a 960x720 canvas at each
  // frame of the page) and the sound they hear, recorded by the browser as WebM until the
  // button is pressed again or the program ends, then offered as a download. The button
  // shows only where the browser can record (index.html knows the type before the first layout).
  const record = document.getElementById('record');
  const saved = document.getElementById('saved');
  const videoType = typeof window.kavronVideoType === 'string' ? window.kavronVideoType : '';
  let recorder = null;
  function stopRecording() {
    if (recorder && recorder.state !== 'inactive') recorder.stop();
  }
  record.addEventListener('click', (event) => {
    refocus(event);
    if (recorder) return stopRecording();
    startAudio();
    const film = document.createElement('canvas');
    film.width = 960;
    film.height = 720;
    const filmContext = film.getContext('2d', { alpha: false });
    const stream = film.captureStream(30);
    const sound = audio && audio.createMediaStreamDestination ? audio.createMediaStreamDestination() : null;
    if (sound) {
      gain.connect(sound);
      sound.stream.getAudioTracks().forEach((track) => stream.addTrack(track));
    }
    let drawing = 0;
    function draw() {
      filmContext.drawImage(canvas, 0, 0, film.width, film.height);
      drawing = requestAnimationFrame(draw);
    }
    draw();
    const parts = [];
    const started = performance.now();
    recorder = new MediaRecorder(stream, { mimeType: videoType });
    recorder.ondataavailable = (e) => { if (e.data.size > 0) parts.push(e.data); };
    recorder.onstop = () => {
      cancelAnimationFrame(drawing);
      stream.getTracks().forEach((track) => track.stop());
      if (sound) gain.disconnect(sound);
      const seconds = (performance.now() - started) / 1000;
      const video = new Blob(parts, { type: 'video/webm' });
      if (saved.href) URL.revokeObjectURL(saved.href);
      saved.href = URL.createObjectURL(video);
      saved.download = 'kavron-demo.webm';
      saved.dataset.seconds = seconds.toFixed(2);
      saved.textContent = 'Download the video (' + Math.round(seconds) + ' s, ' + (video.size / 1e6).toFixed(1) + ' MB)';
      saved.hidden = false;
      recorder = null;
      record.textContent = 'Save a video';
      record.setAttribute('aria-pressed', 'false');
    };
    recorder.start(1000);
    record.textContent = 'Stop and save the video';
    record.setAttribute('aria-pressed', 'true');
  });
  saved.addEventListener('click', refocus);

  // Drive A:: when the program has written A:JUNK, a link offers its bytes.
  let junkBytes = null;
  function offerJunk() {
    let bytes = null;
    try {
      bytes = Module.FS.readFile('/drive-a/JUNK');
    } catch (e) {
      // Not written yet: no link.
    }
    if (bytes && bytes.length === 0) bytes = null;
    if (bytes === junkBytes || (bytes && junkBytes && bytes.length === junkBytes.length && bytes.every((b, i) => b === junkBytes[i]))) return;
    junkBytes = bytes;
    if (junk.href) URL.revokeObjectURL(junk.href);
    // Its words stay the same, so that the link takes the place kept for it exactly.
    if (bytes) {
      junk.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      junk.download = 'JUNK';
      junk.title = 'A:JUNK, the file the File Utility wrote (' + bytes.length + ' bytes)';
      junk.classList.add('offered');
    } else {
      junk.removeAttribute('href');
      junk.removeAttribute('download');
      junk.classList.remove('offered');
    }
  }
  junk.addEventListener('click', refocus);

  // Attract mode keeps a tablet at a stand awake, until someone takes over.
  let wakeLock = null;
  function holdScreen() {
    if (!attract || wakeLock || !navigator.wakeLock || document.visibilityState !== 'visible') return;
    wakeLock = navigator.wakeLock.request('screen');
    wakeLock.then((lock) => {
      if (!attract || wakeLock === null) lock.release();
      else wakeLock = lock;
      lock.addEventListener('release', () => { if (wakeLock === lock) wakeLock = null; });
    }, () => { wakeLock = null; });
  }
  function releaseScreen() {
    const lock = wakeLock;
    wakeLock = null;
    if (lock && lock.release) lock.release();
  }
  document.addEventListener('visibilitychange', holdScreen);

  // Read once and on a change: a media query's answer costs a look at the page's style.
  let steady = false;
  if (window.matchMedia) {
    const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');
    steady = reducedMotion.matches;
    reducedMotion.addEventListener('change', () => { steady = reducedMotion.matches; });
  }
  // The program's pixels, as an image over its memory (which never grows on the page).
  let image = null;
  let drawn = false;
  let shownState = -1, shownWaits = -1;
  const page = {
    draw(rgba, parts, count) {
      if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba)
        image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 720 * 400 * 4), 720, 400);
      // Unscaled, the canvas is the picture; scaled, the picture is kept beside it.
      const direct = scaleX === 1 && scaleY === 1;
      sourceStale = sourceStale || direct;
      for (let i = 0; i < count; i++) {
        const at = (parts >> 2) + 4 * i;
        const x = HEAP32[at], y = HEAP32[at + 1], w = HEAP32[at + 2], h = HEAP32[at + 3];
        if (direct) {
          context.putImageData(image, 0, 0, x, y, w, h);
        } else {
          sourceContext.putImageData(image, 0, 0, x, y, w, h);
          context.drawImage(source, x, y, w, h, x * scaleX, y * scaleY, w * scaleX, h * scaleY);
        }
      }
      if (!drawn) {
        drawn = true;
        loading.hidden = true;
        performance.mark('kavron-first-frame');
      }
    },
    showState(state, waits) {
      if (state === shownState && waits === shownWaits) return;
      shownState = state;
      shownWaits = waits;
      canvas.dataset.state = states[state];
      canvas.dataset.waits = waits;
    },
    showText(text) {
      said.textContent = text;
    },
    showName(selector, title) {
      showing = title || (selector === 0 ? 'the menu' : 'no show');
      screenName = '';
      label(false);
    },
    showScreen(name) {
      screenName = name;
      label(false);
    },
    showAttract(on) {
      attract = on;
      canvas.dataset.attract = on ? 'on' : 'off';
      showHint(on ? 'attract' : 'prompt');
      label(false);
      if (on) holdScreen();
      else releaseScreen();
    },
    device() {
      return (device.keys ? 1 : 0) | (device.touch ? 2 : 0);
    },
    steadyBlink() {
      return steady;
    },
    driveWritten() {
      offerJunk();
    },
    takeKey() {
      return keys.length ? keys.shift() : 0;
    },
    // Until a key (no timer at all), or until the time.
    wait(timeoutMs) {
      if (keys.length) return Promise.resolve();
      return new Promise((resolve) => {
        wake = resolve;
        // Whole milliseconds, never early: a wake before the time would only sleep again.
        if (timeoutMs >= 0) timer = setTimeout(wakeUp, Math.ceil(timeoutMs));
      });
    },
    play(start, now, samples, count) {
      if (!audio || audio.state !== 'running') return;
      const lead = 0.05;
      const time = audio.currentTime;
      // Anchored once; again when the audio clock and the program's have drifted apart.
      if (!anchor || Math.abs(anchor.time + (now - anchor.sample) / rate - (time + lead)) > 0.02)
        anchor = { time: time + lead, sample: now };
      const buffer = audio.createBuffer(1, count, rate);
      const channel = buffer.getChannelData(0);
      const from = samples >> 1;
      for (let i = 0; i < count; i++) channel[i] = HEAP16[from + i] / 32768;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(gain);
      source.onended = () => sources.delete(source);
      sources.add(source);
      source.start(Math.max(anchor.time + (start - anchor.sample) / rate, time));
    },
    silence() {
      for (const source of sources) source.stop();
      sources.clear();
    },
  };

  // The end: the picture stays, dimmed, with what happened in a box of its own and a way to
  // start again; the line under it says what Start again does.
  function ended(text, restart, line) {
    running = false;
    releaseScreen();
    attract = false;
    loading.hidden = true;
    canvas.dataset.state = 'ended';
    label(true);
    document.getElementById('ended-text').textContent = text;
    document.getElementById('restart').href = restart;
    document.getElementById('ended').hidden = false;
    document.body.classList.add('ended');
    showHint(line);
  }

  // The program's wasm, fetched and compiled here so that a failure says so: what did not
  // come and why, in one line, and Try again.
  function loadFailed(why) {
    console.error('kavron-demo: ' + why);
    window.kavronFailed(why);
  }
  function instantiate(imports, receive) {
    const name = decodeURIComponent(wasmUrl.replace(/[?#].*$/, '').replace(/^.*\//, ''));
    const unreachable = name + ' did not come: the network or the server could not give it.';
    // The page's own fetch, begun before this script came (index.html), where it is this
    // build's wasm: its compiled module is instantiated here.
    const early = window.kavronWasm && window.kavronWasm.url === wasmUrl ? window.kavronWasm : null;
    (early ? early.response : fetch(wasmUrl, { credentials: 'same-origin' })).then((response) => {
      if (!response.ok) {
        loadFailed(name + ' did not come: the server answered ' + response.status +
          (response.statusText ? ' ' + response.statusText : '') + '.');
        return null;
      }
      const streaming = WebAssembly.instantiateStreaming &&
        /^application\/wasm\b/.test(response.headers.get('Content-Type') || '');
      const compiled = !streaming ? response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports))
        : early ? early.module.then((module) => WebAssembly.instantiate(module, imports)
          .then((instance) => ({ instance: instance, module: module })))
          : WebAssembly.instantiateStreaming(response, imports);
      return compiled.then((result) => receive(result.instance, result.module), (error) => {
        // A body cut off on the way is the network's; anything else the browser's.
        if (error instanceof TypeError) loadFailed(unreachable);
        else loadFailed(name + ' could not be started by this browser: ' + String(error.message || error).split('\n')[0]);
      });
    }, () => loadFailed(unreachable));
    return {};  // the exports come later, through receive
  }

  Module.arguments = args;
  Module.kavronPage = page;
  Module.instantiateWasm = instantiate;
  Module.onRuntimeInitialized = () => {
    ready = true;
    running = true;
    canvas.focus({ preventScroll: true });
  };
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => {
    console.error(text);
    message.textContent = text;
  };
  // exit() ends the program by throwing; after an asynchronous wait nothing catches it.
  addEventListener('unhandledrejection', (event) => {
    if (event.reason instanceof ExitStatus) event.preventDefault();
  });
  Module.onAbort = () => {
    message.textContent = 'The program stopped on an internal error.';
    ended('The demonstration stopped on an internal error.', location.href,
      'Start again runs the demonstration from its start.');
  };
  Module.onExit = (status) => {
    offerJunk();
    stopRecording();
    page.silence();
    canvas.dataset.exit = status;
    if (status === 2) {
      ended('The address asks for something the demonstration does not have.', location.pathname,
        'Start again opens the demonstration at its plain address.');
    } else if (params.has('demo')) {
      ended('The show has ended.', location.href, 'Start again shows it once more; Menu brings the menu.');
    } else {
      ended('The demonstration has ended.', location.href, 'Start again brings back its menu.');
    }
  };

  // A page opened as a file cannot load its program: browsers fetch nothing from file://.
  if (location.protocol === 'file:') {
    Module.instantiateWasm = () => ({});  // never calls back: the program is not started
    loading.textContent = 'Open this page through a web server, for example python3 -m http.server in its folder.';
  } else if ('serviceWorker' in navigator) {
    // The site's files, kept for a visit without the network.
    addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
  }
  label(false);
  showHint('prompt');
  fit();
})();
