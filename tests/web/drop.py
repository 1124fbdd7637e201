"""drop.py -- the viewer's own files on the page, read in the browser: a package with a running
order of its own (five scenes of the generated show) dropped on the page plays, its scenes and end
those of its order, its pictures as "kvl-render still" draws them; a soundtrack picked with the
file input plays with it; a file that is no package gives the tools'
message ("not a package file: ..."), and the show that was playing plays on."""

import gzip
import os
import tempfile

import browser
import play
import stills

OPEN = "document.getElementById('%s').classList.contains('open')"

# Files fetched from the site and handed to the page as a viewer's would be: dropped on the page
# (a drop event carrying them), or chosen in the file input (its files set, then a change event).
HAND_OVER = """
(async (how, paths) => {
  const transfer = new DataTransfer();
  for (const path of paths) {
    const blob = await (await fetch(path)).blob();
    transfer.items.add(new File([blob], path.split('/').pop()));
  }
  if (how === 'drop') {
    window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  } else {
    const input = document.getElementById('files');
    input.files = transfer.files;
    input.dispatchEvent(new Event('change'));
  }
})(%r, %s)
"""


def hand_over(page, how, *paths):
    page.evaluate(HAND_OVER % (how, list(paths)))


def order_scenes(order):
    """The scenes' starts in a running order's text: where its rows change animation."""
    rows = order["rows"][:-1]
    return [row[0] for i, row in enumerate(rows) if i == 0 or row[1] != rows[i - 1][1]]


def test(site, viewer):
    with tempfile.TemporaryDirectory(prefix="kvl-drop.") as work:
        show = os.path.join(work, "show.dat")
        with gzip.open(os.path.join(browser.SITE_DIR, "kvl.dat.gz")) as packed, open(show, "wb") as f:
            f.write(packed.read())
        own = stills.five_scene_package(work, show)
        order = stills.running_order(own)
        with open(own, "rb") as f:
            site.add("media/own.dat", f.read())
        with open(os.path.join(browser.SITE_DIR, "favicon.png"), "rb") as f:
            site.add("media/picture.dat", f.read())
        site.add("media/noise.ogg", b"OggS this is no soundtrack")

        page = viewer.open(site.url("index.html?answer=no"))
        play.wait_time(page, 0.5, "the site's show to play")

        # Not a package: the tools' words, and the site's show plays on once it is closed.
        hand_over(page, "drop", "media/picture.dat")
        page.wait(OPEN % "message", what="the message for a dropped picture")
        text = page.evaluate("document.getElementById('message-text').textContent")
        if not text.startswith("Can't open picture.dat (not a package file: "):
            raise browser.Failure("a dropped picture gives %r" % text)
        page.click("#message-close")
        at = page.evaluate("kovalin.time")
        play.wait_time(page, at + 0.5, "the site's show to play on after the message")
        hand_over(page, "input", "media/noise.ogg")
        page.wait(OPEN % "message", what="the message for a soundtrack that does not decode")
        text = page.evaluate("document.getElementById('message-text').textContent")
        if text != "Can't play noise.ogg!":
            raise browser.Failure("a soundtrack that does not decode gives %r" % text)
        page.click("#message-close")

        # The dropped package with the site's soundtrack chosen beside it.
        hand_over(page, "drop", "media/own.dat", "kvl.mp3")
        page.wait("kovalin.time < 1 && kovalin.playing", what="the dropped package to play from its start")
        t = play.wait_time(page, 1.0, "the dropped package to play")
        scenes = page.evaluate("[kovalin.scenes, kovalin.end]")
        wanted = [order_scenes(order), order["end"]]
        if scenes != wanted:
            raise browser.Failure("the dropped package plays scenes %s to %s, its order has %s to %s"
                                  % (scenes[0], scenes[1], wanted[0], wanted[1]))
        t = play.check_paused(page, work)
        t = play.check_seek(page, work, own, t)
        errors = page.errors()
        if errors:
            raise browser.Failure("the page reported: %s" % "; ".join(errors))
    print("a dropped package plays (scenes %s, end %s) as kvl-render draws it; wrong files give the "
          "tools' messages (%s)" % (scenes[0], scenes[1], viewer.name))


if __name__ == "__main__":
    browser.need("compare")
    browser.run(test)
