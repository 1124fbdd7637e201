// page_library.js -- the functions of page.h in JavaScript, linked into the browser build. Each
// forwards to the hook of the same job in Module.page, the object the page hands to the module
// it makes. The two that wait suspend the program (Asyncify) until the page answers.
mergeInto(LibraryManager.library, {
  page_ask_yes_no__sig: 'iii',
  page_ask_yes_no: function(text, title) {
    return Asyncify.handleAsync(function() {
      return Module['page'].askYesNo(UTF8ToString(text), UTF8ToString(title))
        .then(function(yes) { return yes ? 1 : 0; });
    });
  },

  page_warning__sig: 'vii',
  page_warning: function(text, title) {
    Module['page'].warning(UTF8ToString(text), UTF8ToString(title));
  },

  page_video_mode__sig: 'viii',
  page_video_mode: function(width, height, fullscreen) {
    Module['page'].videoMode(width, height, fullscreen !== 0);
  },

  page_present__sig: 'viii',
  page_present: function(rgba, width, height) {
    Module['page'].present(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                           width, height);
  },

  page_next_frame__sig: 'v',
  page_next_frame: function() {
    // A page that runs the passes from its own frames (Module.page.drivesFrames) has no frame to
    // wait for: the pass returns at once, and the browser shows what it presented last.
    if (Module['page'].drivesFrames) return;
    return Asyncify.handleSleep(function(wakeUp) {
      requestAnimationFrame(function() { wakeUp(); });
    });
  },

  page_caption__sig: 'vi',
  page_caption: function(title) {
    Module['page'].caption(UTF8ToString(title));
  },

  page_icon__sig: 'viii',
  page_icon: function(rgba, width, height) {
    Module['page'].icon(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                        width, height);
  },

  page_video_quit__sig: 'v',
  page_video_quit: function() {
    Module['page'].videoQuit();
  },
});
