"""Report pages in a real browser: headless Chromium renders a page and
dumps its DOM or takes a screenshot; Document reads the rendered DOM back.
Shared by the scripts that test the staff's HTML reports."""
import html.parser
import os
import shutil
import subprocess

from report_checks import check

BROWSER_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync"]


class Browser:
    def __init__(self, profile):
        self.command = shutil.which("chromium") or shutil.which("chromium-browser")
        self.profile = profile

    def run(self, *arguments):
        return subprocess.run([self.command] + BROWSER_FLAGS + ["--user-data-dir=" + self.profile]
                              + list(arguments), capture_output=True, timeout=120)

    def dom(self, path):
        result = self.run("--dump-dom", "file://" + path)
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
        self.title = ""
        self.rows = []          # each: (attributes of the tr, [cell texts])
        self.elements = []      # (tag, attributes) of every element
        self._in_title = False
        self._row = None
        self._cell = None
        self.feed(text)

    def handle_starttag(self, tag, attributes):
        self.elements.append((tag, dict(attributes)))
        if tag == "title":
            self._in_title = True
        elif tag == "tr":
            self._row = (dict(attributes), [])
        elif tag in ("td", "th") and self._row is not None:
            self._cell = ""

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False
        elif tag in ("td", "th") and self._row is not None and self._cell is not None:
            self._row[1].append(self._cell)
            self._cell = None
        elif tag == "tr" and self._row is not None:
            self.rows.append(self._row)
            self._row = None

    def handle_data(self, data):
        if self._in_title:
            self.title += data
        if self._cell is not None:
            self._cell += data
