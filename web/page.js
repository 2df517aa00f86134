// The page around the program: the URL's parameters become its command line, the canvas
// shows its screen and takes its keys, WebAudio plays its sound. Put before the module's
// own script (--pre-js), so Module is the module. The toolchain's optimiser reads older
// JavaScript only: no destructuring here.
(function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const junk = document.getElementById('junk');
  const message = document.getElementById('message');
  const rate = 48000;
  const states = ['running', 'key', 'pause', 'ended'];

  // The address's parameters are the program's arguments, each as name=value, both
  // percent-encoded (a NUL character would end an argument); the program reads demo,
  // sound, faults, attract and attract-pace, as --demo, --sound and so on.
  const args = [];
  new URLSearchParams(location.search).forEach((value, name) =>
    args.push(encodeURIComponent(name) + '=' + encodeURIComponent(value)));

  // Crisp scaling: the largest whole number of device pixels a canvas pixel that fits.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = document.getElementById('bar').offsetHeight + 8;
    const scale = Math.max(1, Math.floor(Math.min(innerWidth * ratio / 720, (innerHeight - room) * ratio / 400)));
    canvas.style.width = (720 * scale / ratio) + 'px';
    canvas.style.height = (400 * scale / ratio) + 'px';
  }
  addEventListener('resize', fit);
  fit();

  // Keys: queued as the program's key values until its next look at the keyboard.
  const keys = [];
  let wake = null;
  let timer = 0;
  function wakeUp() {
    clearTimeout(timer);
    const resolve = wake;
    wake = null;
    if (resolve) resolve();
  }
  function press(value) {
    keys.push(value);
    wakeUp();
  }
  let ready = false;
  canvas.addEventListener('keydown', (event) => {
    startAudio();
    if (!ready || event.isComposing) return;
    const held = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
    // The key and the code, each ending with a zero byte, in the module's text for them.
    const text = Module._kavron_web_key_text();
    const written = Module.stringToUTF8(event.key.slice(0, 30), text, 64);
    Module.stringToUTF8(event.code.slice(0, 30), text + written + 1, 64);
    const value = Module._kavron_web_key(held);
    if (value === 0) return;
    event.preventDefault();
    press(value);
  });
  // A click is no key for the shows; attract mode hands over for it.
  canvas.addEventListener('pointerdown', () => { startAudio(); canvas.focus(); if (ready) press(-3); });
  document.getElementById('break').addEventListener('click', () => { startAudio(); press(-1); canvas.focus(); });

  // Sound: started by the viewer's first key or click, as browsers ask.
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
  mute.addEventListener('click', () => {
    const muted = mute.getAttribute('aria-pressed') !== 'true';
    mute.setAttribute('aria-pressed', String(muted));
    if (gain) gain.gain.value = muted ? 0 : 1;
    canvas.focus();
  });

  // Drive A: after the File Utility has written A:JUNK, a link offers its bytes.
  let junkBytes = null;
  function offerJunk() {
    let bytes = null;
    try {
      bytes = Module.FS.readFile('/drive-a/JUNK');
    } catch (e) {
    }
    if (bytes && bytes.length === 0) bytes = null;
    if (bytes === junkBytes || (bytes && junkBytes && bytes.length === junkBytes.length && bytes.every((b, i) => b === junkBytes[i]))) return;
    junkBytes = bytes;
    if (junk.href) URL.revokeObjectURL(junk.href);
    if (bytes) {
      junk.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      junk.textContent = 'A:JUNK (' + bytes.length + ' bytes)';
      junk.hidden = false;
    } else {
      junk.removeAttribute('href');
      junk.hidden = true;
    }
  }

  let drawn = false;
  const page = {
    draw(rgba, parts, count) {
      const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 720 * 400 * 4), 720, 400);
      for (let i = 0; i < count; i++) {
        const at = (parts >> 2) + 4 * i;
        context.putImageData(image, 0, 0, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
      }
      if (!drawn) {
        drawn = true;
        performance.mark('kavron-first-frame');
      }
    },
    showState(state, waits) {
      canvas.dataset.state = states[state];
      canvas.dataset.waits = waits;
    },
    takeKey() {
      return keys.length ? keys.shift() : 0;
    },
    wait(timeoutMs) {
      offerJunk();
      if (keys.length) return Promise.resolve();
      return new Promise((resolve) => {
        wake = resolve;
        if (timeoutMs >= 0) timer = setTimeout(wakeUp, timeoutMs);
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

  Module.arguments = args;
  Module.kavronPage = page;
  Module.onRuntimeInitialized = () => {
    ready = true;
    canvas.focus();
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
    canvas.dataset.state = 'ended';
    message.textContent = 'The program stopped on an internal error.';
  };
  Module.onExit = (status) => {
    offerJunk();
    page.silence();
    canvas.dataset.state = 'ended';
    canvas.dataset.exit = status;
    if (!message.textContent) message.textContent = 'The demonstration has ended: reload the page to start again.';
  };
})();
