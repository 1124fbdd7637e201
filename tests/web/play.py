"""play.py -- the page as a player: the question painted at once, No clicked and the show playing;
Space pausing the picture and the sound and playing them again; Right seeking a second to exactly
what "kvl-render still" draws at that time; Page Down to the next scene change; the end offering
to play again, which plays without the question; and without a click (?answer=no) the show
playing on, with "No sound" and a button that turns the sound on where the browser holds it
back."""

import base64
import gzip
import os
import subprocess
import tempfile
import time

import browser

OPEN = "document.getElementById('%s').classList.contains('open')"
# A loose bound for a test on a shared machine; scripts/bench-web-player measures the figure.
QUESTION_PAINTED_MS = 1500


def canvas_png(page, path):
    """The canvas's pixels as a PNG file."""
    url = page.evaluate("document.getElementById('screen').toDataURL('image/png')")
    with open(path, "wb") as f:
        f.write(base64.b64decode(url.split(",", 1)[1]))
    return path


def differing_pixels(a, b):
    done = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True, text=True)
    try:
        return int(float(done.stderr.split()[0]))
    except (IndexError, ValueError):
        raise browser.Failure("compare %s %s: %s" % (a, b, done.stderr.strip()))


def wait_time(page, above, what):
    return page.wait("kovalin.playing && kovalin.time > %r && kovalin.time" % above, what=what)


def check_paused(page, work):
    """Space pauses: the picture and the show time stand still, and no sound plays."""
    page.key(" ")
    page.wait("!kovalin.playing", timeout=5, what="the show paused by Space")
    t = page.evaluate("kovalin.time")
    first = canvas_png(page, os.path.join(work, "paused-1.png"))
    time.sleep(0.5)
    second = canvas_png(page, os.path.join(work, "paused-2.png"))
    if differing_pixels(first, second) or page.evaluate("kovalin.time") != t:
        raise browser.Failure("the picture went on after Space paused it at %.3f s" % t)
    if page.evaluate("kovalin.clocks().sounding"):
        raise browser.Failure("the sound went on after Space paused the show")
    return t


def check_seek(page, work, package, t):
    """Right seeks a second: the canvas equals kvl-render's still of that time."""
    target = round(t + 1.0, 3)
    page.key("ArrowRight")
    page.wait("kovalin.time === %r" % target, timeout=5, what="Right to seek to %.3f s" % target)
    reference = os.path.join(work, "still.png")
    subprocess.run([os.path.join(browser.BIN_DIR, "kvl-render"), "still", "%.3f" % target, reference,
                    "--package", package], check=True, stdout=subprocess.DEVNULL)
    differ = differing_pixels(reference, canvas_png(page, os.path.join(work, "seek.png")))
    if differ:
        raise browser.Failure("after Right to %.3f s, %d pixels differ from kvl-render still" % (target, differ))
    return target


def test(site, viewer):
    with tempfile.TemporaryDirectory(prefix="kvl-play.") as work:
        package = os.path.join(work, "show.dat")
        with gzip.open(os.path.join(browser.SITE_DIR, "kvl.dat.gz")) as packed, open(package, "wb") as f:
            f.write(packed.read())

        page = viewer.open(site.url("index.html"))
        page.wait(OPEN % "question", timeout=60, what="the question")
        painted = page.wait("kovalin.marks.question", timeout=5, what="the frame that paints the question")
        if painted is None or painted > QUESTION_PAINTED_MS:
            raise browser.Failure("the question was painted %s ms after the page's start" % painted)
        page.click("#no")
        t = wait_time(page, 0.5, "the show to play after No")
        if page.evaluate("document.fullscreenElement !== null"):
            raise browser.Failure("No gave full screen")

        t = check_paused(page, work)
        t = check_seek(page, work, package, t)
        after = page.evaluate("kovalin.scenes.find((start) => start > %r)" % t)
        page.key("PageDown")
        page.wait("kovalin.time === %r" % after, timeout=5, what="Page Down to the scene change at %r s" % after)
        page.key(" ")
        wait_time(page, after + 0.5, "the show to play on after Space")

        # The end offers to play again, which plays from the start without asking.
        page.evaluate("kovalin.seek(kovalin.end - 0.3)")
        page.wait(OPEN % "ended", timeout=10, what="the offer to play again at the end")
        page.click("#again")
        wait_time(page, 0.2, "the show to play again")
        if page.evaluate(OPEN % "question"):
            raise browser.Failure("Play again asked the question")

        # Without a click the show plays on; a browser that holds the sound back says so, and its
        # button brings the sound.
        page.goto(site.url("index.html?answer=no"))
        wait_time(page, 1.0, "the show to play with answer=no")
        sound = page.evaluate("kovalin.sound")
        if sound != "running":
            page.wait("document.getElementById('no-sound').classList.contains('open')", timeout=5,
                      what="'No sound' with the audio output %s" % sound)
            page.click("#sound-on")
            page.wait("kovalin.sound === 'running' && kovalin.clocks().sounding && "
                      "!document.getElementById('no-sound').classList.contains('open')", timeout=10,
                      what="the sound on after its button")
        errors = page.errors()
        if errors:
            raise browser.Failure("the page reported: %s" % "; ".join(errors))
    print("question painted at %.0f ms; paused, sought to %.3f s as kvl-render draws it, next scene, "
          "played again; answer=no with sound %s (%s)" % (painted, t, sound, viewer.name))


if __name__ == "__main__":
    browser.need("compare")
    browser.run(test)
