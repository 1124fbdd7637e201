"""stills.py -- the page's still mode equals "kvl-render still T" on every pixel of a screenshot,
for the generated show (the site's compressed package), for the small package of kvl-damage and
for a show of five of its scenes with a running order of their own (tests/e2e/five_scenes.json),
at the passes on both sides of every scene change and across every fade window of each package's
running order."""

import concurrent.futures
import glob
import gzip
import json
import os
import re
import shutil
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


def running_order(package):
    """The package's running order as kvl-pack order prints it (the built-in one when it has
    none): the canonical text, which is plain JSON."""
    done = subprocess.run([os.path.join(browser.BIN_DIR, "kvl-pack"), "order", package],
                          capture_output=True, text=True, check=True)
    return json.loads(done.stdout)


def show_times(order, dense):
    """Pass times around every scene change and fade window of the running order: the passes
    before and at each change and the middle of each fade; dense adds the pass after each
    change and both ends of each fade."""
    rows, end = order["rows"], order["end"]
    times = {0.0, f32(end)} | ({f32(96.5)} if end >= 96.5 else set())
    for (t, a, _), (_, previous, _) in zip(rows[1:], rows):
        if a != previous and t <= end:
            k = round(t * RATE)
            times.update({grid(k - 1), grid(k)} | ({grid(k + 1)} if dense else set()))
    for fade in order.get("fades", []):
        start, stop = fade["from"], fade["to"]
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


def five_scene_package(work, show):
    """Five scenes of the generated show (the package at show), unpacked into work and built again
    with a running order of their own (tests/e2e/five_scenes.json): the path of the package."""
    pack = os.path.join(browser.BIN_DIR, "kvl-pack")
    folder = os.path.join(work, "five")
    subprocess.run([pack, "extract", show, folder], check=True, stdout=subprocess.DEVNULL)
    order_text = os.path.join(browser.SOURCE_DIR, "tests", "e2e", "five_scenes.json")
    shutil.copy(order_text, os.path.join(folder, "show.json"))
    with open(order_text) as f:
        keep = {name[:-4] for name in re.findall(r'"(\w+\.ani)"', f.read())}
    for ani in glob.glob(os.path.join(folder, "*.ani")):
        name = os.path.basename(ani)[:-4]
        if name not in keep:
            os.remove(ani)
            shutil.rmtree(os.path.join(folder, name))
    five = os.path.join(work, "five.dat")
    subprocess.run([pack, "build", folder, five], check=True, stdout=subprocess.DEVNULL)
    return five


def test(site, viewer):
    with tempfile.TemporaryDirectory(prefix="kvl-stills.") as work:
        # The renderer draws from the package that the page inflates.
        show = os.path.join(work, "show.dat")
        with gzip.open(os.path.join(browser.SITE_DIR, "kvl.dat.gz")) as packed, open(show, "wb") as f:
            f.write(packed.read())
        check_stills(site, viewer, os.path.join(work, "show"), show, None, show_times(running_order(show), dense=True))
        subprocess.run([os.path.join(browser.BIN_DIR, "kvl-damage"), "show", work], check=True)
        small = os.path.join(work, "kvl.dat")
        with open(small, "rb") as f:
            site.add("media/small.dat", f.read())
        check_stills(site, viewer, os.path.join(work, "small"), small, "media/small.dat",
                     show_times(running_order(small), dense=False))
        five = five_scene_package(work, show)
        with open(five, "rb") as f:
            site.add("media/five.dat", f.read())
        check_stills(site, viewer, os.path.join(work, "five-stills"), five, "media/five.dat",
                     show_times(running_order(five), dense=False))


if __name__ == "__main__":
    browser.need("compare")
    browser.run(test)
