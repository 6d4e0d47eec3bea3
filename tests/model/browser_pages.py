"""Report pages in a real browser: one headless Chromium, driven over its
DevTools protocol on a pair of pipes, renders each page in a tab of its own
and hands back its DOM or a screenshot; Document reads the rendered DOM
back. Shared by the scripts that test the staff's HTML reports.

One browser serves a whole script: starting Chromium costs seconds, a page
in a new tab a fraction of one."""
import atexit
import base64
import fcntl
import html.parser
import json
import os
import select
import shutil
import sys
import urllib.parse

from report_checks import check

BROWSER_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync"]

# Guards against a hang only: a page that renders late on a busy machine is
# no failure.
HANG_SECONDS = 900


def file_url(path):
    return "file://" + urllib.parse.quote(os.path.abspath(path))


class Browser:
    def __init__(self, profile):
        self.command = shutil.which("chromium") or shutil.which("chromium-browser")
        self.profile = profile
        self.process = None
        self.next_id = 0
        self.pending = b""
        self.events = []

    def start(self):
        """Starts the browser that serves every page; False where it cannot
        start, with its last words in self.failure."""
        # Chromium reads the protocol's commands from descriptor 3 and writes
        # its answers to descriptor 4.
        commands_read, self.commands = os.pipe()
        self.answers, answers_write = os.pipe()
        high = [fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10) for fd in (commands_read, answers_write)]
        os.close(commands_read)
        os.close(answers_write)
        log_path = self.profile + ".log"
        os.makedirs(self.profile, exist_ok=True)
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                   (os.POSIX_SPAWN_OPEN, 1, log_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
                   (os.POSIX_SPAWN_DUP2, 1, 2),
                   (os.POSIX_SPAWN_DUP2, high[0], 3), (os.POSIX_SPAWN_DUP2, high[1], 4)]
        arguments = [self.command] + BROWSER_FLAGS + ["--user-data-dir=" + self.profile,
                                                      "--remote-debugging-pipe", "about:blank"]
        pid = os.posix_spawn(self.command, arguments, os.environ, file_actions=actions)
        for fd in high:
            os.close(fd)
        self.process = pid
        atexit.register(self.close)
        try:
            self.send("Target.getTargets")
            return True
        except (OSError, RuntimeError, ValueError) as error:
            with open(log_path, errors="replace") as log:
                self.failure = "%s; %s" % (error, log.read()[-300:])
            self.close()
            return False

    def close(self):
        if self.process is None:
            return
        try:
            self.send("Browser.close")
        except (OSError, RuntimeError, ValueError):
            pass
        try:
            os.kill(self.process, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.process, 0)
        os.close(self.commands)
        os.close(self.answers)
        self.process = None

    def _message(self):
        """The next message from the browser, waiting for it."""
        while b"\0" not in self.pending:
            ready, _, _ = select.select([self.answers], [], [], HANG_SECONDS)
            if not ready:
                raise RuntimeError("the browser said nothing for %d s" % HANG_SECONDS)
            chunk = os.read(self.answers, 1 << 20)
            if not chunk:
                raise RuntimeError("the browser ended")
            self.pending += chunk
        message, self.pending = self.pending.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=None):
        """Sends a command and returns its result; events that come first
        are kept for wait()."""
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            command["sessionId"] = session
        os.write(self.commands, json.dumps(command).encode() + b"\0")
        while True:
            message = self._message()
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def wait(self, method, session):
        """Waits for an event of a tab."""
        while True:
            for index, event in enumerate(self.events):
                if event["method"] == method and event.get("sessionId") == session:
                    del self.events[index]
                    return event
            self.events.append(self._message())

    def _rendered(self, url, size=None, settle=False):
        """Opens url in a new tab and waits until it has loaded (settle: and
        until its timers and the navigation they start have run, for three
        seconds of the page's own time). Returns the tab and its session."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.send("Page.enable", session=session)
        if size:
            width, height = (int(number) for number in size.split(","))
            self.send("Emulation.setDeviceMetricsOverride",
                      {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False}, session)
        navigated = self.send("Page.navigate", {"url": url}, session)
        check("errorText" not in navigated, "chromium could not open %s: %r" % (url, navigated))
        self.wait("Page.loadEventFired", session)
        if settle:
            # Once it has loaded, the page's own clock runs for its budget,
            # held while anything is being fetched.
            self.send("Emulation.setVirtualTimePolicy",
                      {"policy": "pauseIfNetworkFetchesPending", "budget": 3000}, session)
            self.wait("Emulation.virtualTimeBudgetExpired", session)
            # A document that its timers opened and that is still loading is
            # waited for, its clock running again.
            self.send("Emulation.setVirtualTimePolicy", {"policy": "advance"}, session)
            while self.send("Runtime.evaluate", {"expression": "document.readyState", "returnByValue": True},
                            session).get("result", {}).get("value") != "complete":
                self.wait("Page.loadEventFired", session)
        return target, session

    def dom(self, path, fragment="", settle=False):
        """The DOM of a page once it has loaded, as Chromium serialises it."""
        target, session = self._rendered(file_url(path) + fragment, settle=settle)
        value = self.send("Runtime.evaluate", {"expression": "document.documentElement.outerHTML",
                                               "returnByValue": True}, session)
        self.send("Target.closeTarget", {"targetId": target})
        check(value.get("result", {}).get("type") == "string", "no DOM of %s: %r" % (path, value))
        return value["result"]["value"]

    def run(self, path, steps, fragment=""):
        """Opens a page and, in turn, evaluates each step (a JavaScript
        expression) in it; a step given as ("navigates", expression) is
        one after which a new page loads, waited for. Returns the value of
        each step, as JSON would carry it (the page's address, after one
        that navigates)."""
        target, session = self._rendered(file_url(path) + fragment)
        values = []
        for step in steps:
            navigates = isinstance(step, tuple)
            expression = step[1] if navigates else step
            value = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True}, session)
            check("exceptionDetails" not in value, "%s failed in %s: %r" % (expression, path, value))
            if navigates:
                self.wait("Page.loadEventFired", session)
                value = self.send("Runtime.evaluate", {"expression": "location.href", "returnByValue": True},
                                  session)
            values.append(value.get("result", {}).get("value"))
        self.send("Target.closeTarget", {"targetId": target})
        return values

    def pdf(self, path, target):
        """Prints a page to a PDF as the browser would, on the paper its
        print style sheet asks for, backgrounds included."""
        tab, session = self._rendered(file_url(path))
        printed = self.send("Page.printToPDF", {"preferCSSPageSize": True, "printBackground": True}, session)
        self.send("Target.closeTarget", {"targetId": tab})
        with open(target, "wb") as out:
            out.write(base64.b64decode(printed["data"]))
        with open(target, "rb") as printed_file:
            check(printed_file.read(5) == b"%PDF-", target + " is a PDF")

    def screenshot(self, path, target, size):
        """A PNG of a page's first screen, size "WIDTH,HEIGHT" in pixels."""
        tab, session = self._rendered(file_url(path), size=size)
        image = self.send("Page.captureScreenshot", {"format": "png"}, session)
        self.send("Target.closeTarget", {"targetId": tab})
        with open(target, "wb") as out:
            out.write(base64.b64decode(image["data"]))
        with open(target, "rb") as image_file:
            check(image_file.read(8) == b"\x89PNG\r\n\x1a\n", target + " is a PNG")


