"""browser.py -- for the browser tests: the site served from 127.0.0.1 with test media beside it,
and a headless browser behind one small interface (open a page; go to an address, evaluate a
script, wait for a condition, click, press a key, take a screenshot, read the console):

- Chromium, driven over its DevTools protocol (a pipe: JSON messages ending in a zero byte,
  commands on the browser's descriptor 3, answers and events on its descriptor 4);
- Firefox ESR, driven over Marionette, its own remote protocol (TCP on 127.0.0.1: each message
  its length in decimal, a colon, and a JSON array), with a fresh profile that calls nowhere.

A test is a function test(site, browser); run(test) runs it in the browser that the command line
names (python3 TEST.py chromium|firefox), which is how CTest runs every test in both."""

import base64
import fcntl
import functools
import http.server
import json
import os
import queue
import shutil
import socket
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
SITE_FILES = ["index.html", "favicon.png", "kovalin.js", "kovalin.wasm", "kvl.dat.gz", "kvl.webm",
              "kvl.mp3"]
BROWSERS = {"chromium": "chromium", "firefox": "firefox-esr"}   # name: the program that runs it
VIEWPORT = (800, 600)   # CSS pixels of every page, at one device pixel each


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
    """The site's files in a folder of their own, less those named in without and with whatever a
    test adds, served over HTTP, never to be cached. requests lists what was asked for:
    (path, status)."""

    def __init__(self, without=()):
        self.dir = tempfile.mkdtemp(prefix="kvl-web.")
        for name in SITE_FILES:
            if name not in without:
                os.symlink(os.path.join(SITE_DIR, name), os.path.join(self.dir, name))
        handler = functools.partial(QuietHandler, directory=self.dir)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.requests = self.requests = []
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.origin = "http://127.0.0.1:%d" % self.server.server_address[1]

    def add(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.islink(path):
            os.unlink(path)   # a file of the site: replaced here, not written through the link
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

    def log_request(self, code="-", size="-"):
        self.server.requests.append((self.path.split("?")[0], int(code)))

    def end_headers(self):
        # Nothing kept by the browser: every load asks the site again, as the tests count on.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


def wait_or_kill(process, seconds):
    """Waits for a browser asked to quit; kills it when it has not within the time."""
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# Keys by their DOM name: (DOM code, Windows virtual key code for DevTools, WebDriver's character).
KEYS = {
    "Escape": ("Escape", 27, "\ue00c"),
    "Enter": ("Enter", 13, "\ue007"),
    " ": ("Space", 32, " "),
    "ArrowLeft": ("ArrowLeft", 37, "\ue012"),
    "ArrowRight": ("ArrowRight", 39, "\ue014"),
    "PageUp": ("PageUp", 33, "\ue00e"),
    "PageDown": ("PageDown", 34, "\ue00f"),
    "f": ("KeyF", 70, "f"),
}


class Page:
    """One page of a browser. The browsers' own classes provide evaluate, goto, screenshot,
    click_at, key and _drain_console; the rest is common."""

    def __init__(self):
        self.console_log = []   # (kind, text): debug, log, info, warn, error, or exception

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

    def click(self, selector):
        box = self.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                            " return [r.x + r.width / 2, r.y + r.height / 2, r.width]; })()"
                            % json.dumps(selector))
        if not box[2]:
            raise Failure("%s is not shown" % selector)
        self.click_at(box[0], box[1])

    def console(self):
        """What the page has written to the console and its uncaught exceptions since the last
        call, as (kind, text)."""
        self._drain_console()
        found, self.console_log = self.console_log, []
        return found

    def errors(self):
        """Uncaught exceptions and console errors the page has reported since the last call."""
        return [text for kind, text in self.console() if kind in ("error", "exception")]


