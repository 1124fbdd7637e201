"""errors.py -- missing and damaged media, and bad addresses: the page shows the show's own
message (as the desktop "Error" box says it) and nothing else: no question, no canvas, no error
of the page itself."""

import os
import subprocess
import tempfile

import browser

OPEN = "document.getElementById('%s').classList.contains('open')"


def damaged_cases(work):
    """Two damaged packages of kvl-damage's table, with the message the show gives for each."""
    subprocess.run([os.path.join(browser.BIN_DIR, "kvl-damage"), "table", work], check=True)
    subprocess.run([os.path.join(browser.BIN_DIR, "kvl-damage"), "show", work], check=True)
    with open(os.path.join(work, "cases.tsv")) as f:
        table = {line.split("\t")[0]: line.split("\t")[1] for line in f if line.strip()}
    return {name: table[name] for name in ("count-negative", "ani-missing")}


def test(site, viewer):
    with tempfile.TemporaryDirectory(prefix="kvl-errors.") as work:
        cases = []
        for name, message in damaged_cases(work).items():
            with open(os.path.join(work, name + ".dat"), "rb") as f:
                site.add("media/%s.dat" % name, f.read())
            cases.append(("package=media/%s.dat" % name, message))
            cases.append(("still=20&package=media/%s.dat" % name, message))
        with open(os.path.join(work, "kvl.dat"), "rb") as f:
            site.add("media/not-sound.mp3", f.read())
        with open(os.path.join(browser.SITE_DIR, "kvl.dat.gz"), "rb") as f:
            site.add("media/cut.dat.gz", f.read(50000))
        cases += [
            ("package=media/absent.dat", "Can't open kvl.dat!"),
            ("still=20&package=media/absent.dat", "Can't open kvl.dat!"),
            ("package=media/cut.dat.gz", "Can't open kvl.dat!"),
            ("music=media/absent.mp3", "Can't play kvl.mp3!"),
            ("music=media/not-sound.mp3", "Can't play kvl.mp3!"),
            ("still=170", "The still's time must be a show time from 0 to 169.95 seconds."),
            ("still=soon", '"still" must be a show time, not "soon".'),
            ("package=http://192.0.2.1/kvl.dat",
             '"package" must be a path on this site, not http://192.0.2.1/kvl.dat.'),
        ]
        page = viewer.open("about:blank")
        failures = []
        for query, message in cases:
            page.goto(site.url("index.html?" + query))
            page.wait(OPEN % "message", what="the message of %s" % query)
            shown = page.evaluate("[document.getElementById('message-title').textContent,"
                                  " document.getElementById('message-text').textContent,"
                                  " document.title, document.getElementById('stage').className,"
                                  " document.getElementById('question').className]")
            title, text, page_title, stage, question = shown
            if (title, text) != ("Error", message):
                failures.append("%s: the page says %r %r, not %r" % (query, title, text, message))
            if "showing" in stage or "open" in question:
                failures.append("%s: the canvas or the question is shown beside the message" % query)
            if query.startswith("still=") and page_title != "still failed":
                failures.append("%s: the title is %r, not 'still failed'" % (query, page_title))
            failures += ["%s: the page reported: %s" % (query, e) for e in page.errors()]
        if failures:
            raise browser.Failure("\n".join(failures))
    print("%d media and address problems shown as the show's messages" % len(cases))


if __name__ == "__main__":
    browser.run(test)