class Document(html.parser.HTMLParser):
    """The parts of a rendered page the test looks at."""

    def __init__(self, text):
        super().__init__()
        self.rows = []          # each: (attributes of the tr, [cell texts])
        self.elements = []      # (tag, attributes) of every element
        self.texts = {}         # tag or class -> texts of such elements, for the ones followed
        self.anchors = []       # (attributes, text) of each link
        self._open = []         # (tag, keys, text so far, attributes) of the elements open
        self._row = None
        self._cell = None
        self.feed(text)
        self.title = "".join(self.of("title")[:1])
        self.h1 = "".join(self.of("h1")[:1])

    FOLLOWED_TAGS = ("title", "h1", "del", "ins", "dt", "dd", "a", "pre")
    FOLLOWED_CLASSES = ("hider", "hidden-text", "keys", "sp", "tab", "holders", "status")

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        self.elements.append((tag, attributes))
        # Marks count in the lines shown, not in the legend that shows them.
        in_cell = self._cell is not None
        keys = [tag] if tag in self.FOLLOWED_TAGS and (in_cell or tag not in ("del", "ins")) else []
        keys += [name for name in attributes.get("class", "").split()
                 if name in self.FOLLOWED_CLASSES and (in_cell or name not in ("sp", "tab", "hidden-text"))]
        self._open.append((tag, keys, [], attributes))
        if tag == "tr":
            self._row = (attributes, [])
        elif tag in ("td", "th") and self._row is not None:
            self._cell = ""

    def handle_endtag(self, tag):
        while self._open:
            opened, keys, parts, attributes = self._open.pop()
            for key in keys:
                self.texts.setdefault(key, []).append("".join(parts))
            if opened == "a":
                self.anchors.append((attributes, "".join(parts)))
            if opened == tag:
                break
        if tag in ("td", "th") and self._row is not None and self._cell is not None:
            self._row[1].append(self._cell)
            self._cell = None
        elif tag == "tr" and self._row is not None:
            self.rows.append(self._row)
            self._row = None

    def handle_data(self, data):
        for _, _, parts, _ in self._open:
            parts.append(data)
        if self._cell is not None:
            self._cell += data

    def of(self, key):
        return self.texts.get(key, [])

    def links(self, rel):
        return [attributes["href"] for tag, attributes in self.elements if tag == "a" and attributes.get("rel") == rel]


def start_browser(directory):
    """A browser with its profile in directory; where Chromium is missing
    or cannot start at all, the test is skipped (exit status 77)."""
    browser = Browser(os.path.join(directory, "profile"))
    if browser.command is None:
        print("SKIPPED: Chromium is not installed, so the report is not tested in a browser")
        sys.exit(77)
    if not browser.start():
        print("SKIPPED: Chromium does not start here: %s" % browser.failure)
        sys.exit(77)
    return browser