class Chromium:
    """One headless Chromium with a fresh profile; open() gives a page of 800x600 CSS pixels."""

    name = "chromium"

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
        page = ChromiumPage(self, session)
        page.call("Page.enable")
        page.call("Runtime.enable")
        page.call("Emulation.setDeviceMetricsOverride",
                  {"width": VIEWPORT[0], "height": VIEWPORT[1], "deviceScaleFactor": 1,
                   "mobile": False})
        page.goto(url)
        return page

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except Failure:
            pass
        wait_or_kill(self.process, 10)
        os.close(self.to_browser)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class ChromiumPage(Page):
    def __init__(self, browser, session):
        super().__init__()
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

    def screenshot(self, path):
        shot = self.call("Page.captureScreenshot", {
            "format": "png",
            "clip": {"x": 0, "y": 0, "width": VIEWPORT[0], "height": VIEWPORT[1], "scale": 1}})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def click_at(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                   "clickCount": 1})

    def key(self, key):
        code, key_code, _ = KEYS[key]
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                 "windowsVirtualKeyCode": key_code})

    def _drain_console(self):
        while True:
            try:
                event = self.browser.events.get_nowait()
            except queue.Empty:
                return
            if event.get("sessionId") != self.session:
                continue
            params = event.get("params", {})
            if event["method"] == "Runtime.exceptionThrown":
                details = params["exceptionDetails"]
                self.console_log.append(("exception", details.get("exception", {}).get("description")
                                         or details.get("text")))
            elif event["method"] == "Runtime.consoleAPICalled":
                kind = {"warning": "warn"}.get(params.get("type"), params.get("type"))
                self.console_log.append((kind, " ".join(str(a.get("value", a.get("description")))
                                                        for a in params["args"])))


