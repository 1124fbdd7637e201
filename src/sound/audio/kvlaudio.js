// kvlaudio.js -- the audio library in the browser build: the entry points of kvlaudio.h over Web
// Audio, with the same results and error codes (KvlAudioCodes, generated from kvlaudio.h). One
// output, an AudioContext at 44100 Hz; one stream, the sound of an MP3 file that the page has
// fetched into the program's files and decoded with the browser's own decoder beforehand
// (Module.soundtracks: absolute path -> AudioBuffer), since decoding in a browser cannot be waited
// for inside a call.
//
// Differences from the desktop library: memory streams and windows of a file (offset, length)
// are not supported (kvlaudio_error_parameter); the position counts the frames the output has
// played, which stays 0 while the browser holds the sound back (no click on the page yet).
mergeInto(LibraryManager.library, {
  $KvlAudio__deps: ['$KvlAudioCodes'],
  $KvlAudio__postset: "Module['decodeSoundtrack'] = KvlAudio.decode;",
  $KvlAudio: {
    error: 0,
    context: null,    // the output, while initialised
    handle: 0,        // the current stream's handle; 0 when there is none
    lastHandle: 0,
    buffer: null,     // the stream's sound
    source: null,     // the node that plays it, from BASS_StreamPlay on
    startedAt: 0,     // the output's time when it began to play

    // For the page (Module.decodeSoundtrack): the sound of a file's bytes at the output's rate,
    // decoded by the browser. A promise of an AudioBuffer, or of null when the browser cannot
    // decode the bytes.
    decode: function(bytes) {
      var Offline = globalThis.OfflineAudioContext || globalThis.webkitOfflineAudioContext;
      if (!Offline || !bytes || !bytes.length) return Promise.resolve(null);
      var copy = bytes.slice().buffer;   // decoding takes its buffer over
      return new Offline(2, 1, KvlAudioCodes.output_rate).decodeAudioData(copy)
        .catch(function() { return null; });
    },

    fail: function(code) {
      KvlAudio.error = code;
      return 0;
    },
    done: function(result) {
      KvlAudio.error = KvlAudioCodes.ok;
      return result;
    },
  },

  BASS_ErrorGetCode__deps: ['$KvlAudio'],
  BASS_ErrorGetCode: function() {
    return KvlAudio.error;
  },

  BASS_Init__deps: ['$KvlAudio'],
  BASS_Init: function(device, freq, flags, window) {
    if (KvlAudio.context) return KvlAudio.fail(KvlAudioCodes.error_already);
    if (device !== -1) return KvlAudio.fail(KvlAudioCodes.error_device);
    if ((freq >>> 0) !== KvlAudioCodes.output_rate) return KvlAudio.fail(KvlAudioCodes.error_rate);
    var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) return KvlAudio.fail(KvlAudioCodes.error_device);
    try {
      // The browser keeps it suspended until the page has had a click.
      KvlAudio.context = new Context({sampleRate: KvlAudioCodes.output_rate, latencyHint: 'playback'});
    } catch (e) {
      return KvlAudio.fail(KvlAudioCodes.error_device);
    }
    return KvlAudio.done(1);
  },

  BASS_Free__deps: ['$KvlAudio'],
  BASS_Free: function() {
    if (KvlAudio.source) {
      try { KvlAudio.source.stop(); } catch (e) {}
      KvlAudio.source.disconnect();
    }
    if (KvlAudio.context) KvlAudio.context.close().catch(function() {});
    KvlAudio.context = null;
    KvlAudio.handle = 0;
    KvlAudio.buffer = null;
    KvlAudio.source = null;
    return KvlAudio.done(1);
  },

  BASS_Start__deps: ['$KvlAudio'],
  BASS_Start: function() {
    if (!KvlAudio.context) return KvlAudio.fail(KvlAudioCodes.error_init);
    KvlAudio.context.resume().catch(function() {});
    return KvlAudio.done(1);
  },

  BASS_StreamCreateFile__deps: ['$KvlAudio', '$FS', '$PATH_FS'],
  BASS_StreamCreateFile: function(mem, file, offset, length, flags) {
    if (!KvlAudio.context) return KvlAudio.fail(KvlAudioCodes.error_init);
    if (KvlAudio.handle) return KvlAudio.fail(KvlAudioCodes.error_already);
    if (mem || offset || length || !file) return KvlAudio.fail(KvlAudioCodes.error_parameter);
    var path = PATH_FS.resolve(UTF8ToString(file));
    try {
      FS.stat(path);
    } catch (e) {
      return KvlAudio.fail(KvlAudioCodes.error_file_open);
    }
    var soundtracks = Module['soundtracks'] || {};
    if (!soundtracks[path]) return KvlAudio.fail(KvlAudioCodes.error_not_mp3);
    KvlAudio.buffer = soundtracks[path];
    if (++KvlAudio.lastHandle > 0xFFFFFFFF) KvlAudio.lastHandle = 1;
    KvlAudio.handle = KvlAudio.lastHandle;
    return KvlAudio.done(KvlAudio.handle);
  },

  BASS_StreamPlay__deps: ['$KvlAudio'],
  BASS_StreamPlay: function(handle, flush, flags) {
    if (!KvlAudio.handle || (handle >>> 0) !== KvlAudio.handle) {
      return KvlAudio.fail(KvlAudioCodes.error_handle);
    }
    if (flush) return KvlAudio.fail(KvlAudioCodes.error_parameter);
    if (!KvlAudio.source) {
      var context = KvlAudio.context;
      KvlAudio.source = context.createBufferSource();
      KvlAudio.source.buffer = KvlAudio.buffer;
      KvlAudio.source.connect(context.destination);
      context.resume().catch(function() {});
      KvlAudio.source.start();
      KvlAudio.startedAt = context.currentTime;
    }
    return KvlAudio.done(1);
  },

  BASS_ChannelGetPosition__deps: ['$KvlAudio'],
  BASS_ChannelGetPosition: function(handle) {
    if (!KvlAudio.handle || (handle >>> 0) !== KvlAudio.handle) {
      KvlAudio.fail(KvlAudioCodes.error_handle);
      return -1;
    }
    var frames = 0;
    if (KvlAudio.source) {
      var played = (KvlAudio.context.currentTime - KvlAudio.startedAt) * KvlAudioCodes.output_rate;
      frames = Math.max(0, Math.min(Math.floor(played), KvlAudio.buffer.length));
    }
    return KvlAudio.done(frames * 4);   // two 16-bit samples a frame
  },
});
