"""examples.py -- every show of examples/, built with kvl-pack build, draws in the page's still
mode exactly what "kvl-render still T" draws, on every pixel of a screenshot: at its start, its end,
the passes on both sides of each scene change and the middle of each fade window of its running
order, and the middle of the show."""

import glob
import os
import subprocess
import tempfile

import browser
import stills


def test(site, viewer):
    with tempfile.TemporaryDirectory(prefix="kvl-examples.") as work:
        for folder in sorted(glob.glob(os.path.join(browser.SOURCE_DIR, "examples", "*", ""))):
            name = os.path.basename(os.path.dirname(folder))
            package = os.path.join(work, name + ".dat")
            subprocess.run([os.path.join(browser.BIN_DIR, "kvl-pack"), "build", folder, package],
                           check=True, stdout=subprocess.DEVNULL)
            with open(package, "rb") as f:
                site.add("media/%s.dat" % name, f.read())
            order = stills.running_order(package)
            times = sorted(set(stills.show_times(order, dense=False)) |
                           {stills.grid(round(order["end"] / 2 * stills.RATE))})
            stills.check_stills(site, viewer, os.path.join(work, name), package, "media/%s.dat" % name, times)


if __name__ == "__main__":
    browser.need("compare")
    browser.run(test)
