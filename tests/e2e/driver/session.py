#!/usr/bin/python3
"""A private desktop session for driving easel's window through the accessibility tree.

Starts, each stopped again by its process id:
  - Xvfb on a free display (one whose /tmp/.X<n>-lock does not exist), no TCP listener;
  - a D-Bus session bus and the AT-SPI bus (at-spi-bus-launcher);
  - easel, with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 so Qt publishes its widgets.

Used by the end-to-end tests and by scripts/demo. Needs Debian's /usr/bin/python3, which
sees python3-pyatspi."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


class SessionError(RuntimeError):
    pass


def _wait(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise SessionError(f"timed out after {timeout:.0f} s waiting for {what}")


class Session:
    def __init__(self, workdir=None, log=None):
        self.workdir = workdir or tempfile.mkdtemp(prefix="e2e-session-")
        self.env = dict(os.environ)
        self.procs = []  # (name, Popen), stopped in reverse order
        self.log = log or (lambda line: print(f"session: {line}", file=sys.stderr, flush=True))
        self.display = None
        self.easel = None
        self.easel_log = os.path.join(self.workdir, "easel.log")

    # ---- pieces -------------------------------------------------------------------------

    def _spawn(self, name, argv, **kwargs):
        # Own process group: a piece's helpers (the AT-SPI bus's daemon) stop with it.
        proc = subprocess.Popen(argv, env=self.env, start_new_session=True, **kwargs)
        self.procs.append((name, proc))
        return proc

    def start_display(self, width=1280, height=1024):
        if not shutil.which("Xvfb"):
            raise SessionError("Xvfb is not installed (scripts/setup installs it)")
        for n in range(90, 400):
            if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            errors = open(os.path.join(self.workdir, f"xvfb-{n}.log"), "wb")
            proc = self._spawn("Xvfb", ["Xvfb", f":{n}", "-nolisten", "tcp", "-noreset",
                                        "-screen", "0", f"{width}x{height}x24"],
                               stdout=subprocess.DEVNULL, stderr=errors)
            socket = f"/tmp/.X11-unix/X{n}"
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and proc.poll() is None and not os.path.exists(socket):
                time.sleep(0.05)
            if proc.poll() is None and os.path.exists(socket):
                self.display = f":{n}"
                self.env["DISPLAY"] = self.display
                self.log(f"Xvfb on {self.display} (pid {proc.pid})")
                return self.display
            # Another server took the display first: try the next one.
            self._stop(("Xvfb", proc))
            self.procs.remove(("Xvfb", proc))
        raise SessionError("no free X display between :90 and :399")

    def start_buses(self):
        daemon = self._spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = daemon.stdout.readline().strip()
        if not address:
            raise SessionError("the D-Bus session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        launcher = "/usr/libexec/at-spi-bus-launcher"
        if not os.path.exists(launcher):
            raise SessionError("at-spi2-core is not installed (scripts/setup installs it)")
        self._spawn("at-spi-bus-launcher", [launcher, "--launch-immediately"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def bus_ready():
            r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               env=self.env, capture_output=True, text=True)
            return r.returncode == 0 and "string" in r.stdout
        _wait(bus_ready, 15, "the accessibility bus")
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env["QT_ACCESSIBILITY"] = "1"
        self.env["NO_AT_BRIDGE"] = "0"
        self.log("D-Bus session and accessibility bus up")

    def use_in_this_process(self):
        """pyatspi reads the buses from the environment when first imported."""
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
            os.environ[key] = self.env[key]

    def start_easel(self, program, plugins, open_files=(), extra_args=(), extra_env=None, timeout=60):
        env = dict(self.env)
        env["QT_QPA_PLATFORM"] = "xcb"
        env.update(extra_env or {})
        out = open(self.easel_log, "wb")
        argv = [program, "--plugins", plugins]
        for f in open_files:
            argv += ["--open", f]
        argv += list(extra_args)
        self.easel = subprocess.Popen(argv, env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        self.procs.append(("easel", self.easel))

        def shown():
            if self.easel.poll() is not None:
                raise SessionError(f"easel ended early ({self.easel.returncode}):\n{self.easel_output()}")
            return "easel: window shown" in self.easel_output()
        _wait(shown, timeout, "easel's window")
        self.log(f"easel up (pid {self.easel.pid})")
        return self.easel

    def easel_output(self):
        try:
            with open(self.easel_log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def stop_easel(self, timeout=30):
        """Ends easel the way a user's session would (SIGTERM) and returns its exit code."""
        if not self.easel:
            return None
        if self.easel.poll() is None:
            self.easel.send_signal(signal.SIGTERM)
            try:
                self.easel.wait(timeout)
            except subprocess.TimeoutExpired:
                os.killpg(self.easel.pid, signal.SIGKILL)
                self.easel.wait()
                raise SessionError("easel did not end within %d s of SIGTERM" % timeout)
        return self.easel.returncode

    # ---- ending -------------------------------------------------------------------------

    def _stop(self, entry):
        name, proc = entry
        if proc.poll() is None:
            try:
                os.killpg(proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()

    def close(self):
        for entry in reversed(self.procs):
            self._stop(entry)
        self.procs.clear()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
