"""loading.py -- what the page fetches and tells as it plays: no request answered 404 (the favicon
included), no diagnostic lines on the console unless the address has ?debug, the canvas labelled
for screen readers, and the soundtrack it plays: the light kvl.webm, lined up with the MP3 within
a millisecond; kvl.mp3 when the site has no kvl.webm, when kvl.webm cannot be decoded, and when
&music= names it."""

import time

import browser

OPEN = "document.getElementById('%s').classList.contains('open')"
PLAYING = "/^Kovalin [0-9.]+ s of [0-9.]+ s$/.test(document.title)"

# The decoded MP3 against the decoded light soundtrack: their lengths, and the shift (in frames
# at 44100 Hz) that best lines up a second of each at the start, the middle and the end.
ALIGNMENT = r"""
window.kvlAlignment = null;
(async () => {
  const decode = async (name) => new OfflineAudioContext(2, 1, 44100)
    .decodeAudioData(await (await fetch(name)).arrayBuffer());
  const mp3 = await decode('kvl.mp3'), light = await decode('kvl.webm');
  const a = mp3.getChannelData(0), b = light.getChannelData(0);
  const shifts = [];
  for (const start of [4410, a.length >> 1, a.length - 2 * 44100]) {
    let best = [Infinity, 0];
    for (let shift = -300; shift <= 300; ++shift) {
      let error = 0;
      for (let i = start; i < start + 44100; ++i) error += (a[i] - b[i + shift]) ** 2;
      if (error < best[0]) best = [error, shift];
    }
    shifts.push(best[1]);
  }
  window.kvlAlignment = {lengths: [a.length, b.length], shifts};
})();
"""
MILLISECOND = 44.1   # frames


def check_played(site, page, query, wanted, unwanted=(), absent=(), click=False):
    """Plays the page of query until the show's time shows. Its failures: a request answered
    with an error (but for the files in absent, which the site lacks on purpose), a file of wanted
    not fetched, or one of unwanted asked for at all."""
    del site.requests[:]
    page.goto(site.url("index.html" + query))
    if click:
        page.wait(OPEN % "question", timeout=60, what="the question of %r" % query)
        page.click("#no")
    page.wait(PLAYING, timeout=60, what="the show playing with %r" % query)
    paths = [path for path, _ in site.requests]
    failures = ["%r: %s answered %d" % (query, path, status) for path, status in site.requests
                if status >= 400 and path not in absent]
    failures += ["%r: %s was not fetched" % (query, path) for path in wanted if path not in paths]
    failures += ["%r: %s was asked for" % (query, path) for path in unwanted if path in paths]
    return failures


def debug_lines(page, enough, timeout=30):
    """The debug lines on the console, once there are enough of them or the time is up: the
    program writes them as it decodes its pictures, which it goes on doing as the show plays."""
    found = []
    end = time.monotonic() + timeout
    while len(found) < enough and time.monotonic() < end:
        found += [text for kind, text in page.console() if kind == "debug"]
        time.sleep(0.2)
    return found


def test(site, viewer):
    page = viewer.open("about:blank")
    # The site as built, played from a click: the light soundtrack, the icon, a quiet console.
    failures = check_played(site, page, "", ["/kvl.webm", "/favicon.png"],
                            ["/kvl.mp3", "/favicon.ico"], click=True)
    label = page.evaluate("[document.getElementById('screen').getAttribute('role'),"
                          " document.getElementById('screen').getAttribute('aria-label')]")
    if label[0] != "img" or not label[1].endswith(": playing"):
        failures.append("the playing canvas is labelled %r" % label)
    time.sleep(2)   # the show decodes most of its pictures meanwhile
    failures += ["without ?debug the console has %s: %s" % (kind, text)
                 for kind, text in page.console()]

    # ?debug brings the program's lines back: one per picture it decodes.
    page.goto(site.url("index.html?debug&answer=no"))
    lines = debug_lines(page, 100)
    if len(lines) < 100:
        failures.append("with ?debug the console has %d debug lines" % len(lines))

    # The light soundtrack is the MP3's sound, in step with it.
    page.goto(site.url("favicon.png"))
    page.evaluate(ALIGNMENT)
    found = page.wait("window.kvlAlignment", timeout=120, what="the two soundtracks decoded")
    mp3, light = found["lengths"]
    if abs(mp3 - light) > MILLISECOND or any(abs(s) > MILLISECOND for s in found["shifts"]):
        failures.append("kvl.webm is %d frames to kvl.mp3's %d and shifted by %s frames"
                        % (light, mp3, found["shifts"]))

    # The MP3 where the address asks for it, or where the light one cannot be had.
    failures += check_played(site, page, "?answer=no&music=kvl.mp3", ["/kvl.mp3"], ["/kvl.webm"])
    site.add("kvl.webm", b"\x1aE\xdf\xa3 this is not a WebM file")
    failures += check_played(site, page, "?answer=no", ["/kvl.webm", "/kvl.mp3"])
    without = browser.Site(without=["kvl.webm"])
    try:
        failures += check_played(without, page, "?answer=no", ["/kvl.webm", "/kvl.mp3"],
                                 absent=["/kvl.webm"])
    finally:
        without.close()

    failures += ["the page reported: %s" % e for e in page.errors()]
    if failures:
        raise browser.Failure("\n".join(failures))
    print("the light soundtrack plays (%s frames from the MP3), the MP3 in its place; no 404; "
          "%d debug lines, only with ?debug (%s)" % (found["shifts"], len(lines), viewer.name))


if __name__ == "__main__":
    browser.run(test)
