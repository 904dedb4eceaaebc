#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Velantrix as a user meets it: the built program on an X server of its own with a real window
manager, driven only from outside with key and mouse events, the clipboard and window
properties.

    velantrix_e2e.py PROGRAM OUTPUT_DIR [unittest arguments, e.g. a test class name]

Every test starts its own Xvfb (on a display number the server picks itself, so parallel runs
never clash) and openbox, and stops them again. Waits poll for a condition with a time limit."""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = ""
OUTPUT_DIR = ""

TITLE = "Velantrix"
WIDTH, HEIGHT = 373, 333
SCREEN = (1024, 768)
TIMEOUT = 30.0  # a limit for each wait; passing waits end as soon as their condition holds
SELECTION = (0x30, 0x8C, 0xC6)  # the colour of selected text


_libc = ctypes.CDLL(None, use_errno=True)


def die_with_us():
    """Run in each child before it starts: it is killed when this script dies, even by SIGKILL
    from a test runner's time limit, so no X server outlives a run."""
    _libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def wait_for(condition, what, timeout=TIMEOUT):
    """condition's first true value, polled until the time limit; fails the test naming what."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


class Desktop:
    """An X server with openbox on it, and the programs started there."""

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="velantrix-e2e-")
        self.programs = []
        self.wm = self.server = None
        try:
            self.start_session()
        except BaseException:
            self.close()
            raise

    def start_session(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_us)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + TIMEOUT
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                self.server.kill()
                raise AssertionError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE")}
        self.env.update(DISPLAY=":" + number.decode().strip(), HOME=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        XDG_RUNTIME_DIR=self.home)
        # Debian's stock configuration: a private XDG_CONFIG_HOME hides the user's own.
        self.wm = subprocess.Popen(
            ["openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_us)
        # Openbox names itself early in its start; the client list comes last, once its keys
        # are bound and it takes windows. A window mapped before then may be missed or keep
        # a key binding from working.
        wait_for(lambda: "_NET_CLIENT_LIST(" in self.run("xprop", "-root", "_NET_CLIENT_LIST"),
                 "openbox to manage the screen")

    def close(self):
        for process in self.programs + [self.wm, self.server]:
            if process is None:
                continue
            if process.poll() is None:
                process.kill()
            process.wait()
            if getattr(process, "log", None):
                process.log.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def run(self, *command, check=False):
        done = subprocess.run(command, env=self.env, capture_output=True, timeout=TIMEOUT)
        if check and done.returncode != 0:
            raise AssertionError("%s failed: %s" % (" ".join(command),
                                                    done.stderr.decode(errors="replace")))
        return done.stdout.decode(errors="replace")

    # Programs and their windows.

    def start(self, *arguments, env=None, program=None):
        log = open(os.path.join(self.home, "velantrix-%d.log" % len(self.programs)), "w+b")
        process = subprocess.Popen([program or PROGRAM, *arguments], env=env or self.env,
                                   stdout=log,
                                   stderr=subprocess.STDOUT, preexec_fn=die_with_us)
        process.log = log
        self.programs.append(process)
        window = wait_for(lambda: self.main_window(process), "the Velantrix window")
        self.activate(window)
        self.settle(window)
        return process, window

    def settle(self, window, still=0.3):
        """Waits until the window has kept its place for a while: it is centred again once the
        window manager has framed it."""
        last = [None, time.monotonic()]

        def stays():
            place = self.geometry(window)
            if place != last[0]:
                last[:] = [place, time.monotonic()]
            return time.monotonic() - last[1] >= still
        wait_for(stays, "the window to keep its place")

    def windows(self, process):
        """The visible top-level windows of a running program."""
        found = self.run("xdotool", "search", "--all", "--onlyvisible", "--pid",
                         str(process.pid), "--name", ".*")
        return [int(w) for w in found.split()]

    def main_window(self, process):
        for window in self.windows(process):
            if not self.property(window, "WM_TRANSIENT_FOR"):
                return window
        return None

    def boxes(self, process):
        """The program's message boxes: visible windows that stand for its main window."""
        return [w for w in self.windows(process) if self.property(w, "WM_TRANSIENT_FOR")]

    def property(self, window, name):
        """A window property's value as xprop shows it after the '=' or ':', or ''."""
        shown = self.run("xprop", "-id", str(window), name)
        if "not found" in shown or "no such atom" in shown:
            return ""
        return re.split(r"[=:]", shown, maxsplit=1)[1].strip() if re.search(r"[=:]", shown) \
            else ""

    def title(self, window):
        return self.property(window, "WM_NAME").strip('"')

    def geometry(self, window):
        """(x, y, width, height) of a window's client area on the screen."""
        shown = self.run("xwininfo", "-id", str(window))
        value = {key: int(re.search(key + r":\s+(-?\d+)", shown).group(1))
                 for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                             "Height")}
        return (value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"],
                value["Height"])

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame openbox draws around a window."""
        shown = wait_for(lambda: self.property(window, "_NET_FRAME_EXTENTS"), "frame extents")
        return tuple(int(n) for n in shown.split(","))

    def active(self):
        shown = self.run("xdotool", "getactivewindow").strip()
        return int(shown) if shown.isdigit() else None

    def activate(self, window):
        self.run("xdotool", "windowactivate", "--sync", str(window))
        wait_for(lambda: self.active() == window, "window %d to be active" % window)
        wait_for(lambda: self.run("xdotool", "getwindowfocus").strip() == str(window),
                 "window %d to hold the keyboard" % window)

    # Input, as a user gives it.

    def key(self, *keys):
        self.run("xdotool", "key", "--delay", "15", *keys, check=True)

    def type(self, text):
        assert text.isascii(), "xdotool types ASCII reliably; paste anything else"
        done = subprocess.run(["xdotool", "type", "--delay", "15", "--file", "-"],
                              input=text.encode(), env=self.env, capture_output=True,
                              timeout=TIMEOUT)
        if done.returncode != 0:
            raise AssertionError("xdotool type failed: " + done.stderr.decode(errors="replace"))

    def click(self, x, y, repeat=1):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y), check=True)
        self.run("xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1", check=True)

    # The clipboard.

    def set_clipboard(self, text):
        # xclip stays in the background, owning the clipboard until another program takes it.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(),
                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=TIMEOUT, check=True)
        wait_for(lambda: self.clipboard() == text, "the clipboard to hold the text")

    def clipboard(self):
        done = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env,
                              capture_output=True, timeout=TIMEOUT)
        return done.stdout.decode() if done.returncode == 0 else None

    def copy_focused(self):
        """The whole text of the focused control, read through the clipboard."""
        sentinel = "nothing copied %f" % time.monotonic()
        self.set_clipboard(sentinel)
        self.key("ctrl+a", "ctrl+c")
        return wait_for(lambda: (lambda text: text if text != sentinel else None)(
            self.clipboard()), "a copy to reach the clipboard")

    def paste(self, text):
        """Replaces the focused control's text with text, through the clipboard."""
        self.set_clipboard(text)
        self.key("ctrl+a", "ctrl+v")

    def screenshot(self, window, name, frame=False, until=None):
        """Saves a PNG of a window, taken again until the picture's pixels satisfy until."""
        path = os.path.join(OUTPUT_DIR, name)

        def shoot():
            self.run("import", *(["-frame"] if frame else []), "-window", str(window), path,
                     check=True)
            return until is None or until(pixels(path))
        wait_for(shoot, "the window to look as wanted")
        return path


