"""What the start-up and memory benchmarks share: the build, the stand-in, throw-away
profiles with a session restored from a private keyring, and starting a program inside its
own D-Bus session (the client's secure store needs one; the bare program gets the same so
that both pay for the same surroundings)."""
import asyncio
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EMPLOYEE = ("vikram.nair@brindlewick.example", "demo1234")
ADMINISTRATOR = ("asha.rao@brindlewick.example", "demo1234")
# A weekday morning inside the check-in window, so the today screen has its whole day.
DEFAULT_NOW = "2026-12-15T10:00:00+05:30"

# The inner shell of a start: a fresh unlocked keyring holding the token (when there is one),
# the moment of the exec written down, then the program itself.
INNER = r'''
printf %s bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 97
if [ -f "$QV_BENCH_SECRET" ]; then
    secret-tool store --label="Quorvane secure store" xdg:schema app.quorvane.SecureStore store quorvane \
        <"$QV_BENCH_SECRET" || exit 98
fi
date +%s%N >"$QV_BENCH_STARTED"
exec "$@"
'''


def fail(name, message):
    print("%s: %s" % (name, message), file=sys.stderr)
    sys.exit(1)


def build(targets):
    build_dir = os.environ.get("QV_BUILD_DIR", os.path.join(ROOT, "build"))
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                       check=True, stdout=subprocess.DEVNULL)
    # Does nothing when everything is up to date; a stale client would give a stale figure.
    subprocess.run(["cmake", "--build", build_dir, "-j", os.environ.get("QV_JOBS", "3"), "--target"] + targets,
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(os.path.abspath(build_dir), "bin")


class Standin:
    def __init__(self, binary, work, now=DEFAULT_NOW, people=None, days=None, timeout=30):
        args = [binary, "--port", "0", "--data", os.path.join(work, "standin.json"), "--now", now,
                "--no-location-check", "--quiet"]
        if people:
            args += ["--people", str(people)]
        if days:
            args += ["--days", str(days)]
        out_path = os.path.join(work, "standin.out")
        with open(out_path, "w") as out:
            self.process = subprocess.Popen(args, stdout=out, stderr=subprocess.DEVNULL)
        self.base = None
        deadline = time.monotonic() + timeout
        while self.base is None and time.monotonic() < deadline and self.process.poll() is None:
            with open(out_path) as f:
                line = f.readline()
            if line.startswith("listening on ") and line.endswith("\n"):
                self.base = line[len("listening on "):].strip()
            else:
                time.sleep(0.05)
        if self.base is None:
            self.stop()
            raise RuntimeError("the stand-in did not start")

    def call(self, method, path, body, token=None):
        request = urllib.request.Request(self.base + path, method=method, data=json.dumps(body).encode())
        request.add_header("Content-Type", "application/json")
        request.add_header("Accept", "application/json")
        if token:
            request.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(request, timeout=30) as reply:
                envelope = json.load(reply)
        except urllib.error.HTTPError as e:
            envelope = json.load(e)
        if not envelope.get("ok"):
            raise RuntimeError("%s %s: %s" % (method, path, envelope.get("error", {}).get("message", "refused")))
        return envelope["data"]

    def sign_in(self, login, device):
        data = self.call("POST", "/auth/login", {"email": login[0], "password": login[1], "device": device})
        return data["token"], data["user"]

    def stop(self, wait=10):
        """Asks it to end, which writes its last change first; killed after `wait` seconds."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(wait)
            except subprocess.TimeoutExpired:
                self.process.kill()


class Profile:
    """A home of its own; with a session, the client finds its token and user as after a
    restart. The note of whether a session is stored is written as the client leaves it (after
    a sign-out, or a start that found none); note=False leaves it out, as an older release's
    preferences do, so that the client reads the keyring to know."""

    def __init__(self, work, name, base, session=None, note=True):
        self.dir = os.path.join(work, name)
        self.home = os.path.join(self.dir, "home")
        self.runtime = os.path.join(runtime_root(work), name)
        for sub in (".config", ".local/share", ".cache"):
            os.makedirs(os.path.join(self.home, sub), exist_ok=True)
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        prefs_dir = os.path.join(self.home, ".local/share/Quorvane/Quorvane")
        os.makedirs(prefs_dir, exist_ok=True)
        prefs = {"app.api_base": base}
        if note:
            prefs["app.session_stored"] = session is not None
        self.secret = os.path.join(self.dir, "secret")
        if session:
            token, user = session
            prefs["app.cached_user"] = json.dumps(user, ensure_ascii=False)
            fd = os.open(self.secret, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                f.write(json.dumps({"auth_token": token}))
        with open(os.path.join(prefs_dir, "preferences.json"), "w", encoding="utf-8") as f:
            json.dump(prefs, f, ensure_ascii=False)

    def environment(self, extra=None):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL",
                            "SSH_AUTH_SOCK")}
        env.update({"HOME": self.home, "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                    "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
                    "XDG_CACHE_HOME": os.path.join(self.home, ".cache"), "XDG_RUNTIME_DIR": self.runtime,
                    "QT_QPA_PLATFORM": "offscreen", "QV_BENCH_SECRET": self.secret,
                    "QV_BENCH_STARTED": os.path.join(self.dir, "started")})
        env.update(extra or {})
        return env

    def start(self, program, extra_env=None):
        """The program in its own D-Bus session, on the benchmark's cores (pinned, so that
        both sides of a comparison get the same two); returns the Popen of that session."""
        return subprocess.Popen(pinned(["dbus-run-session", "--", "sh", "-c", INNER, "bench", program]),
                                env=self.environment(extra_env), stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, start_new_session=True)

    def started_ns(self):
        with open(os.path.join(self.dir, "started")) as f:
            return int(f.read().strip())


def pinned(args):
    """args under taskset on QV_BENCH_CPUS (default "0,1"; empty: not pinned)."""
    cpus = os.environ.get("QV_BENCH_CPUS", "0,1")
    return (["taskset", "-c", cpus] + args) if cpus and shutil.which("taskset") else args


def load_line():
    """The machine's load while the figures were taken; a loaded machine flatters the ratios
    (the bare window slows down more than the client)."""
    with open("/proc/loadavg") as f:
        one, five, fifteen = f.read().split()[:3]
    cpus = os.environ.get("QV_BENCH_CPUS", "0,1")
    return "load average %s / %s / %s (1, 5, 15 min) on %d CPUs; pinned to %s" % (
        one, five, fifteen, os.cpu_count() or 0, cpus or "no CPUs")


def timed_start(name, profile, program, paint_class, extra_env=None):
    """Milliseconds from the program's exec to its first paint of a `paint_class` widget, and
    that paint's moment (ns since the epoch)."""
    env = {"QV_BENCH_PAINTED": paint_class}
    env.update(extra_env or {})
    process = profile.start(program, env)
    try:
        out, _ = process.communicate(timeout=60)
    except Exception:
        kill_session(process)
        fail(name, "%s did not paint %s within 60 s" % (os.path.basename(program), paint_class))
    painted = [line for line in out.splitlines() if line.startswith("painted ")]
    if not painted:
        fail(name, "%s ended (%s) without painting %s" % (os.path.basename(program), process.returncode, paint_class))
    at = int(painted[0].split()[1])
    return (at - profile.started_ns()) / 1e6, at


