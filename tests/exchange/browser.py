#!/usr/bin/env python3
"""Drives a headless Chromium through the DevTools protocol on a pipe.

browser.py BROWSER URL STEPS: opens URL in a fresh profile, waits for its load event, then
runs the steps (a JSON array) in order and prints one JSON line per step with its result:
  {"eval": "js"}          the value of the expression (a promise is awaited)
  {"wait": "js"}          waits, up to 20 s, until the expression is true; its value
  {"type": "text"}        types the text into the element that has the focus
  {"click": "selector"}   clicks the middle of the first element the selector finds
  {"print": "file.pdf"}   prints the page (its print style) to a PDF file
  {"errors": true}        the page's uncaught exceptions and console errors so far
  {"navigate": "url"}     loads another address and waits for its load event
A step that fails prints {"error": "..."} and ends the run with status 1; a browser that
cannot be started ends it with status 2.
"""
import base64
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

LIMIT = 20.0  # seconds for a load, a wait or any one reply


class Browser:
    def __init__(self, path):
        self.profile = tempfile.mkdtemp(prefix="korven-browser-")
        to_browser, self.out = os.pipe()
        self.inp, from_browser = os.pipe()

        def pipes():  # the protocol's descriptors: commands on 3, replies on 4
            a, b = os.dup(to_browser), os.dup(from_browser)
            os.dup2(a, 3)
            os.dup2(b, 4)

        # No sandbox: Chromium refuses to start as root with one, and the pages are the
        # test's own files.
        self.proc = subprocess.Popen(
            [path, "--remote-debugging-pipe", "--no-first-run", "--no-default-browser-check",
             "--disable-gpu", "--no-sandbox", "--user-data-dir=" + self.profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=pipes, pass_fds=(3, 4))
        os.close(to_browser)
        os.close(from_browser)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def close(self):
        try:
            self.send("Browser.close", session=False)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError("the browser did not answer in time")
            ready, _, _ = select.select([self.inp], [], [], left)
            if ready:
                chunk = os.read(self.inp, 1 << 20)
                if not chunk:
                    raise RuntimeError("the browser closed its pipe")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def send(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.out, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + LIMIT
        while True:
            reply = self.read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(method + ": " + reply["error"].get("message", ""))
                return reply.get("result", {})
            self.events.append(reply)

    def event(self, method, deadline):
        for k, e in enumerate(self.events):
            if e.get("method") == method:
                del self.events[k]
                return e
        while True:
            e = self.read_message(deadline)
            if e.get("method") == method:
                return e
            self.events.append(e)

    def attach(self):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)
        self.session = self.send("Target.attachToTarget",
                                 {"targetId": target["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        self.send("Page.enable")
        self.send("Runtime.enable")

    def navigate(self, url):
        self.events = [e for e in self.events if e.get("method") != "Page.loadEventFired"]
        self.send("Page.navigate", {"url": url})
        self.event("Page.loadEventFired", time.monotonic() + LIMIT)

    def evaluate(self, expression):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": True})
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise RuntimeError("script error: " + d.get("exception", {}).get("description", d.get("text", "")))
        return r["result"].get("value")

    def errors(self):
        found = []
        for e in self.events:
            m, p = e.get("method"), e.get("params", {})
            if m == "Runtime.exceptionThrown":
                d = p.get("exceptionDetails", {})
                found.append(d.get("exception", {}).get("description", d.get("text", "")))
            elif m == "Runtime.consoleAPICalled" and p.get("type") == "error":
                found.append(" ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", [])))
        return found


def run(browser, step):
    if "eval" in step:
        return browser.evaluate(step["eval"])
    if "wait" in step:
        deadline = time.monotonic() + LIMIT
        while True:
            value = browser.evaluate(step["wait"])
            if value:
                return value
            if time.monotonic() > deadline:
                raise RuntimeError("not true within %g s: %s" % (LIMIT, step["wait"]))
            time.sleep(0.02)
    if "type" in step:
        browser.send("Input.insertText", {"text": step["type"]})
        return True
    if "click" in step:
        box = browser.evaluate(
            "(() => { const e = document.querySelector(%s); if (!e) return null;"
            " e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
            " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(step["click"]))
        if box is None:
            raise RuntimeError("nothing to click: " + step["click"])
        for kind in ("mousePressed", "mouseReleased"):
            browser.send("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                      "button": "left", "clickCount": 1})
        return True
    if "print" in step:
        pdf = browser.send("Page.printToPDF", {"printBackground": False})
        with open(step["print"], "wb") as f:
            f.write(base64.b64decode(pdf["data"]))
        return True
    if "errors" in step:
        return browser.errors()
    if "navigate" in step:
        browser.navigate(step["navigate"])
        return True
    raise RuntimeError("unknown step: " + json.dumps(step))


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: browser.py BROWSER URL STEPS")
    with open(sys.argv[3], encoding="utf-8") as f:
        steps = json.load(f)
    try:
        browser = Browser(sys.argv[1])
    except OSError as e:
        print(json.dumps({"error": "the browser cannot be started: %s" % e}))
        sys.exit(2)
    status = 0
    try:
        browser.attach()
        browser.navigate(sys.argv[2])
        for step in steps:
            try:
                print(json.dumps({"result": run(browser, step)}, ensure_ascii=False), flush=True)
            except RuntimeError as e:
                print(json.dumps({"error": str(e)}, ensure_ascii=False), flush=True)
                status = 1
                break
    except RuntimeError as e:
        print(json.dumps({"error": str(e)}, ensure_ascii=False), flush=True)
        status = 2
    finally:
        browser.close()
    sys.exit(status)


if __name__ == "__main__":
    main()