# Firefox's preferences for the tests: Marionette on a free port, no first-run pages, a mock sound
# output (these machines have no sound device: without one the audio clock never starts), the
# page's console on standard output, and every service that would call out of this machine off.
# Whatever still tries goes to a proxy at a closed local port; the test site at 127.0.0.1 is never
# sent through a proxy.
FIREFOX_PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.page": 0,
    "browser.startup.homepage": "about:blank",
    "browser.startup.homepage_override.mstone": "ignore",
    "startup.homepage_welcome_url": "about:blank",
    "browser.aboutwelcome.enabled": False,
    "browser.sessionstore.resume_from_crash": False,
    "browser.tabs.warnOnClose": False,
    "devtools.console.stdout.content": True,
    "devtools.console.stdout.chrome": False,
    "browser.backup.scheduled.enabled": False,
    "messaging-system.log": "off",
    "media.cubeb.force_mock_context": True,
    "full-screen-api.transition-duration.enter": "0 0",
    "full-screen-api.transition-duration.leave": "0 0",
    "full-screen-api.warning.timeout": 0,
    # Updates of the program, its add-ons and its plug-ins.
    "app.update.disabledForTesting": True,
    "app.update.auto": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.blocklist.enabled": False,
    "extensions.systemAddon.update.enabled": False,
    "media.gmp-manager.url": "",
    "media.gmp-manager.updateEnabled": False,
    # Telemetry, health reports, studies and experiments.
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.unified": False,
    "toolkit.telemetry.archive.enabled": False,
    "toolkit.telemetry.server": "",
    "toolkit.telemetry.shutdownPingSender.enabled": False,
    "toolkit.telemetry.firstShutdownPing.enabled": False,
    "toolkit.telemetry.newProfilePing.enabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.usage.uploadEnabled": False,
    "app.normandy.enabled": False,
    "app.normandy.api_url": "",
    "app.shield.optoutstudies.enabled": False,
    "nimbus.rollouts.enabled": False,
    "browser.ping-centre.telemetry": False,
    # Safe browsing and tracking-protection lists, remote settings, certificate revocation lists.
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.downloads.remote.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.safebrowsing.provider.google4.updateURL": "",
    "browser.safebrowsing.provider.google.updateURL": "",
    "browser.safebrowsing.provider.mozilla.updateURL": "",
    "services.settings.server": "data:,#remote-settings-off",
    "security.remote_settings.crlite_filters.enabled": False,
    "security.remote_settings.intermediates.enabled": False,
    "security.OCSP.enabled": 0,
    # Captive portal and connectivity checks, prefetching, DNS over HTTPS.
    "network.captive-portal-service.enabled": False,
    "captivedetect.canonicalURL": "",
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "network.predictor.enabled": False,
    "network.http.speculative-parallel-limit": 0,
    "browser.urlbar.speculativeConnect.enabled": False,
    "browser.places.speculativeConnect.enabled": False,
    "network.trr.mode": 5,
    # New-tab content, search and region updates, location, push, accounts.
    "browser.newtabpage.enabled": False,
    "browser.newtabpage.activity-stream.feeds.system.topstories": False,
    "browser.newtabpage.activity-stream.feeds.topsites": False,
    "browser.topsites.contile.enabled": False,
    "browser.search.update": False,
    "browser.region.network.url": "",
    "browser.region.update.enabled": False,
    "geo.provider.network.url": "",
    "dom.push.connection.enabled": False,
    "dom.push.serverURL": "",
    "identity.fxaccounts.enabled": False,
    # Anything left: a proxy where nothing listens.
    "network.proxy.type": 1,
    "network.proxy.http": "127.0.0.1",
    "network.proxy.http_port": 9,
    "network.proxy.ssl": "127.0.0.1",
    "network.proxy.ssl_port": 9,
    "network.proxy.share_proxy_settings": True,
}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Firefox:
    """One headless Firefox ESR with a fresh profile, driven over Marionette. It has one window;
    open() navigates it and gives its page, of 800x600 CSS pixels."""

    name = "firefox"

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="kvl-firefox.")
        self.port = free_port()
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for key, value in {**FIREFOX_PREFERENCES, "marionette.port": self.port}.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value)))
        self.log_path = os.path.join(self.profile, "output.txt")
        self.log = open(self.log_path, "wb")
        # Firefox's own switch for test runs: connections to anywhere but this machine are
        # refused, and the remote-settings address of the preferences is honoured.
        env = dict(os.environ, MOZ_DISABLE_NONLOCAL_CONNECTIONS="1")
        self.process = subprocess.Popen(
            ["firefox-esr", "--headless", "--marionette", "-no-remote", "-profile", self.profile],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log, env=env)
        self.next_id = 0
        self.buffered = b""
        self.socket = self._connect()
        self._receive()   # the greeting: {"applicationType": "gecko", "marionetteProtocol": 3}
        self.call("WebDriver:NewSession", {"pageLoadStrategy": "normal"})
        self.page = None

    def _connect(self, timeout=60):
        end = time.monotonic() + timeout
        while True:
            if self.process.poll() is not None:
                raise Failure("firefox-esr ended at start (see %s)" % self.log_path)
            try:
                return socket.create_connection(("127.0.0.1", self.port), timeout=5)
            except OSError:
                if time.monotonic() > end:
                    raise Failure("Marionette did not listen on port %d within %d s"
                                  % (self.port, timeout))
                time.sleep(0.1)

    def _receive(self, timeout=60):
        self.socket.settimeout(timeout)
        try:
            while b":" not in self.buffered:
                self._read_more()
            length, rest = self.buffered.split(b":", 1)
            while len(rest) < int(length):
                self.buffered = length + b":" + rest
                self._read_more()
                length, rest = self.buffered.split(b":", 1)
        except socket.timeout:
            raise Failure("no answer from Marionette within %d s" % timeout)
        self.buffered = rest[int(length):]
        return json.loads(rest[:int(length)])

    def _read_more(self):
        chunk = self.socket.recv(1 << 16)
        if not chunk:
            raise Failure("the browser ended (see %s)" % self.log_path)
        self.buffered += chunk

    def call(self, command, params=None, timeout=60):
        self.next_id += 1
        message = json.dumps([0, self.next_id, command, params or {}]).encode()
        self.socket.sendall(b"%d:%s" % (len(message), message))
        while True:
            kind, ident, error, result = self._receive(timeout)
            if kind == 1 and ident == self.next_id:
                break
        if error:
            raise Failure("%s: %s: %s" % (command, error.get("error"), error.get("message")))
        return result

    def open(self, url):
        if self.page is None:
            self.page = FirefoxPage(self)
            self.page.fit_window()
        self.page.goto(url)
        return self.page

    def close(self):
        try:
            self.call("Marionette:Quit", timeout=30)
        except (Failure, OSError):
            pass
        wait_or_kill(self.process, 30)
        self.socket.close()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


