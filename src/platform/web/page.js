// The page's side of the browser build, run before the game starts (Emscripten's pre-js):
// one tab at a time, the lasting storage, the browser's requests, the page's own events and
// its timing. The game reaches it through Module.zorvellaPage (web_machine.cpp, fetch_http.cpp).
Module.zorvellaPage = (function () {
  'use strict';
  const notice = document.getElementById('notice');
  const say = (text) => {
    if (!notice) return;
    notice.textContent = text;
    notice.hidden = text === '';
  };
  const describe = (error) => (error && error.name && error.message ? error.name + ': ' + error.message : String(error));

  // Prefs live in a folder that Emscripten's IndexedDB file system copies to the browser's
  // database. Each copy is one transaction of that database, so a closed tab keeps the last
  // whole copy; the store checkpoints before each, so the copy is one self-contained file.
  const storage = {
    folder: '/zorvella/data/store',
    unavailable: '',
    refusal: '',
    copying: false,
    again: false,
    copy() {
      if (this.unavailable) return;
      if (this.copying) {
        this.again = true;
        return;
      }
      this.copying = true;
      FS.syncfs(false, (error) => {
        this.copying = false;
        this.refusal = error ? describe(error) : '';
        if (this.again) {
          this.again = false;
          this.copy();
        }
      });
    },
  };

  // A second tab of the game waits for the first to close: two would copy over each other.
  // Where the browser has no locks (a page over plain http from another machine), a tab that
  // hears another answer refuses to start.
  function oneTab(start) {
    const forever = () => new Promise(() => {});
    if (navigator.locks) {
      navigator.locks.request('zorvella-game', { ifAvailable: true }, (lock) => {
        if (lock) {
          start();
          return forever();
        }
        say('Zorvella is already open in another tab. This tab starts when that one closes.');
        return navigator.locks.request('zorvella-game', () => {
          say('Loading…');
          start();
          return forever();
        });
      });
      return;
    }
    if (typeof BroadcastChannel === 'undefined') {
      start();
      return;
    }
    const channel = new BroadcastChannel('zorvella-game');
    let refused = false;
    channel.onmessage = (event) => {
      if (event.data === 'here') refused = true;
      if (event.data === 'anyone?' && !refused) channel.postMessage('here');
    };
    channel.postMessage('anyone?');
    setTimeout(() => {
      if (refused) say('Zorvella is already open in another tab. Close it, then reload this page.');
      else start();
    }, 300);
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    addRunDependency('zorvella-storage');
    const ready = (unavailable) => {
      storage.unavailable = unavailable;
      removeRunDependency('zorvella-storage');
    };
    oneTab(() => {
      FS.mkdirTree(storage.folder);
      if (typeof indexedDB === 'undefined') return ready('it has no IndexedDB');
      try {
        FS.mount(IDBFS, {}, storage.folder);
      } catch (error) {
        return ready(describe(error));
      }
      // Asked, not required: the browser may then keep the progress when it runs short of room.
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
      FS.syncfs(true, (error) => ready(error ? describe(error) : ''));
    });
  });

  // The service addresses of the settings name this machine; in the browser they mean the
  // server that served the page.
  function sameOrigin(url) {
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return url;
    let parsed;
    try {
      parsed = new URL(url);
    } catch (error) {
      return url;
    }
    const host = parsed.hostname;
    const local = host === 'localhost' || host === '[::1]' || /^127\.\d+\.\d+\.\d+$/.test(host);
    return local ? location.origin + parsed.pathname + parsed.search : url;
  }

  // Requests run here; the game takes each answer once it is in (status -1 until then).
  const fetching = {
    answers: new Map(),
    start(id, url, timeoutMillis, maxBytes) {
      const controller = new AbortController();
      const answer = { status: -1, body: '', error: '', controller };
      this.answers.set(id, answer);
      let timedOut = false;
      const timer = setTimeout(() => {
        timedOut = true;
        controller.abort();
      }, timeoutMillis);
      const finish = (status, body, error) => {
        clearTimeout(timer);
        Object.assign(answer, { status, body, error });
      };
      const tooLarge = 'the answer is larger than ' + maxBytes + ' bytes';
      fetch(sameOrigin(url), { signal: controller.signal, redirect: 'manual', cache: 'no-store', credentials: 'omit' })
        .then(async (response) => {
          if (response.type === 'opaqueredirect') return finish(0, '', 'status 3xx: redirects are not followed');
          if (Number(response.headers.get('Content-Length')) > maxBytes) {
            controller.abort();
            return finish(response.status, '', tooLarge);
          }
          const bytes = new Uint8Array(await response.arrayBuffer());
          if (bytes.length > maxBytes) return finish(response.status, '', tooLarge);
          const body = new TextDecoder().decode(bytes);
          finish(response.status, body, response.ok ? '' : 'status ' + response.status);
        })
        .catch((error) =>
          finish(0, '', timedOut ? 'timed out (after ' + timeoutMillis + ' ms)' : 'no answer (' + describe(error) + ')'),
        );
    },
    status(id) {
      const answer = this.answers.get(id);
      return answer ? answer.status : 0;
    },
    answer(id) {
      return this.answers.get(id) || { body: '', error: 'no such request' };
    },
    forget(id) {
      const answer = this.answers.get(id);
      if (answer && answer.status === -1) answer.controller.abort();
      this.answers.delete(id);
    },
  };

  // Frame times as the page measures them, for the browser test and for a curious player.
  const timing = { firstFrame: null, frames: [] };
  let frameStart = 0;
  Module.preMainLoop = () => {
    frameStart = performance.now();
  };
  Module.postMainLoop = () => {
    const now = performance.now();
    if (timing.firstFrame === null) {
      timing.firstFrame = now;
      say('');
    }
    timing.frames.push([now, now - frameStart]);
    if (timing.frames.length > 4000) timing.frames.splice(0, 1000);
  };

  function watch() {
    const audio = () => Module.SDL2 && Module.SDL2.audioContext;
    const hidden = (isHidden) => {
      const context = audio();
      if (context) (isHidden ? context.suspend() : context.resume()).catch(() => {});
      Module._zorvellaPageHidden(isHidden ? 1 : 0);
    };
    document.addEventListener('visibilitychange', () => hidden(document.hidden));
    window.addEventListener('pagehide', () => hidden(true));
    window.addEventListener('pageshow', (event) => {
      if (event.persisted) hidden(document.hidden);
    });
    // A phone's browser freezes a tab left in the background for long.
    document.addEventListener('freeze', () => hidden(true));
    document.addEventListener('resume', () => hidden(document.hidden));
    // The back gesture stays on the page and reaches the game as its back key.
    history.pushState({ zorvella: 'game' }, '');
    window.addEventListener('popstate', () => {
      history.pushState({ zorvella: 'game' }, '');
      Module._zorvellaPageBack();
    });
    const canvas = Module.canvas;
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
    canvas.focus();
  }

  function newText(text) {
    if (text === undefined || text === null || text === '') return 0;
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
  }

  // A file of the game's, for the browser test and a curious developer: its bytes in base64.
  function readFile(path) {
    const bytes = FS.readFile(path);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }

  Module.onAbort = (what) => say('The game stopped: ' + what + '. Reload the page to play again.');

  return {
    storage,
    fetch: fetching,
    timing,
    watch,
    newText,
    readFile,
    ended: () => say('The game has ended. Reload the page to play again.'),
  };
})();
