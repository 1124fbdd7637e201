"""stills.py -- the page's still mode equals "kvl-render still T" on every pixel of a screenshot,
for the generated show (the site's compressed package) and for the small package of kvl-damage,
at the passes on both sides of every scene change and across every fade window."""

import concurrent.futures
import gzip
import os
import re
import struct
import subprocess
import tempfile

import browser

RATE = 60.0   # still_pass_rate of src/show/pass_run.h


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def grid(k):
    """Show time of pass k at 60 a second, as a 32-bit float (pass_time)."""
    return f32(k / RATE)


def show_times(dense):
    """Pass times around every scene change and fade window of src/show/show_data.h: the
    passes before and at each change and the middle of each fade; dense adds the pass after each
    change and both ends of each fade."""
    with open(os.path.join(browser.SOURCE_DIR, "src", "show", "show_data.h")) as f:
        text = f.read()
    schedule = text[text.index("show_schedule["):text.index("show_end_time")]
    rows = [(float(t), int(a)) for t, a in re.findall(r"\{([0-9.]+)f, (\d+), [0-9.]+f\}", schedule)]
    fades = text[text.index("show_fades["):]
    windows = [(float(a), float(b)) for a, b in
               re.findall(r"\{\d+, ([0-9.]+)f, ([0-9.]+)f, (?:true|false)\}", fades)]
    end = float(re.search(r"show_end_time = ([0-9.]+)f;", text).group(1))
    if len(rows) < 20 or len(windows) < 4:
        raise browser.Failure("show_data.h no longer reads as expected: %d rows, %d fades"
                              % (len(rows), len(windows)))
    times = {0.0, f32(96.5), f32(end)}
    for (t, a), (_, previous) in zip(rows[1:], rows):
        if a != previous and t <= end:
            k = round(t * RATE)
            times.update({grid(k - 1), grid(k)} | ({grid(k + 1)} if dense else set()))
    for start, stop in windows:
        for t in (start, (start + stop) / 2, stop - 0.25) if dense else ((start + stop) / 2,):
            if 0 <= t <= end:
                times.add(grid(round(t * RATE)))
    return sorted(times)


def compare(reference, shot):
    """Pixels whose RGB differ between two PNG files (ImageMagick's absolute error count)."""
    done = subprocess.run(["compare", "-metric", "AE", reference, shot, "null:"],
                          capture_output=True, text=True)
    try:
        return int(float(done.stderr.split()[0]))
    except (IndexError, ValueError):
        raise browser.Failure("compare %s %s: %s" % (reference, shot, done.stderr.strip()))


def check_stills(site, viewer, work, package_path, package_url, times):
    """Each still of the page against kvl-render's of the same package; package_url None is the
    site's own package."""
    os.makedirs(work)
    page = viewer.open("about:blank")

    def render(t):
        reference = os.path.join(work, "ref-%r.png" % t)
        subprocess.run([os.path.join(browser.BIN_DIR, "kvl-render"), "still", repr(t), reference,
                        "--package", package_path], check=True, stdout=subprocess.DEVNULL)
        return reference

    failures = []
    # The renderer draws its stills meanwhile, one at a time beside the browser.
    with concurrent.futures.ThreadPoolExecutor(max_workers=1) as pool:
        references = [pool.submit(render, t) for t in times]
        for t, reference in zip(times, references):
            query = "still=%r" % t + ("&package=%s" % package_url if package_url else "")
            page.goto(site.url("index.html?" + query))
            title = page.wait("document.title.startsWith('still ') && document.title",
                              what="the still of %s" % query)
            if title != "still ready":
                raise browser.Failure("%s: the page says %r" % (query, title))
            shot = os.path.join(work, "shot-%r.png" % t)
            page.screenshot(shot)
            differ = compare(reference.result(), shot)
            if differ:
                failures.append("%s: %d pixels differ from kvl-render still" % (query, differ))
    failures += ["the page reported: %s" % e for e in page.errors()]
    if failures:
        raise browser.Failure("\n".join(failures))
    print("%d stills equal kvl-render's (%s, %s)" % (len(times), package_url or "kvl.dat.gz",
                                                     viewer.name))


def test(site, viewer):
    with tempfile.TemporaryDirectory(prefix="kvl-stills.") as work:
        # The renderer draws from the package that the page inflates.
        show = os.path.join(work, "show.dat")
        with gzip.open(os.path.join(browser.SITE_DIR, "kvl.dat.gz")) as packed, open(show, "wb") as f:
            f.write(packed.read())
        check_stills(site, viewer, os.path.join(work, "show"), show, None, show_times(dense=True))
        subprocess.run([os.path.join(browser.BIN_DIR, "kvl-damage"), "show", work], check=True)
        with open(os.path.join(work, "kvl.dat"), "rb") as f:
            site.add("media/small.dat", f.read())
        check_stills(site, viewer, os.path.join(work, "small"), os.path.join(work, "kvl.dat"),
                     "media/small.dat", show_times(dense=False))


if __name__ == "__main__":
    browser.need("compare")
    browser.run(test)