class FirefoxPage(Page):
    def __init__(self, browser):
        super().__init__()
        self.browser = browser
        self.log_read = 0   # how much of the browser's output has been read for the console
        self.partial = None

    def fit_window(self):
        """Sizes the window so that the page has the viewport's size."""
        inner = self.evaluate("[innerWidth, innerHeight, outerWidth, outerHeight]")
        self.browser.call("WebDriver:SetWindowRect", {
            "width": VIEWPORT[0] + inner[2] - inner[0], "height": VIEWPORT[1] + inner[3] - inner[1]})
        inner = self.evaluate("[innerWidth, innerHeight, devicePixelRatio]")
        if inner != [VIEWPORT[0], VIEWPORT[1], 1]:
            raise Failure("the page is %dx%d at %g device pixels a pixel, not %dx%d at 1"
                          % (*inner, *VIEWPORT))

    def goto(self, url):
        self.evaluate("document.title = ''")
        self.browser.call("WebDriver:Navigate", {"url": url})

    def evaluate(self, expression):
        # The expression is evaluated as JavaScript source in the page, as DevTools does.
        answer = self.browser.call("WebDriver:ExecuteScript", {
            "script": "return window.eval(arguments[0]);", "args": [expression]})
        return answer.get("value")

    def screenshot(self, path):
        shot = self.browser.call("WebDriver:TakeScreenshot", {"full": False, "hash": False,
                                                               "scroll": False})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["value"]))

    def _actions(self, actions):
        self.browser.call("WebDriver:PerformActions", {"actions": actions})
        self.browser.call("WebDriver:ReleaseActions")

    def click_at(self, x, y):
        self._actions([{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                        "actions": [{"type": "pointerMove", "x": round(x), "y": round(y),
                                     "origin": "viewport"},
                                    {"type": "pointerDown", "button": 0},
                                    {"type": "pointerUp", "button": 0}]}])

    def key(self, key):
        value = KEYS[key][2]
        self._actions([{"type": "key", "id": "keyboard",
                        "actions": [{"type": "keyDown", "value": value},
                                    {"type": "keyUp", "value": value}]}])

    def _drain_console(self):
        """The page's console from the browser's output: "console.KIND: text", a message going on
        over indented lines, and uncaught exceptions as "JavaScript error: URL, line N: ...". The
        browser's own errors (at resource: and chrome: addresses) are not the page's."""
        with open(self.browser.log_path, "rb") as f:
            f.seek(self.log_read)
            text = f.read()
        complete = text.rfind(b"\n") + 1
        self.log_read += complete
        for line in text[:complete].decode("utf-8", "replace").splitlines():
            if self.partial and line.startswith((" ", "\t")):
                self.partial[1] += "\n" + line.strip()
                continue
            self.partial = None
            if line.startswith("console."):
                kind, _, message = line[len("console."):].partition(": ")
                if len(message) > 1 and message[0] == message[-1] == '"':
                    message = message[1:-1]   # one string, which Firefox writes quoted
                self.partial = [kind, message]
                self.console_log.append(self.partial)
            elif line.startswith(("JavaScript error: http:", "JavaScript error: https:")):
                self.console_log.append(["exception", line[len("JavaScript error: "):]])


def start(name):
    return Chromium() if name == "chromium" else Firefox()


def run(test):
    """Runs test(site, browser) with both started, in the browser that the command line names,
    and reports its failure the CTest way."""
    name = sys.argv[1] if len(sys.argv) > 1 else "chromium"
    if name not in BROWSERS:
        print("usage: %s [%s]" % (sys.argv[0], "|".join(BROWSERS)), file=sys.stderr)
        sys.exit(2)
    need(BROWSERS[name])
    need_site()
    site = Site()
    started = start(name)
    try:
        test(site, started)
    except Failure as e:
        print("FAIL (%s): %s" % (name, e), file=sys.stderr)
        sys.exit(1)
    finally:
        started.close()
        site.close()
