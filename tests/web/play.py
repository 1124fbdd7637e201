"""play.py -- the show played in a browser: the question, No clicked, the canvas changing and the
title reporting the show's time as it advances, Esc ending the show with the offer to play again;
played again with Esc at the question (No), then with Return (Yes) in full screen; and ?answer=no
playing without a click."""

import os
import re
import subprocess
import tempfile

import browser

OPEN = "document.getElementById('%s').classList.contains('open')"


def show_time(page):
    """The show time in the title ("Kovalin 12.34 s of 169.95 s": the time and the show's length,
    the generated show's), or None."""
    found = re.fullmatch(r"Kovalin (\d+\.\d+) s of 169\.95 s", page.title())
    return float(found.group(1)) if found else None


def check_playing(page, work, name):
    """The title's time advances by a second and the canvas changes meanwhile."""
    page.wait("/^Kovalin [0-9.]+ s of 169.95 s$/.test(document.title)", what="the show time in the title")
    first = show_time(page)
    page.screenshot(os.path.join(work, name + "-1.png"))
    page.wait("(m => m && parseFloat(m[1]) >= %r)(/^Kovalin ([0-9.]+) s of /.exec(document.title))" % (first + 1.0),
              what="%s: the show time in the title to pass %.2f s" % (name, first + 1.0))
    second = show_time(page)
    page.screenshot(os.path.join(work, name + "-2.png"))
    differ = subprocess.run(["compare", "-metric", "AE", os.path.join(work, name + "-1.png"),
                             os.path.join(work, name + "-2.png"), "null:"],
                            capture_output=True, text=True).stderr.split()[0]
    if float(differ) == 0:
        raise browser.Failure("%s: the canvas did not change from %.2f s to %.2f s" % (name, first, second))


def check_ends_on_escape(page, name):
    page.key("Escape")
    page.wait(OPEN % "ended", timeout=10, what="%s: the offer to play again after Esc" % name)
    if page.title() != "Kovalin":
        raise browser.Failure("%s: after the show the title is %r" % (name, page.title()))


def test(site, viewer):
    with tempfile.TemporaryDirectory(prefix="kvl-play.") as work:
        page = viewer.open(site.url("index.html"))
        page.wait(OPEN % "question", timeout=60, what="the question")
        text = page.evaluate("document.getElementById('question-text').textContent")
        if text != "Fullscreen?":
            raise browser.Failure("the question reads %r" % text)
        page.click("#no")
        check_playing(page, work, "window")
        if page.evaluate("document.fullscreenElement !== null"):
            raise browser.Failure("No gave full screen")
        check_ends_on_escape(page, "window")

        # Play again; Esc at the question answers No and does not end the show it starts.
        page.click("#again")
        page.wait(OPEN % "question", what="the question of the second run")
        page.key("Escape")
        check_playing(page, work, "escape-at-question")
        check_ends_on_escape(page, "escape-at-question")

        # Return answers Yes.
        page.click("#again")
        page.wait(OPEN % "question", what="the question of the third run")
        page.key("Enter")
        check_playing(page, work, "full-screen")
        page.wait("document.fullscreenElement !== null", timeout=5, what="full screen after Yes")
        check_ends_on_escape(page, "full-screen")
        if page.evaluate("document.fullscreenElement !== null"):
            raise browser.Failure("the page stayed in full screen after the show")

        page.goto(site.url("index.html?answer=no"))
        check_playing(page, work, "answer=no")
        errors = page.errors()
        if errors:
            raise browser.Failure("the page reported: %s" % "; ".join(errors))
    print("played, ended on Esc, played again full screen, and played with answer=no")


if __name__ == "__main__":
    browser.need("compare")
    browser.run(test)
