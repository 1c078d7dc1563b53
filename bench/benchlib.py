"""What the start-up and memory benchmarks share: the build, the stand-in, throw-away
profiles with a session restored from a private keyring, and starting a program inside its
own D-Bus session (the client's secure store needs one; the bare program gets the same so
that both pay for the same surroundings)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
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

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()


class Profile:
    """A home of its own; with a session, the client finds its token and user as after a
    restart."""

    def __init__(self, work, name, base, session=None):
        self.dir = os.path.join(work, name)
        self.home = os.path.join(self.dir, "home")
        self.runtime = os.path.join(self.dir, "run")
        for sub in (".config", ".local/share", ".cache"):
            os.makedirs(os.path.join(self.home, sub), exist_ok=True)
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        prefs_dir = os.path.join(self.home, ".local/share/Quorvane/Quorvane")
        os.makedirs(prefs_dir, exist_ok=True)
        prefs = {"app.api_base": base}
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
        """The program in its own D-Bus session; returns the Popen of that session."""
        return subprocess.Popen(["dbus-run-session", "--", "sh", "-c", INNER, "bench", program],
                                env=self.environment(extra_env), stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, start_new_session=True)

    def started_ns(self):
        with open(os.path.join(self.dir, "started")) as f:
            return int(f.read().strip())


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


def remove(work):
    shutil.rmtree(work, ignore_errors=True)


def wait_started(profile, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            return profile.started_ns()
        except (FileNotFoundError, ValueError):
            time.sleep(0.02)
    return None
