"""browser.py -- for the browser tests: the site served from 127.0.0.1 with test media beside it,
and headless Chromium driven over its DevTools protocol (a pipe: JSON messages ending in a zero
byte, commands on the browser's descriptor 3, answers and events on its descriptor 4)."""

import base64
import fcntl
import functools
import http.server
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77   # CTest's code for a test that could not run here (SKIP_RETURN_CODE)

SOURCE_DIR = os.environ.get("KVL_SOURCE_DIR") or os.path.abspath(
    os.path.join(os.path.dirname(__file__), "..", ".."))
SITE_DIR = os.environ.get("KVL_WEB_SITE") or os.path.join(SOURCE_DIR, "build-web", "site")
BIN_DIR = os.environ.get("KVL_BIN_DIR") or os.path.join(SOURCE_DIR, "build", "bin")
SITE_FILES = ["index.html", "kovalin.js", "kovalin.wasm", "kvl.dat", "kvl.mp3"]


class Failure(Exception):
    pass


def need(*programs):
    """Stops the test, naming the Debian package, when a program it runs is missing."""
    script = os.path.join(SOURCE_DIR, "tests", "e2e", "need.bash")
    quoted = " ".join("'%s'" % p for p in programs)
    if subprocess.run(["bash", "-c", "source '%s' && need %s" % (script, quoted)]).returncode:
        sys.exit(1)


def need_site():
    """Skips the test when the web build has not made the site (scripts/build-web makes it)."""
    missing = [f for f in SITE_FILES if not os.path.exists(os.path.join(SITE_DIR, f))]
    if missing:
        print("SKIP: %s lacks %s: run scripts/build-web first" % (SITE_DIR, " ".join(missing)))
        sys.exit(SKIP)


class Site:
    """The site's files in a folder of their own, with whatever a test adds, served over HTTP."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="kvl-web.")
        for name in SITE_FILES:
            os.symlink(os.path.join(SITE_DIR, name), os.path.join(self.dir, name))
        handler = functools.partial(QuietHandler, directory=self.dir)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.origin = "http://127.0.0.1:%d" % self.server.server_address[1]

    def add(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    def url(self, path):
        return "%s/%s" % (self.origin, path)

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.dir, ignore_errors=True)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Chromium:
    """One headless browser with a fresh profile; open() gives a page of 800x600 CSS pixels."""

    def __init__(self, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="kvl-chromium.")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        def descriptors():
            # Moved clear of 3 and 4 first: either end may itself be 3 or 4.
            r = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
            w = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)
            os.dup2(r, 3)
            os.dup2(w, 4)

        args = ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
                "--hide-scrollbars", "--force-color-profile=srgb", "--mute-audio",
                *extra_args, "about:blank"]
        self.log = open(os.path.join(self.profile, "stderr.txt"), "wb")
        self.process = subprocess.Popen(args, preexec_fn=descriptors, pass_fds=(3, 4),
                                        stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.answers = {}
        self.events = queue.Queue()
        self.lock = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        buffered = b""
        while True:
            chunk = os.read(self.from_browser, 1 << 16)
            if not chunk:
                with self.lock:
                    self.answers[None] = "closed"
                    self.lock.notify_all()
                return
            buffered += chunk
            while b"\0" in buffered:
                message, buffered = buffered.split(b"\0", 1)
                m = json.loads(message)
                if "id" in m:
                    with self.lock:
                        self.answers[m["id"]] = m
                        self.lock.notify_all()
                else:
                    self.events.put(m)

    def call(self, method, params=None, session=None, timeout=30):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        end = time.monotonic() + timeout
        with self.lock:
            while ident not in self.answers:
                if None in self.answers:
                    raise Failure("the browser ended (see %s/stderr.txt)" % self.profile)
                left = end - time.monotonic()
                if left <= 0:
                    raise Failure("no answer to %s within %d s" % (method, timeout))
                self.lock.wait(left)
            answer = self.answers.pop(ident)
        if "error" in answer:
            raise Failure("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def open(self, url):
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, session)
        page.call("Page.enable")
        page.call("Runtime.enable")
        page.call("Emulation.setDeviceMetricsOverride",
                  {"width": 800, "height": 600, "deviceScaleFactor": 1, "mobile": False})
        page.goto(url)
        return page

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except Failure:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, browser, session):
        self.browser = browser
        self.session = session

    def call(self, method, params=None, timeout=30):
        return self.browser.call(method, params, self.session, timeout)

    def goto(self, url):
        # The old document's title must not pass for the new one's while the navigation runs.
        self.evaluate("document.title = ''")
        self.call("Page.navigate", {"url": url})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise Failure("%s: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def title(self):
        return self.evaluate("document.title")

    def wait(self, expression, timeout=30, what=None):
        """Polls until the expression is true; returns its last value."""
        end = time.monotonic() + timeout
        guarded = "(() => { try { return (%s); } catch (e) { return false; } })()" % expression
        while True:
            value = self.evaluate(guarded)
            if value:
                return value
            if time.monotonic() > end:
                raise Failure("waited %d s for %s; the title is %r" % (timeout, what or expression,
                                                                       self.title()))
            time.sleep(0.05)

    def screenshot(self, path):
        shot = self.call("Page.captureScreenshot", {
            "format": "png", "clip": {"x": 0, "y": 0, "width": 800, "height": 600, "scale": 1}})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def click(self, selector):
        box = self.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                            " return [r.x + r.width / 2, r.y + r.height / 2, r.width]; })()"
                            % json.dumps(selector))
        if not box[2]:
            raise Failure("%s is not shown" % selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                   "button": "left", "clickCount": 1})

    def key(self, key, code=None, key_code=0):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code or key,
                                                 "windowsVirtualKeyCode": key_code})

    def errors(self):
        """Uncaught exceptions and console errors the page has reported so far."""
        found = []
        while True:
            try:
                event = self.browser.events.get_nowait()
            except queue.Empty:
                return found
            if event.get("sessionId") != self.session:
                continue
            params = event.get("params", {})
            if event["method"] == "Runtime.exceptionThrown":
                details = params["exceptionDetails"]
                found.append(details.get("exception", {}).get("description") or details.get("text"))
            elif event["method"] == "Runtime.consoleAPICalled" and params.get("type") == "error":
                found.append(" ".join(str(a.get("value", a.get("description"))) for a in params["args"]))


def run(test):
    """Runs test(site, browser) with both started, and reports its failure the CTest way."""
    need("chromium")
    need_site()
    site = Site()
    browser = Chromium()
    try:
        test(site, browser)
    except Failure as e:
        print("FAIL: %s" % e, file=sys.stderr)
        sys.exit(1)
    finally:
        browser.close()
        site.close()
