"""Report pages in a real browser: headless Chromium renders a page and
dumps its DOM or takes a screenshot; Document reads the rendered DOM back.
Shared by the scripts that test the staff's HTML reports."""
import html.parser
import os
import shutil
import subprocess
import sys

from report_checks import check

BROWSER_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync"]


class Browser:
    def __init__(self, profile):
        self.command = shutil.which("chromium") or shutil.which("chromium-browser")
        self.profile = profile

    def run(self, *arguments):
        # The timeout only guards against a hang: a page that renders late on
        # a busy machine is no failure.
        return subprocess.run([self.command] + BROWSER_FLAGS + ["--user-data-dir=" + self.profile]
                              + list(arguments), capture_output=True, timeout=900)

    def dom(self, path, fragment="", settle=False):
        # settle: let the page's timers and the navigation they start run
        # before the document is taken.
        extra = ["--virtual-time-budget=3000"] if settle else []
        result = self.run(*(extra + ["--dump-dom", "file://" + path + fragment]))
        check(result.returncode == 0, "chromium could not render %s: %r" % (path, result.stderr[-500:]))
        return result.stdout.decode("utf-8")

    def screenshot(self, path, target, size):
        result = self.run("--window-size=" + size, "--screenshot=" + target, "file://" + path)
        check(result.returncode == 0 and os.path.exists(target), "no screenshot of " + path)
        with open(target, "rb") as image:
            check(image.read(8) == b"\x89PNG\r\n\x1a\n", target + " is a PNG")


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
    FOLLOWED_CLASSES = ("hider", "hidden-text", "keys", "sp", "tab")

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
    started = browser.run("--dump-dom", "about:blank")
    if started.returncode != 0:
        print("SKIPPED: Chromium does not start here: %r" % started.stderr[-300:])
        sys.exit(77)
    return browser
