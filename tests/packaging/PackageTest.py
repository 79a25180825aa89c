#!/usr/bin/python3
"""Builds the Debian packages from an existing build folder and checks them.

cpack writes into a temporary folder of this run (never the build folder),
lintian must report no error, and the packages are unpacked into a temporary
root from which the client, lumora-cli and lumora-server run: the server's
database is made by the same script its systemd unit runs, the client logs in
to it with its data in a temporary XDG home and its program data from the
unpacked /usr/share/lumora.

  PackageTest.py --build-dir BUILD [--cpack CPACK]
"""

import argparse
import glob
import os
import re
import shlex
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PACKAGE_ID = "com.lumoratrade.Lumora"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
DEMO_PASSWORD = "demo123"
# Guards against a hung program only; nothing here measures speed.
PROCESS_DEADLINE_S = 120

BUILD_DIR = None
CPACK = "cpack"


def run(args, **kwargs):
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.PIPE)
    kwargs.setdefault("text", True)
    kwargs.setdefault("timeout", PROCESS_DEADLINE_S)
    return subprocess.run(args, **kwargs)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def tree(root):
    entries = set()
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            entries.add(os.path.relpath(os.path.join(folder, name), root))
    return entries


class Packages(unittest.TestCase):
    """One cpack run and one unpacked root for every check."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="lumora-packages-")
        cls.out = os.path.join(cls.tmp.name, "out")
        cls.root = os.path.join(cls.tmp.name, "root")
        os.makedirs(cls.out)
        os.makedirs(cls.root)
        config = os.path.join(BUILD_DIR, "CPackConfig.cmake")
        made = run([CPACK, "--config", config, "-B", cls.out], timeout=600)
        if made.returncode != 0:
            raise AssertionError("cpack failed:\n" + made.stdout + made.stderr)
        cls.debs = {}
        for name in ("lumora", "lumora-server"):
            found = glob.glob(os.path.join(cls.out, name + "_*.deb"))
            if len(found) != 1:
                raise AssertionError("cpack made %r for %s" % (found, name))
            cls.debs[name] = found[0]
            unpacked = run(["dpkg-deb", "-x", found[0], cls.root])
            if unpacked.returncode != 0:
                raise AssertionError(unpacked.stderr)
        cls.usr = os.path.join(cls.root, "usr")
        cls.usr_before = tree(cls.usr)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def field(self, package, name):
        got = run(["dpkg-deb", "-f", self.debs[package], name])
        self.assertEqual(got.returncode, 0, got.stderr)
        return got.stdout.strip()

    def path(self, relative):
        return os.path.join(self.root, relative.lstrip("/"))

    def environment(self, home):
        env = dict(os.environ)
        for key in ("LUMORA_DATA_DIR", "LUMORA_PROGRAM_DIR", "LUMORA_PASSWORD"):
            env.pop(key, None)
        env.update({
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
            "QT_QPA_PLATFORM": "offscreen",
            # The web pages' engine refuses to start its sandbox as root.
            "QTWEBENGINE_DISABLE_SANDBOX": "1",
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        return env

    # -- the packages as files ---------------------------------------------

    def test_lintian_reports_no_error(self):
        checked = run(["lintian", "--tag-display-limit", "0", "--fail-on", "error",
                       self.debs["lumora"], self.debs["lumora-server"]], timeout=600)
        report = checked.stdout + checked.stderr
        print(report)
        errors = [line for line in report.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])
        self.assertEqual(checked.returncode, 0, report)

    def test_control_fields(self):
        # Libraries come from dpkg-shlibdeps; the plugins loaded at run time
        # are named by hand.
        client = self.field("lumora", "Depends")
        for needed in ("libqt6core6", "libqt6widgets6", "libqt6webenginecore6",
                       "libqt6sql6-sqlite", "gstreamer1.0-plugins-good", "libcurl4"):
            self.assertIn(needed, client)
        server = self.field("lumora-server", "Depends")
        for needed in ("libqt6core6", "libqt6network6", "libqt6sql6-sqlite"):
            self.assertIn(needed, server)
        self.assertNotIn("libqt6widgets6", server)
        for package in self.debs:
            self.assertTrue(self.field(package, "Maintainer"))
            self.assertTrue(self.field(package, "Section"))
            description = self.field(package, "Description")
            self.assertGreater(len(description.splitlines()), 1, "no long description")

    def test_every_binary_is_stripped(self):
        for relative in ("usr/bin/lumora", "usr/bin/lumora-cli", "usr/bin/lumora-monitor",
                         "usr/lib/lumora/modules/lumora_webpages.so", "usr/bin/lumora-server"):
            described = run(["file", "-b", self.path(relative)]).stdout
            self.assertIn("ELF", described, relative)
            self.assertIn(", stripped", described, relative)

    def test_no_file_of_a_run_in_the_packages(self):
        # The build's copy of the data collects what tests and demo runs
        # write; none of it may ship.
        for entry in tree(self.root):
            parts = entry.split(os.sep)
            for forbidden in ("Users", "CutScreen", "Musics", "LMOption.ini", "demo"):
                self.assertNotIn(forbidden, parts, entry)

    def test_program_data_in_usr_share(self):
        share = self.path("usr/share/lumora")
        for relative in ("images/WaitImg.gif", "images/errorimg.gif", "images/face/Face.html",
                         "images/face/01.Gif", "images/face/120.Gif", "Sound/IMMes.wav",
                         "Data/Data.mdb", "Data/Dict.mdb"):
            self.assertTrue(os.path.isfile(os.path.join(share, relative)), relative)
        for relative in ("usr/share/doc/lumora/copyright", "usr/share/doc/lumora-server/copyright"):
            with open(self.path(relative), encoding="utf-8") as f:
                self.assertTrue(f.readline().startswith(
                    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"))

    def test_desktop_entry_and_icons(self):
        desktop = self.path("usr/share/applications/%s.desktop" % PACKAGE_ID)
        checked = run(["desktop-file-validate", desktop])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertNotIn("error", (checked.stdout + checked.stderr).lower())
        with open(desktop, encoding="utf-8") as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(entry["Name[zh_CN]"], "朗川 启航版")
        self.assertTrue(entry["Name"])
        program = shlex.split(entry["Exec"])[0]
        self.assertTrue(os.access(self.path("usr/bin/" + program), os.X_OK), program)
        icon = entry["Icon"]
        for size in ICON_SIZES:
            png = self.path("usr/share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, icon))
            self.assertEqual(png_size(png), (size, size), png)
        self.assertTrue(os.path.isfile(
            self.path("usr/share/icons/hicolor/scalable/apps/%s.svg" % icon)))

    def test_appstream_metadata(self):
        metainfo = self.path("usr/share/metainfo/%s.metainfo.xml" % PACKAGE_ID)
        checked = run(["appstreamcli", "validate", "--no-net", metainfo])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        with open(metainfo, encoding="utf-8") as f:
            text = f.read()
        self.assertIn("<launchable type=\"desktop-id\">%s.desktop</launchable>" % PACKAGE_ID, text)
        upstream = self.field("lumora", "Version").rsplit("-", 1)[0]
        self.assertRegex(text, r'<release version="%s" date="\d{4}-\d\d-\d\d"' % re.escape(upstream))

    def test_systemd_unit(self):
        unit = self.path("lib/systemd/system/lumora-server.service")
        with open(unit, encoding="utf-8") as f:
            lines = [line.strip() for line in f]
        settings = {}
        for line in lines:
            if "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                settings.setdefault(key, []).append(value)
        self.assertEqual(settings["StateDirectory"], ["lumora-server"])
        self.assertEqual(settings["DynamicUser"], ["yes"])
        self.assertEqual(settings["NoNewPrivileges"], ["yes"])
        self.assertEqual(settings["ProtectSystem"], ["strict"])
        # Every program the unit starts is in the package and runs.
        for key in ("ExecStartPre", "ExecStart"):
            for command in settings[key]:
                program = shlex.split(command)[0].lstrip("-+!@:")
                self.assertTrue(os.access(self.path(program), os.X_OK), program)
                self.assertIn("/var/lib/lumora-server/", command)
        for line in settings["EnvironmentFile"]:
            self.assertTrue(os.path.isfile(self.path(line.lstrip("-"))), line)
        conffiles = run(["dpkg-deb", "--ctrl-tarfile", self.debs["lumora-server"]],
                        stdout=subprocess.PIPE, text=False)
        self.assertEqual(conffiles.returncode, 0)
        listed = run(["tar", "-xOf", "-", "./conffiles"], input=conffiles.stdout, text=False)
        self.assertIn(b"/etc/default/lumora-server", listed.stdout)

    # -- the programs, run from the unpacked root ----------------------------

    def test_client_help(self):
        with tempfile.TemporaryDirectory(dir=self.tmp.name) as home:
            shown = run([self.path("usr/bin/lumora"), "--help"], env=self.environment(home))
        self.assertEqual(shown.returncode, 0, shown.stderr)
        for option in ("--user", "--autologin", "--quit-after"):
            self.assertIn(option, shown.stdout)

    def test_server_and_client_run_from_the_unpacked_root(self):
        with tempfile.TemporaryDirectory(dir=self.tmp.name) as home:
            env = self.environment(home)
            db = os.path.join(home, "state", "lumora.db")
            os.makedirs(os.path.dirname(db))
            prepare = self.path("usr/lib/lumora-server/lumora-server-prepare")
            made = run([prepare, db], env=env)
            self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
            self.assertTrue(os.path.isfile(db))
            self.assertFalse(os.path.exists(db + ".new"))
            # A second start keeps the database it finds.
            before = os.stat(db)
            again = run([prepare, db], env=env)
            self.assertEqual(again.returncode, 0, again.stderr)
            self.assertEqual(os.stat(db).st_mtime_ns, before.st_mtime_ns)

            server = subprocess.Popen(
                [self.path("usr/bin/lumora-server"), "--db", db, "--host", "127.0.0.1",
                 "--port", "0"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                text=True)
            try:
                port = self.listening_port(server)
                self.check_cli_logins(env, port)
                self.check_client_logs_in(env, home, port)
            finally:
                server.send_signal(signal.SIGTERM)
                try:
                    server.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    server.kill()
                    server.wait()
                server.stderr.close()
        self.assertEqual(tree(self.usr), self.usr_before, "a program wrote under /usr")

    def listening_port(self, server):
        deadline = time.monotonic() + PROCESS_DEADLINE_S
        seen = []
        while time.monotonic() < deadline:
            line = server.stderr.readline()
            if not line:
                self.fail("lumora-server ended:\n" + "".join(seen))
            seen.append(line)
            found = re.search(r"listening on [^\s]+:(\d+)", line)
            if found:
                port = int(found.group(1))
                with socket.create_connection(("127.0.0.1", port), timeout=30):
                    pass
                return port
        self.fail("lumora-server did not say where it listens:\n" + "".join(seen))

    def check_cli_logins(self, env, port):
        cases = (
            ("right password", DEMO_PASSWORD, 0),
            ("wrong password", "not-" + DEMO_PASSWORD, 4),
        )
        for name, password, code in cases:
            with self.subTest(name):
                cli_env = dict(env, LUMORA_PASSWORD=password)
                got = run([self.path("usr/bin/lumora-cli"), "--host", "127.0.0.1", "--port",
                           str(port), "--user", "customer01"], env=cli_env,
                          stdin=subprocess.DEVNULL)
                self.assertEqual(got.returncode, code, got.stdout + got.stderr)
                logins = [line for line in got.stdout.splitlines() if '"OnLogin"' in line]
                self.assertEqual(len(logins), 1, got.stdout)
                if code == 0:
                    self.assertRegex(logins[0], r'"errorid":\s*0\b')
                    self.assertIn('"customer01"', logins[0])

    def check_client_logs_in(self, env, home, port):
        # The installed client keeps its option file in the user's XDG data
        # folder; the login copies the template history from /usr/share/lumora
        # into the user's folder there, and the guide page loads the web page
        # module from /usr/lib/lumora/modules.
        data = os.path.join(env["XDG_DATA_HOME"], "Lumora", "LumoraTrade")
        os.makedirs(data)
        with open(os.path.join(data, "LMOption.ini"), "w", encoding="ascii") as f:
            f.write("[Server]\r\nHost=127.0.0.1\r\nPort=%d\r\n" % port)
        history = os.path.join(data, "Users", "customer01", "Data.mdb")
        module = self.path("usr/lib/lumora/modules/lumora_webpages.so")
        log_file = os.path.join(home, "client.log")
        with open(log_file, "w", encoding="utf-8") as log_out:
            client = subprocess.Popen(
                [self.path("usr/bin/lumora"), "--user", "customer01", "--autologin"],
                env=dict(env, LUMORA_PASSWORD=DEMO_PASSWORD), stdout=subprocess.DEVNULL,
                stderr=log_out)
        try:
            deadline = time.monotonic() + PROCESS_DEADLINE_S
            loaded = False
            while time.monotonic() < deadline and client.poll() is None:
                loaded = loaded or self.maps_contain(client.pid, module)
                if loaded and os.path.isfile(history):
                    break
                time.sleep(0.2)
            running = client.poll() is None
        finally:
            client.kill()
            client.wait()
        with open(log_file, encoding="utf-8", errors="replace") as f:
            log = f.read()
        self.assertTrue(running, "the client ended:\n" + log)
        self.assertTrue(os.path.isfile(history), "no history file after login:\n" + log)
        with open(history, "rb") as f:
            self.assertEqual(f.read(16), b"SQLite format 3\x00")
        self.assertTrue(loaded, "the web page module was not loaded:\n" + log)

    @staticmethod
    def maps_contain(pid, path):
        try:
            with open("/proc/%d/maps" % pid, encoding="utf-8", errors="replace") as f:
                return any(line.rstrip().endswith(path) for line in f)
        except OSError:
            return False


def main():
    global BUILD_DIR, CPACK
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--cpack", default="cpack")
    args, rest = parser.parse_known_args()
    BUILD_DIR = os.path.abspath(args.build_dir)
    CPACK = args.cpack
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