def pixels(path, crop=None):
    """A PNG's pixels as a list of (red, green, blue), row by row; of the rectangle crop
    (x, y, width, height) alone where given."""
    cut = ["-crop", "%dx%d+%d+%d" % (crop[2], crop[3], crop[0], crop[1]), "+repage"] \
        if crop else []
    raw = subprocess.run(["convert", path, *cut, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def ring(path, rect, width=2):
    """The pixels of the band, width wide, just inside the edge of rect (x, y, w, h)."""
    x, y, w, h = rect
    return (pixels(path, (x, y, w, width)) + pixels(path, (x, y + h - width, w, width)) +
            pixels(path, (x, y, width, h)) + pixels(path, (x + w - width, y, width, h)))


class DesktopTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def launch(self, *arguments, env=None, program=None):
        process, window = self.desktop.start(*arguments, env=env, program=program)
        self.addCleanup(self.show_log_on_failure, process)
        return process, window

    def show_log_on_failure(self, process):
        outcome = getattr(self, "_outcome", None)
        failed = outcome is not None and not outcome.success
        if failed:
            process.log.seek(0)
            sys.stderr.write("velantrix printed:\n" + process.log.read().decode(errors="replace"))

    def assert_no_box(self, process):
        self.assertEqual(self.desktop.boxes(process), [], "a message box is open")

    def wait_for_box(self, process, main):
        box = wait_for(lambda: self.desktop.boxes(process), "a message box")
        self.assertEqual(len(box), 1)
        box = box[0]
        self.assertEqual(self.desktop.title(box), TITLE)
        self.assertIn("0x%x" % main, self.desktop.property(box, "WM_TRANSIENT_FOR"))
        wait_for(lambda: self.desktop.active() == box, "the box to be active")
        return box

    def close_box(self, process, main):
        """Closes the one open box with Enter, and waits for the main window to be back."""
        self.desktop.key("Return")
        wait_for(lambda: not self.desktop.boxes(process), "the box to close")
        wait_for(lambda: self.desktop.active() == main, "the main window to be active again")

    def close_and_wait_for_exit(self, process, close):
        """The exit status after close(), a user's way to close the window. Under heavy load
        openbox has been seen to leave the first Alt+F4 on a new window unanswered; a second
        one works, so a user's second try is made and noted."""
        for attempt in range(3):
            close()
            try:
                return process.wait(timeout=TIMEOUT / 3)
            except subprocess.TimeoutExpired:
                sys.stderr.write("note: the window was still open after closing it (try %d); "
                                 "windows %s, active %s\n" % (attempt + 1,
                                                              self.desktop.windows(process),
                                                              self.desktop.active()))
        self.fail("the program did not end")


class WindowTest(DesktopTest):
    """The window the desktop shows: title, place, size, icon."""

    def test_title_icon_and_centred_place(self):
        _, window = self.launch()
        self.assertEqual(self.desktop.title(window), TITLE)
        self.assertIn('"velantrix"', self.desktop.property(window, "WM_CLASS"))
        self.assertIn("Icon (32 x 32)", self.desktop.run("xprop", "-id", str(window),
                                                         "_NET_WM_ICON"))
        x, y, width, height = self.desktop.geometry(window)
        self.assertEqual((width, height), (WIDTH, HEIGHT))
        # The whole window, the frame the window manager reports included, is centred on the
        # screen (to the pixel: sizes may be odd).
        left, right, top, bottom = self.desktop.frame_extents(window)
        self.assertGreater(top, bottom, "openbox draws a title bar")
        outer = (x - left, y - top, width + left + right, height + top + bottom)
        self.assertLessEqual(abs(2 * outer[0] + outer[2] - SCREEN[0]), 1, outer)
        self.assertLessEqual(abs(2 * outer[1] + outer[3] - SCREEN[1]), 1, outer)
        self.desktop.screenshot(window, "velantrix-window.png", frame=True)

    def test_cannot_be_resized_or_maximised(self):
        _, window = self.launch()
        hints = self.desktop.run("xprop", "-id", str(window), "WM_NORMAL_HINTS")
        self.assertIn("program specified minimum size: %d by %d" % (WIDTH, HEIGHT), hints)
        self.assertIn("program specified maximum size: %d by %d" % (WIDTH, HEIGHT), hints)
        actions = self.desktop.property(window, "_NET_WM_ALLOWED_ACTIONS")
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)
        self.assertIn("_NET_WM_ACTION_MINIMIZE", actions)
        for forbidden in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                          "_NET_WM_ACTION_MAXIMIZE_VERT"):
            self.assertNotIn(forbidden, actions)

        x, y, _, _ = self.desktop.geometry(window)
        left, _, top, _ = self.desktop.frame_extents(window)
        self.desktop.run("xdotool", "windowsize", str(window), "600", "500", check=True)
        # A double click on the title bar maximises a window that allows it.
        self.desktop.click(x + WIDTH // 2, y - top // 2, repeat=2)
        # The window manager takes requests in order: once this move is done, so are the above.
        self.desktop.run("xdotool", "windowmove", str(window), "40", "50", check=True)
        # Where the client lands depends on its gravity: at the point asked, or inside the frame.
        wait_for(lambda: self.desktop.geometry(window)[:2] in ((40, 50), (40 + left, 50 + top)),
                 "the window to move")
        self.assertEqual(self.desktop.geometry(window)[2:], (WIDTH, HEIGHT))
        self.assertNotIn("MAXIMIZED", self.desktop.property(window, "_NET_WM_STATE"))

    # Where each control is in the client area: the group box lies at 14, 14 in it.
    ENCRYPT = (294, 86, 57, 25)
    UPPER_PANE = (22, 54, 265, 121)
    LOWER_PANE = (22, 198, 265, 113)
    KEY_FIELD = (294, 54, 57, 21)

    def click_in(self, window, rect):
        x, y, _, _ = self.desktop.geometry(window)
        self.desktop.click(x + rect[0] + rect[2] // 2, y + rect[1] + rect[3] // 2)
        self.desktop.run("xdotool", "mousemove", "--sync", "0", "0", check=True)

    def test_focus_shows_on_buttons_and_panes(self):
        """Where the focus is shows, also to a user who has pressed no key yet: the focused
        Encrypt button looks other than Encrypt as the default button while the key field has
        the focus, and each pane's frame changes with the focus."""
        desktop = self.desktop
        process, window = self.launch()
        desktop.run("xdotool", "mousemove", "--sync", "0", "0", check=True)
        shot = lambda name: desktop.screenshot(window, name)

        def settled(name):
            """A screenshot once the window has finished painting: two in a row alike."""
            def twice():
                first = pixels(shot(name))
                return first == pixels(shot(name)) and first
            wait_for(twice, "the window to settle")
            return os.path.join(OUTPUT_DIR, name)

        focused = pixels(settled("focus-encrypt.png"), self.ENCRYPT)
        self.click_in(window, self.KEY_FIELD)  # by mouse: no key marks a keyboard user
        path = settled("focus-key-field.png")
        default = pixels(path, self.ENCRYPT)
        panes_without = [ring(path, pane) for pane in (self.UPPER_PANE, self.LOWER_PANE)]
        self.assertTrue(focused != default, "focused Encrypt looks like the default button")

        for pane, without in zip((self.UPPER_PANE, self.LOWER_PANE), panes_without):
            self.click_in(window, pane)
            path = settled("focus-pane-%d.png" % pane[1])
            self.assertTrue(ring(path, pane) != without, "the pane's frame shows no focus")
        # Clicked, Encrypt runs on the empty pane, takes the focus and shows it again.
        self.click_in(window, self.ENCRYPT)
        wait_for(lambda: pixels(shot("focus-encrypt-clicked.png"), self.ENCRYPT) == focused,
                 "Encrypt to look focused again")
        self.assert_no_box(process)

    def test_message_box_shows_its_whole_title(self):
        """The narrowest box, "Invalid Key", is wide enough for the window manager to show
        its whole title: the title's pixels, as the main window's title bar shows them, are in
        the box's title bar too."""
        desktop = self.desktop
        process, window = self.launch()
        _, _, top, _ = desktop.frame_extents(window)
        main_shot = desktop.screenshot(window, "title-main.png", frame=True)
        _, _, width, _ = desktop.geometry(window)
        # The title's text: the bright pixels between the window icon and the buttons.
        bar = pixels(main_shot, (0, 0, width, top))
        columns = [i % width for i, p in enumerate(bar)
                   if min(p) > 200 and top + 4 < i % width < width - 3 * top]
        self.assertTrue(columns, "no title text found in the main window's title bar")
        title = os.path.join(OUTPUT_DIR, "title-text.png")
        subprocess.run(["convert", main_shot, "-crop", "%dx%d+%d+%d" % (
            max(columns) - min(columns) + 3, top - 4, min(columns) - 1, 2), "+repage", title],
            check=True)

        desktop.key("Tab", "Tab", "Tab", "ctrl+a")
        desktop.type("5000")
        desktop.key("alt+e")
        box = self.wait_for_box(process, window)
        box_shot = desktop.screenshot(box, "title-box.png", frame=True)
        found = subprocess.run(["compare", "-metric", "AE", "-fuzz", "8%", "-subimage-search",
                                box_shot, title, "null:"], capture_output=True, text=True)
        # "0 @ x,y" where every pixel was found; else a count, or "too dissimilar".
        self.assertTrue(found.stderr.startswith("0 @"),
                        "the box's title bar does not show the whole title (box %s: %s)" %
                        (desktop.geometry(box), found.stderr.strip()))
        self.close_box(process, window)

    def test_arguments_change_nothing(self):
        shown = {}
        for arguments in ([], ["-reverse", "-style", "windows", "--foo", "-geometry",
                               "100x100+0+0"]):
            process, window = self.launch(*arguments)
            name = "velantrix-args-%d.png" % len(shown)
            shown[tuple(arguments)] = (self.desktop.title(window), self.desktop.geometry(window),
                                       self.desktop.screenshot(window, name))
            self.assertEqual(
                self.close_and_wait_for_exit(process, lambda: self.desktop.key("alt+F4")), 0)
        (plain, with_args) = shown.values()
        self.assertEqual(plain[:2], with_args[:2])
        difference = subprocess.run(["compare", "-metric", "AE", plain[2], with_args[2],
                                     "null:"], capture_output=True, text=True)
        self.assertEqual(difference.stderr.strip(), "0", "the window looks different")


class KeyboardTest(DesktopTest):
    """Focus, Tab order, access keys and Enter, from the keyboard only."""

    def test_tab_order_from_the_first_focus(self):
        desktop = self.desktop
        process, window = self.launch()
        # The focus starts on Encrypt: Enter at once encrypts the empty upper pane, no box.
        desktop.key("Return", "Escape")
        desktop.key("Tab", "Escape", "Tab", "Escape")  # Decode, then the upper pane
        desktop.type("abc")
        desktop.key("Escape", "Tab")  # the key field, its text selected
        desktop.type("9")
        desktop.key("Escape", "Tab")  # the lower pane
        desktop.type("zz")
        self.assertEqual(desktop.copy_focused(), "zz")  # it was empty: Enter encrypted nothing
        self.assert_no_box(process)

        desktop.key("Escape", "Tab", "space")  # Help
        help_box = self.desktop.geometry(self.wait_for_box(process, window))
        self.close_box(process, window)
        desktop.key("Escape", "Tab", "space")  # About
        about_box = self.desktop.geometry(self.wait_for_box(process, window))
        self.close_box(process, window)
        self.assertGreater(help_box[3], about_box[3], "Help's text is the longer one")

        desktop.key("Escape", "Tab", "space")  # round again to Encrypt
        desktop.key("Escape", "shift+Tab", "shift+Tab", "shift+Tab")  # back to the lower pane
        cipher = desktop.copy_focused()
        self.assertEqual(len(cipher), 3)
        self.assertNotIn(cipher, ("zz", "abc"))
        desktop.key("shift+Tab")
        self.assertEqual(desktop.copy_focused(), "9")
        desktop.key("shift+Tab", "ctrl+a", "Delete")  # the upper pane, emptied
        desktop.key("Tab", "Tab", "Tab", "Tab", "Tab", "Tab")  # round to Decode
        desktop.key("space", "Escape", "Tab")
        self.assertEqual(desktop.copy_focused(), "abc")
        self.assert_no_box(process)
        self.assertIsNone(process.poll(), "Escape closed the window")

    def test_typed_text_encrypts_and_decodes_back(self):
        desktop = self.desktop
        process, window = self.launch()
        desktop.key("Tab", "Tab")
        desktop.type("Hello, World! 1234")
        desktop.key("Return")
        desktop.type("second line ~`|")
        desktop.key("alt+e")
        plain = "Hello, World! 1234\nsecond line ~`|"
        self.assertEqual(desktop.copy_focused(), plain)
        desktop.key("Tab", "Tab")
        cipher = desktop.copy_focused()
        self.assertNotEqual(cipher, plain)
        self.assert_no_box(process)

        desktop.key("shift+Tab", "shift+Tab", "ctrl+a", "Delete", "alt+d")
        self.assertEqual(desktop.copy_focused(), plain)
        desktop.key("Tab", "Tab")
        self.assertEqual(desktop.copy_focused(), cipher)

        # The README's picture: both panes filled, nothing selected.
        desktop.key("ctrl+End", "shift+Tab", "shift+Tab", "ctrl+End")
        desktop.screenshot(window, "velantrix.png", frame=True,
                           until=lambda shown: SELECTION not in shown)

    def test_key_out_of_range_shows_invalid_key(self):
        desktop = self.desktop
        process, window = self.launch()
        desktop.key("Tab", "Tab")
        desktop.type("keep me")
        desktop.key("Tab", "alt+e")  # key 7
        desktop.key("Tab")
        before = desktop.copy_focused()
        desktop.key("shift+Tab")
        for key, command in (("1025", "alt+e"), ("1", "alt+d"), ("-3", "alt+e")):
            desktop.key("ctrl+a")
            desktop.type(key)
            desktop.key(command)
            self.wait_for_box(process, window)
            self.close_box(process, window)
            self.assertEqual(desktop.copy_focused(), key, "the key field keeps its text")
        desktop.key("Tab")
        self.assertEqual(desktop.copy_focused(), before, "the cipher text stayed")

        # The window goes on working.
        desktop.key("shift+Tab", "ctrl+a")
        desktop.type("1024")
        desktop.key("alt+e", "Tab")
        after = desktop.copy_focused()
        self.assertEqual(len(after), len("keep me"))
        self.assertNotEqual(after, before)
        self.assert_no_box(process)


    def test_shift_does_not_matter_to_access_keys(self):
        """Alt+Shift with a button's letter presses it as Alt does, from a pane and from the
        key field, and types nothing."""
        desktop = self.desktop
        process, window = self.launch()
        desktop.key("Tab", "Tab")
        desktop.type("abc")
        desktop.key("alt+shift+e")
        self.assertEqual(desktop.copy_focused(), "abc", "an E was typed")
        desktop.key("Tab", "Tab")
        cipher = desktop.copy_focused()
        self.assertEqual(len(cipher), 3)
        self.assertNotEqual(cipher, "abc")
        desktop.key("shift+Tab", "shift+Tab", "ctrl+a", "Delete", "alt+shift+d")
        self.assertEqual(desktop.copy_focused(), "abc", "Decode gave back the text, no D typed")
        for letter in ("h", "a"):
            desktop.key("alt+shift+" + letter)
            self.wait_for_box(process, window)
            self.close_box(process, window)
        desktop.key("Tab", "alt+shift+e")  # the key field: Encrypt with 7 again, no E typed
        self.assert_no_box(process)
        self.assertEqual(desktop.copy_focused(), "7")
        desktop.key("shift+Tab")
        self.assertEqual(desktop.copy_focused(), "abc")


class EntryTest(DesktopTest):
    """Text pasted into a pane, as other programs put it on the clipboard."""

    # pasted, what the pane shows then
    PASTES = [
        ("a\r\nb", "a\nb"),                 # CR LF
        ("a\nb", "a\nb"),                   # LF alone
        ("a\rb", "a\nb"),                   # CR alone, from an old Mac file
        ("1\r\r\n2\n\r3\r", "1\n\n2\n\n3\n"),  # all three, side by side
        ("cafe\u0301 A\u030a", "café Å"),   # decomposed accents compose
        ("q\u0301 \u1ebf", "q? ?"),         # no composed form in the code page: "?" as ever
    ]

    def test_pasted_line_breaks_and_accents(self):
        desktop = self.desktop
        process, window = self.launch()
        desktop.key("Tab", "Tab")

        def paste_and_encrypt(text):
            desktop.paste(text)
            shown = desktop.copy_focused()
            desktop.key("alt+e", "Tab", "Tab")
            cipher = desktop.copy_focused()
            desktop.key("shift+Tab", "shift+Tab")
            return shown, cipher

        for pasted, expected in self.PASTES:
            with self.subTest(pasted=pasted):
                shown, cipher = paste_and_encrypt(pasted)
                self.assertEqual(shown, expected)
                # The bytes too: the cipher is that of the text typed as the pane shows it.
                self.assertEqual(cipher, paste_and_encrypt(expected)[1])
        self.assert_no_box(process)


    def test_selection_dragged_within_a_pane_moves(self):
        """A word selected by a double click and dragged to the end of its line moves there,
        as a drag within one text field does."""
        desktop = self.desktop
        process, window = self.launch()
        desktop.key("Tab", "Tab")
        desktop.paste("alpha beta gamma")
        x, y, _, _ = desktop.geometry(window)
        left, top = x + WindowTest.UPPER_PANE[0], y + WindowTest.UPPER_PANE[1]
        desktop.click(left + 12, top + 10, repeat=2)
        # Pressed in the selection, moved by steps as a hand moves, let go past the line's end.
        desktop.run("xdotool", "mousemove", "--sync", str(left + 12), str(top + 10), check=True)
        desktop.run("xdotool", "mousedown", "1", check=True)
        for step in range(1, 11):
            desktop.run("xdotool", "mousemove", "--sync", str(left + 12 + 20 * step),
                        str(top + 10), check=True)
            time.sleep(0.05)
        desktop.run("xdotool", "mouseup", "1", check=True)
        wait_for(lambda: desktop.copy_focused() == " beta gammaalpha", "the word to move")
        desktop.key("ctrl+z")
        self.assertEqual(desktop.copy_focused(), "alpha beta gamma")
        self.assert_no_box(process)


class DesktopLifeTest(DesktopTest):
    """Texts carried between two running copies, and the end of the program."""

    def test_cipher_text_pasted_into_a_second_copy_decodes_exactly(self):
        desktop = self.desktop
        first, first_window = self.launch()
        second, second_window = self.launch()
        desktop.run("xdotool", "windowmove", "--sync", str(second_window), "0", "0")
        # Non-ASCII letters of the code page, a control byte's stand-in, a tab's and a line.
        plain = "Grüße é€ „Ž“ \u2401 ‰\u2409x\nnew line"
        desktop.activate(first_window)
        desktop.key("Tab", "Tab")
        desktop.paste(plain)
        self.assertEqual(desktop.copy_focused(), plain)
        desktop.key("Tab", "ctrl+a")
        desktop.type("321")
        desktop.key("alt+e", "Tab")
        cipher = desktop.copy_focused()
        self.assertNotEqual(cipher, plain)

        desktop.activate(second_window)
        desktop.key("Tab", "Tab", "Tab", "ctrl+a")
        desktop.type("321")
        desktop.key("Tab", "ctrl+a", "ctrl+v", "alt+d")
        self.assertEqual(desktop.copy_focused(), cipher)
        desktop.key("shift+Tab", "shift+Tab")
        self.assertEqual(desktop.copy_focused(), plain)
        self.assertIsNone(first.poll())
        self.assertIsNone(second.poll())

    def test_closing_ends_with_status_zero(self):
        desktop = self.desktop
        process, window = self.launch()
        self.assertEqual(self.close_and_wait_for_exit(process, lambda: desktop.key("alt+F4")), 0)

        process, window = self.launch()
        x, y, width, _ = desktop.geometry(window)
        _, right, top, _ = desktop.frame_extents(window)
        # The close button is the last in the title bar's row.
        close_button = (x + width + right - 12, y - top // 2)
        self.assertEqual(
            self.close_and_wait_for_exit(process, lambda: desktop.click(*close_button)), 0)


    def test_clean_start_without_runtime_directory_or_session_bus(self):
        """Started where neither XDG_RUNTIME_DIR nor a session bus is given, a start and close
        prints nothing and leaves nothing behind: no directory, no process."""
        desktop = self.desktop
        temporary = tempfile.mkdtemp(prefix="velantrix-tmp-")
        self.addCleanup(shutil.rmtree, temporary, ignore_errors=True)
        env = {k: v for k, v in desktop.env.items()
               if k not in ("XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS")}
        env["TMPDIR"] = temporary
        home_before = sorted(os.listdir(desktop.home))
        process, window = self.launch(env=env)
        self.assertEqual(self.close_and_wait_for_exit(process, lambda: desktop.key("alt+F4")), 0)
        process.log.seek(0)
        self.assertEqual(process.log.read().decode(errors="replace"), "")
        self.assertEqual(os.listdir(temporary), [])
        home_after = [n for n in sorted(os.listdir(desktop.home)) if not n.endswith(".log")]
        self.assertEqual(home_after, [n for n in home_before if not n.endswith(".log")])
        # A process of ours would carry this desktop's home; openbox is the only one allowed.
        left = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as environ:
                    carries = ("HOME=" + desktop.home).encode() in environ.read().split(b"\0")
            except OSError:
                continue
            if carries and int(pid) != desktop.wm.pid:
                with open("/proc/%s/cmdline" % pid, "rb") as cmdline:
                    left.append(cmdline.read().replace(b"\0", b" ").decode(errors="replace"))
        self.assertEqual(left, [], "processes left behind")


class AtSpiDesktopTest(DesktopTest):
    """A desktop with a session bus and an accessibility bus of its own, for a screen reader's
    view of the program through AT-SPI."""

    # Debian's Python holds the AT-SPI bindings, whichever Python runs the tests.
    PROBE_PYTHON = "/usr/bin/python3"
    # The start of a probe: walk(node) yields what lies below a node; the lines after it run
    # once for the application node of the program named by the probe's argument (velantrix
    # without one), as app.
    EACH_NODE = r"""import pyatspi, sys
def walk(node):
    for child in node:
        if child is not None:
            yield child
            yield from walk(child)
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == (sys.argv[1] if len(sys.argv) > 1 else "velantrix"):
        pass
"""

    def start_accessibility_bus(self):
        desktop = self.desktop
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=desktop.env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, preexec_fn=die_with_us)
        desktop.programs.append(bus)
        address = bus.stdout.readline().decode().strip()
        self.assertTrue(address, "the session bus did not start")
        env = dict(desktop.env, DBUS_SESSION_BUS_ADDRESS=address,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, preexec_fn=die_with_us)
        desktop.programs.append(launcher)
        # Asked to end, the launcher also stops the accessibility bus it started; killed, it
        # would leave that bus running.
        self.addCleanup(lambda: launcher.poll() is not None or (
            launcher.terminate(), launcher.wait(timeout=TIMEOUT)))
        wait_for(lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=env, capture_output=True).returncode == 0,
            "the accessibility bus")
        return env



class AccessibilityTest(AtSpiDesktopTest):
    """What a screen reader learns of the window."""

    PROBE = AtSpiDesktopTest.EACH_NODE + r"""
        for node in walk(app):
            if node.getRoleName() == "push button":
                action = node.queryAction()
                for i in range(action.nActions):
                    print("%s|%s|%s" % (node.name, action.getName(i), action.getKeyBinding(i)))
"""

    def test_each_button_press_action_names_its_access_key(self):
        env = self.start_accessibility_bus()
        self.launch(env=env)

        def buttons():
            done = subprocess.run([self.PROBE_PYTHON, "-c", self.PROBE], env=env,
                                  capture_output=True, text=True, timeout=TIMEOUT)
            rows = [line.split("|") for line in done.stdout.splitlines()]
            return rows if len({row[0] for row in rows}) == 4 else None
        actions = {(name, action): binding for name, action, binding in
                   wait_for(buttons, "the four buttons over AT-SPI")}
        self.assertEqual({name: actions.get((name, "Press")) for name, _ in actions},
                         {"Encrypt": "Alt+E", "Decode": "Alt+D", "Help": "Alt+H",
                          "About...": "Alt+A"})

    # Every node of the named program: its role, its name, whether it has the focus, and its
    # actions with their keys.
    NODES = AtSpiDesktopTest.EACH_NODE + r"""
        for node in walk(app):
            focused = node.getState().contains(pyatspi.STATE_FOCUSED)
            try:
                action = node.queryAction()
                actions = [(action.getName(i), action.getKeyBinding(i))
                           for i in range(action.nActions)]
            except NotImplementedError:
                actions = []
            print(repr((node.getRoleName(), node.name, focused, actions)))
"""

    def test_focus_and_button_actions_as_a_plain_qt_window_reports_them(self):
        """With the focus in a multi-line text, the nodes reported focused, and the actions and
        keys of a default button and of another one, are those of a bare Qt window."""
        desktop = self.desktop
        env = self.start_accessibility_bus()

        def nodes(name):
            done = subprocess.run([self.PROBE_PYTHON, "-c", self.NODES, name], env=env,
                                  capture_output=True, text=True, timeout=TIMEOUT)
            found = [eval(line) for line in done.stdout.splitlines()]
            return found if any(focused for _, _, focused, _ in found) else None

        def report(program, name):
            process, window = self.launch(env=env, program=program)
            desktop.key("Tab", "Tab")  # from the first button to the multi-line text
            found = wait_for(lambda: nodes(name), "the focus in %s over AT-SPI" % name)
            process.kill()
            focused = [role for role, _, focused, _ in found if focused]
            buttons = {name: actions for role, name, _, actions in found
                       if role == "push button" and name in ("Encrypt", "Decode")}
            return focused, buttons

        ours = report(PROGRAM, "velantrix")
        plain = report(os.environ["VELANTRIX_PLAIN_WINDOW"], "plain_window")
        self.assertEqual(ours[0][:1], ["text"])
        self.assertEqual(ours, plain)


class OutOfMemoryTest(AtSpiDesktopTest):
    """The program with a limit on its address space, as on a full machine."""

    MiB = 1024 * 1024
    # The texts of the program's alert boxes, as a screen reader reads them.
    BOX_PROBE = AtSpiDesktopTest.EACH_NODE + r"""
        for window in app:
            if window is not None and window.getRoleName() == "alert":
                for node in walk(window):
                    if node.getRoleName() == "label" and node.name:
                        print(node.name)
"""

    def box_texts(self, env):
        done = subprocess.run([self.PROBE_PYTHON, "-c", self.BOX_PROBE], env=env,
                              capture_output=True, text=True, timeout=TIMEOUT)
        return done.stdout.splitlines()

    def address_space(self, process):
        with open("/proc/%d/status" % process.pid) as status:
            return int(re.search(r"^VmSize:\s*(\d+) kB", status.read(), re.M).group(1)) * 1024

    def limit(self, process, soft):
        # The soft limit alone, so that it can be lifted again: memory coming back.
        self.desktop.run("prlimit", "--pid", str(process.pid), "--as=%s:" % soft, check=True)

    def test_encrypt_of_16_mib_out_of_memory_keeps_both_panes(self):
        desktop = self.desktop
        env = self.start_accessibility_bus()
        process, window = self.launch(env=env)
        plain = ("Attack at dawn, by the old mill. " * (16 * self.MiB // 33 + 1))[:16 * self.MiB]
        desktop.key("Tab", "Tab")
        desktop.paste(plain)
        self.assertEqual(len(desktop.copy_focused()), len(plain))
        desktop.key("alt+e", "Tab", "Tab")
        cipher = desktop.copy_focused()
        self.assertEqual(len(cipher), len(plain))
        # The program keeps the memory it frees for the next command, and how much of it is
        # free when the limit comes hangs on the order in which the toolkit's work happened to
        # run. A plain text twice as long as any taken in yet needs more than was ever freed:
        # GetText, the cipher and the lower pane's new text, while the old one stays until it
        # is replaced.
        desktop.key("shift+Tab", "shift+Tab", "ctrl+End")
        desktop.set_clipboard(plain)
        desktop.key("ctrl+v")
        # Room for a message box, not for an Encrypt: tried here, the box showed with up to
        # 56 MiB above what the program had mapped, and Encrypt worked with 72.
        self.limit(process, self.address_space(process) + 8 * self.MiB)
        desktop.key("alt+e")
        self.wait_for_box(process, window)
        self.assertIn("Not enough memory to finish this. Close other programs, then try again.",
                      wait_for(lambda: self.box_texts(env), "the box's text over AT-SPI"))
        self.close_box(process, window)
        self.assertIsNone(process.poll())

        self.limit(process, "unlimited")
        self.assertEqual(desktop.copy_focused(), plain + plain)
        desktop.key("Tab", "Tab")
        self.assertEqual(desktop.copy_focused(), cipher)
        # Memory is back: the same command works. (The plain text is of even length, so each
        # copy of it is turned into the same cipher.)
        desktop.key("shift+Tab", "shift+Tab", "alt+e", "Tab", "Tab")
        self.assertEqual(desktop.copy_focused(), cipher + cipher)
        self.assert_no_box(process)

    def test_start_under_a_sweep_of_limits_ends_cleanly_or_in_one_line(self):
        """Started with ever less address space, the program shows a working window and ends
        with status 0, or ends with status 1 and the line that names the cause. Below what even
        the system's loader needs, the loader says so itself before the program runs."""
        desktop = self.desktop
        no_memory = "velantrix: not enough memory to start"
        loader = re.compile(r"^%s: error while loading shared libraries: \S+: "
                            r"failed to map segment from shared object$" % re.escape(PROGRAM))
        seen = set()
        for limit in range(40, 201, 4):
            log = open(os.path.join(desktop.home, "sweep-%d.log" % limit), "w+b")
            process = subprocess.Popen(["prlimit", "--as=%d" % (limit * self.MiB), PROGRAM],
                                       env=desktop.env, stdout=log, stderr=subprocess.STDOUT,
                                       preexec_fn=die_with_us)
            process.log = log
            desktop.programs.append(process)
            window = wait_for(lambda: process.poll() is not None or desktop.main_window(process),
                              "the window or the end, at %d MiB" % limit)
            status = None
            if window is not True:
                try:
                    desktop.activate(window)
                    desktop.settle(window)
                except AssertionError:
                    # Shown, then ended within its first paint: judged by how it ended.
                    if process.poll() is None:
                        raise
                    window = True
            if window is not True:
                status = self.close_and_wait_for_exit(process, lambda: desktop.key("alt+F4"))
            else:
                status = process.wait()
            log.seek(0)
            lines = log.read().decode(errors="replace").splitlines()
            if status == 0 and window is not True and lines == []:
                seen.add("ran")
            elif status == 1 and lines and lines[-1] == no_memory:
                seen.add("no memory")
            elif status == 127 and len(lines) == 1 and loader.match(lines[0]):
                seen.add("loader")
            else:
                self.fail("at %d MiB: status %d, %s, output:\n%s" % (
                    limit, status, "shown" if window is not True else "never shown",
                    "\n".join(lines)))
        # The sweep reaches below the program's need and above it.
        self.assertTrue({"ran", "no memory"} <= seen, seen)


def main():
    global PROGRAM, OUTPUT_DIR
    if len(sys.argv) < 3:
        sys.exit("usage: velantrix_e2e.py PROGRAM OUTPUT_DIR [unittest arguments]")
    PROGRAM = os.path.abspath(sys.argv[1])
    OUTPUT_DIR = os.path.abspath(sys.argv[2])
    os.makedirs(OUTPUT_DIR, exist_ok=True)
    # Stopped from outside, the tests still close their desktops.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=1)


if __name__ == "__main__":
    main()