class DelayingProxy:
    """A TCP proxy on loopback in front of `target` ("host", port) that behaves like a network
    with the given round-trip time: a new connection's first bytes wait one round trip (the
    handshake), and every chunk waits half of one in each direction. Notes the moment of each
    connection it accepts."""

    def __init__(self, target, rtt_ms):
        self.target = target
        self.half = rtt_ms / 2000.0
        self.connections = []
        self._loop = asyncio.new_event_loop()
        ready = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(ready,), daemon=True)
        self._thread.start()
        ready.wait(10)
        self.base_port = self._port

    def _run(self, ready):
        asyncio.set_event_loop(self._loop)
        server = self._loop.run_until_complete(asyncio.start_server(self._serve, "127.0.0.1", 0))
        self._port = server.sockets[0].getsockname()[1]
        ready.set()
        self._loop.run_forever()

    async def _pipe(self, reader, writer, first_not_before):
        # Chunks go out in order, each half a round trip after it came in.
        queue = asyncio.Queue()

        async def send():
            while True:
                due, chunk = await queue.get()
                if chunk is None:
                    break
                await asyncio.sleep(max(0.0, due - self._loop.time()))
                writer.write(chunk)
                await writer.drain()
            writer.close()

        sender = self._loop.create_task(send())
        try:
            while True:
                chunk = await reader.read(65536)
                if not chunk:
                    break
                queue.put_nowait((max(self._loop.time(), first_not_before) + self.half, chunk))
        except ConnectionError:
            pass
        queue.put_nowait((0, None))
        try:
            await sender
        except ConnectionError:
            pass

    async def _serve(self, client_reader, client_writer):
        self.connections.append(time.time_ns())
        handshake_done = self._loop.time() + 2 * self.half
        try:
            server_reader, server_writer = await asyncio.open_connection(*self.target)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(self._pipe(client_reader, server_writer, handshake_done),
                             self._pipe(server_reader, client_writer, 0.0))

    def stop(self):
        self._loop.call_soon_threadsafe(self._loop.stop)
        self._thread.join(5)


def kill_session(process):
    """Ends the program, its bus and its keyring (they share one process group)."""
    try:
        os.killpg(process.pid, 15)
    except ProcessLookupError:
        pass
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, 9)
        process.wait()


def median(values):
    ordered = sorted(values)
    n = len(ordered)
    return ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2


def work_dir(name):
    work = tempfile.mkdtemp(prefix="qv-%s." % name)
    os.chmod(work, 0o700)
    return work


def runtime_root(work):
    """Where the profiles of `work` keep their runtime folders (XDG_RUNTIME_DIR): in memory, as
    a desktop session's /run/user/<uid> is, where /dev/shm is there; a folder on a disk mounted
    with online discard makes removing a folder cost milliseconds, which no user's start pays."""
    shm = "/dev/shm"
    if os.path.isdir(shm) and os.access(shm, os.W_OK):
        root = os.path.join(shm, "qv-run." + os.path.basename(work))
    else:
        root = os.path.join(work, "run")
    os.makedirs(root, mode=0o700, exist_ok=True)
    return root


def remove(work):
    shutil.rmtree(runtime_root(work), ignore_errors=True)
    shutil.rmtree(work, ignore_errors=True)


def wait_started(profile, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            return profile.started_ns()
        except (FileNotFoundError, ValueError):
            time.sleep(0.02)
    return None
