#!/usr/bin/env python3
"""Lays out an install tree of the console beside the groupware stand-in and
serves both through lighttpd on 127.0.0.1, with the OAuth relay stand-in beside.

  start  --work DIR --binary ZEZODA --pages DIR [--seed FILE] [--port N]
         [--relay-port N] [--access http|local] [--link] [--log-level LEVEL]
         [--cgi-timeout SECONDS]
  layout the same options as start: only writes the tree (no server)
  stop   --work DIR

`start` empties WORK, then writes:

  WORK/www/                      lighttpd's document root
  WORK/www/cgi-bin/hvtm/         the groupware's CGI directory = the console's
                                 install root: zezoda.did, zezoda-remote.so, hvtmr.cgi,
                                 wmconf.cgi, data/version (and the stand-in's
                                 state in data/standin), qmsy/bin/qmsy.ini,
                                 qmsy/page/*.tpl, qmsy/data/
  WORK/www/optionmenu/index.html the stand-in's option menu: a link and a
                                 form per seeded user that log in to the
                                 console
  WORK/lighttpd.conf, WORK/log/  the server's configuration and logs
  WORK/relay/                    the relay stand-in's state: its key, answer
                                 mode and request log

qmsy.ini carries the relay's address (OAUTH_RELAY_URL) and a key made for this
lay-out (OAUTH_RELAY_KEY, 16 letters and digits, written nowhere else but the
relay's state), CALLBACK_SCHEME=http and CALLBACK_HOST=127.0.0.1:PORT; the relay
accepts callbacks to http://127.0.0.1:PORT only. The monthly log files of this month
and last month hold a few rows (standin/sync): users ids 2 and 3, which the
administrator's first login gives the second and third groupware users, and
the system file.

lighttpd ends a CGI program that has written nothing for --cgi-timeout
seconds (default 300; 0: never): it answers 504 and sends the program SIGTERM.

Only the programs of the CGI directory are served from it; its data,
settings and templates are refused. lighttpd and the relay stand-in run in
sessions of their own; once both listen, one JSON line is printed and written
to WORK/server.json (url, port, root, menu, relay, pid, ...). `stop` ends
lighttpd and its CGI children through WORK/lighttpd.pid, and the relay, and
waits until they are gone.
"""

import argparse
import contextlib
import html
import json
import os
import shutil
import subprocess
import sys
import urllib.parse

sys.dont_write_bytecode = True
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STANDIN = os.path.join(TOP, "standin", "groupware")
RELAY = os.path.join(TOP, "standin", "relay")
SYNC = os.path.join(TOP, "standin", "sync")
sys.path[:0] = [STANDIN, RELAY, SYNC]

import sync_standin  # noqa: E402
from relay_standin import state as relay_state  # noqa: E402
from tamber_standin import server as standin_server  # noqa: E402

# The relay stand-in's cipher is python3-cryptography's, which the distribution's Python has.
SYSTEM_PYTHON = "/usr/bin/python3"
RELAY_DIR = "relay"
DEFAULT_RELAY_PORT = 8081
# Seconds a CGI program may go without writing before lighttpd ends it: half the data
# layer's retry window (601 one-second retries), longer than any request that is not waiting
# for a held database.
DEFAULT_CGI_TIMEOUT = 300
# Users ids whose history is seeded: the second and third groupware users once registered.
HISTORY_USERS = (2, 3)

BASE_PATH = "/cgi-bin/hvtm"
HOST = "127.0.0.1"
PID_FILE = "lighttpd.pid"
INFO_FILE = "server.json"

LIGHTTPD_CONFIG = """server.modules = ("mod_access", "mod_cgi", "mod_setenv")
server.document-root = {docroot}
server.bind = "{host}"
server.port = {port}
server.errorlog = {errorlog}
# The console reads at most 1 MiB of a request body; a longer one is refused before it is read.
server.max-request-size = 1024
index-file.names = ("index.html")
mimetype.assign = (".html" => "text/html; charset=UTF-8")
static-file.exclude-extensions = (".cgi", ".did")
cgi.assign = (".cgi" => "", ".did" => "")
{cgi_limits}
setenv.add-environment = ({environment})
$HTTP["url"] =~ "^{base}/" {{
  $HTTP["url"] !~ "^{base}/[A-Za-z0-9_-]+[.](cgi|did)$" {{
    url.access-deny = ("")
  }}
}}
"""

INI_TEMPLATE = """; Settings of the console; the logger's keys are read without regard to sections.
[SETTINGS]
ACCESS_METHOD={access}
HOST_URI=http://{host}:{port}
BASE_PATH={base}
CALLBACK_SCHEME=http
CALLBACK_HOST={host}:{port}
OAUTH_RELAY_URL={relay_url}
OAUTH_RELAY_KEY={relay_key}
LOG_LEVEL={log_level}
FILE_PATH=./logger.log
LOTATE_SIZE=10485760
LOTATE_GENERATION=3
"""

MENU_TEMPLATE = """<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="UTF-8">
<title>オプションメニュー - Halvern's Tamber (stand-in)</title>
<style>
body {{ font-family: sans-serif; margin: 2em; }}
table {{ border-collapse: collapse; }}
td, th {{ border: 1px solid #ccc; padding: 0.3em 0.8em; text-align: left; }}
</style>
</head>
<body>
<h1>オプションメニュー</h1>
<p>カレンダー同期の設定画面へ移動します。</p>
<table>
<tr><th>ユーザー</th><th>ログインID</th><th>リンク (GET)</th><th>フォーム (POST)</th></tr>
{rows}
</table>
<h2>ログインIDとパスワードを入力して移動</h2>
<form method="post" action="{console}" accept-charset="Shift_JIS">
<input type="hidden" name="page" value="login">
<label>ログインID <input name="uid"></label>
<label>パスワード <input name="pass" type="password"></label>
<button type="submit">カレンダー同期へ</button>
</form>
</body>
</html>
"""

ROW_TEMPLATE = """<tr><td>{name}{role}</td><td>{login}</td>
<td><a href="{link}">カレンダー同期</a></td>
<td><form method="post" action="{console}" accept-charset="Shift_JIS">
<input type="hidden" name="page" value="login"><input type="hidden" name="uid" value="{login}">
<input type="hidden" name="pass" value="{password}"><button type="submit">カレンダー同期</button>
</form></td></tr>"""


class ConsoleServerError(Exception):
    pass


def quote(text):
    if '"' in text or "\\" in text:
        raise ConsoleServerError("unsupported character in %r" % text)
    return '"%s"' % text


def console_path():
    return BASE_PATH + "/zezoda.did"


def menu_page(seed):
    rows = []
    for user in seed.get("users", []):
        query = urllib.parse.urlencode(
            {"page": "login", "uid": user["login"], "pass": user["password"]})
        rows.append(ROW_TEMPLATE.format(
            name=html.escape(user.get("name", user["login"])),
            role="（管理者）" if user.get("admin") else "",
            login=html.escape(user["login"]),
            password=html.escape(user["password"]),
            link=html.escape(console_path() + "?" + query),
            console=html.escape(console_path()),
        ))
    return MENU_TEMPLATE.format(rows="\n".join(rows), console=html.escape(console_path()))


def run_seed(root, seed_file):
    """Empties the stand-in's state, loads the seed file (when given) and installs the
    stand-in's programs and version file into `root`."""
    command = [sys.executable, os.path.join(STANDIN, "seed.py"), "init", "--root", root]
    if seed_file:
        command += ["--seed", seed_file]
    done = subprocess.run(
        command,
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if done.returncode != 0:
        raise ConsoleServerError("seeding failed: " + done.stderr.decode("utf-8", "replace"))
    return json.loads(done.stdout.decode("utf-8"))


# The module of the code that reaches other systems, beside the program.
MODULE_FILE = "zezoda-remote.so"


def lay_out(args, port, relay_url, relay_key):
    """Writes the tree and the configuration for `port` and the relay at `relay_url`
    with `relay_key`; returns (the install root, the seeded groupware ids)."""
    work = os.path.abspath(args.work)
    www = os.path.join(work, "www")
    root = www + BASE_PATH
    os.makedirs(root, exist_ok=True)
    os.makedirs(os.path.join(work, "log"), exist_ok=True)

    # The program and the module it loads on first use, which it finds beside its own file.
    module = os.path.join(os.path.dirname(os.path.abspath(args.binary)), MODULE_FILE)
    for source, name in ((args.binary, "zezoda.did"), (module, MODULE_FILE)):
        target = os.path.join(root, name)
        with contextlib.suppress(FileNotFoundError):
            os.remove(target)
        if args.link:
            os.symlink(os.path.abspath(source), target)
        else:
            shutil.copy2(source, target)
            os.chmod(target, 0o755)

    pages = os.path.join(root, "qmsy", "page")
    os.makedirs(pages, exist_ok=True)
    for name in sorted(os.listdir(args.pages)):
        if name.endswith(".tpl"):
            shutil.copy2(os.path.join(args.pages, name), os.path.join(pages, name))
    os.makedirs(os.path.join(root, "qmsy", "data"), exist_ok=True)
    os.makedirs(os.path.join(root, "qmsy", "bin"), exist_ok=True)
    ini = os.path.join(root, "qmsy", "bin", "qmsy.ini")
    with open(os.open(ini, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w", encoding="utf-8") as handle:
        handle.write(INI_TEMPLATE.format(access=args.access, host=HOST, port=port, base=BASE_PATH,
                                         relay_url=relay_url, relay_key=relay_key,
                                         log_level=args.log_level))

    seed = {}
    if args.seed:
        with open(args.seed, encoding="utf-8") as handle:
            seed = json.load(handle)
    ids = run_seed(root, os.path.abspath(args.seed) if args.seed else None)
    history = sync_standin.SyncProgram(root)
    shutil.rmtree(os.path.join(history.data, "log"), ignore_errors=True)
    history.seed_history(HISTORY_USERS)

    menu = os.path.join(www, "optionmenu")
    os.makedirs(menu, exist_ok=True)
    with open(os.path.join(menu, "index.html"), "w", encoding="utf-8") as handle:
        handle.write(menu_page(seed))

    environment = ['"%s" => %s' % (name, quote(value)) for name, value in sorted(os.environ.items())
                   if name.startswith(("ASAN_", "UBSAN_", "LSAN_"))]
    with open(os.path.join(work, "lighttpd.conf"), "w", encoding="utf-8") as handle:
        handle.write(LIGHTTPD_CONFIG.format(
            docroot=quote(www), host=HOST, port=port,
            errorlog=quote(os.path.join(work, "log", "error.log")),
            environment=", ".join(environment), base=BASE_PATH,
            cgi_limits=('cgi.limits = ("read-timeout" => %d)' % args.cgi_timeout
                        if args.cgi_timeout > 0 else "")))
    return root, ids


def launch(work, port):
    """Starts lighttpd; returns its process once it listens on `port`, else (it ended) None."""
    errorlog = os.path.join(work, "log", "error.log")
    offset = os.path.getsize(errorlog) if os.path.exists(errorlog) else 0
    with open(os.path.join(work, "log", "lighttpd.out"), "ab") as out:
        process = subprocess.Popen(
            ["lighttpd", "-D", "-f", os.path.join(work, "lighttpd.conf")],
            stdin=subprocess.DEVNULL, stdout=out, stderr=out, start_new_session=True)
    return process if standin_server.wait_listening(process, errorlog, offset, HOST, port) else None


def launch_relay(work, port):
    """Starts the relay stand-in on `port` (0: a free one) over the state of WORK/relay;
    returns its address once it listens. Waits for the line the relay prints once it listens
    (its end: it did not start), however long a loaded machine takes."""
    relay = relay_state.State(os.path.join(work, RELAY_DIR))
    relay.remove_info()
    with open(os.path.join(work, "log", "relay.out"), "ab") as out:
        process = subprocess.Popen(
            [SYSTEM_PYTHON, os.path.join(RELAY, "relay.py"), "serve", "--dir", relay.path, "--port", str(port)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=out, start_new_session=True)
    with process.stdout:
        line = process.stdout.readline()
    try:
        return json.loads(line)["url"]
    except (ValueError, KeyError):
        # Without its line the relay is ending: reap it, or end it if it hangs on.
        try:
            process.wait(timeout=standin_server.STOP_TIMEOUT)
        except subprocess.TimeoutExpired:
            standin_server.stop_pid(process.pid)
            process.wait()
        raise ConsoleServerError("the relay stand-in did not start; see %s"
                                 % os.path.join(work, "log", "relay.out")) from None


def accept_callbacks(work, port):
    """The relay of WORK/relay sends tokens back only to the console served on `port`."""
    relay_state.State(os.path.join(work, RELAY_DIR)).set_origins(["http://%s:%d" % (HOST, port)])


def prepare_relay(work):
    """A fresh relay state with a new key under WORK/relay; returns the key."""
    os.makedirs(os.path.join(work, "log"), exist_ok=True)
    return relay_state.State(os.path.join(work, RELAY_DIR)).init()


def start_servers(args, work):
    """Starts the relay, lays out the tree and starts lighttpd; returns the info."""
    relay_key = prepare_relay(work)
    relay_url = launch_relay(work, args.relay_port)
    for _ in range(8 if args.port == 0 else 1):
        port = args.port or standin_server.free_port(HOST)
        accept_callbacks(work, port)
        root, ids = lay_out(args, port, relay_url, relay_key)
        process = launch(work, port)
        if process is None:
            continue
        with open(os.path.join(work, PID_FILE), "w", encoding="ascii") as handle:
            handle.write("%d\n" % process.pid)
        url = "http://%s:%d" % (HOST, port)
        return {
            "url": url,
            "port": port,
            "pid": process.pid,
            "root": root,
            "console": url + console_path(),
            "menu": url + "/optionmenu/",
            "log": os.path.join(root, "qmsy", "bin", "logger.log"),
            "stateDir": os.path.join(root, "data", "standin"),
            "relay": relay_url,
            "relayDir": os.path.join(work, RELAY_DIR),
            "users": ids.get("users", {}),
            "workDir": work,
        }
    raise ConsoleServerError("lighttpd did not start; see %s" % os.path.join(work, "log"))


def cmd_start(args):
    work = os.path.abspath(args.work)
    stop(work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    try:
        info = start_servers(args, work)
    except BaseException:
        stop(work)
        raise
    with open(os.path.join(work, INFO_FILE), "w", encoding="utf-8") as handle:
        json.dump(info, handle, indent=1)
    print(json.dumps(info), flush=True)
    return 0


def cmd_layout(args):
    work = os.path.abspath(args.work)
    stop(work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    relay_url = "http://%s:%d" % (HOST, args.relay_port or DEFAULT_RELAY_PORT)
    relay_key = prepare_relay(work)
    accept_callbacks(work, args.port or 8080)
    root, _ = lay_out(args, args.port or 8080, relay_url, relay_key)
    print(json.dumps({"root": root, "console": os.path.join(root, "zezoda.did"),
                      "log": os.path.join(root, "qmsy", "bin", "logger.log"),
                      "relay": relay_url, "relayDir": os.path.join(work, RELAY_DIR),
                      "workDir": work}), flush=True)
    return 0


def stop(work):
    """Ends the lighttpd of `work` with its CGI children, and the relay stand-in; False when
    neither ran."""
    relay = relay_state.State(os.path.join(work, RELAY_DIR)).stop_server()
    return stop_lighttpd(work) or relay


def stop_lighttpd(work):
    """Ends the lighttpd of `work` with its CGI children; False when none ran. A pid file
    whose process is gone, or is no longer this work directory's lighttpd, is only removed."""
    pid_file = os.path.join(work, PID_FILE)
    try:
        with open(pid_file, encoding="ascii") as handle:
            pid = int(handle.read().strip())
    except (FileNotFoundError, ValueError):
        return False
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as handle:
            ours = os.path.join(work, "lighttpd.conf").encode() in handle.read().split(b"\0")
    except OSError:
        ours = False
    if ours:
        standin_server.stop_pid(pid)
    os.remove(pid_file)
    return ours


def cmd_stop(args):
    stopped = stop(os.path.abspath(args.work))
    print("stopped" if stopped else "not running", flush=True)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    for name, run in (("start", cmd_start), ("layout", cmd_layout)):
        start = commands.add_parser(name)
        start.add_argument("--work", required=True)
        start.add_argument("--binary", required=True)
        start.add_argument("--pages", required=True)
        start.add_argument("--seed")
        start.add_argument("--port", type=int, default=0)
        start.add_argument("--relay-port", type=int, default=0,
                           help="port of the relay stand-in (start: 0 = a free one; layout: %d)"
                           % DEFAULT_RELAY_PORT)
        start.add_argument("--access", choices=("http", "local"), default="http")
        start.add_argument("--link", action="store_true",
                           help="link the binary instead of copying it")
        start.add_argument("--log-level", default="DEBUG")
        start.add_argument("--cgi-timeout", type=int, default=DEFAULT_CGI_TIMEOUT,
                           help="seconds a CGI program may write nothing before lighttpd ends "
                           "it with SIGTERM (0: never; default %d)" % DEFAULT_CGI_TIMEOUT)
        start.set_defaults(run=run)
    stop_parser = commands.add_parser("stop")
    stop_parser.add_argument("--work", required=True)
    stop_parser.set_defaults(run=cmd_stop)
    args = parser.parse_args()
    try:
        return args.run(args)
    except (ConsoleServerError, standin_server.ServerError, relay_state.StateError) as error:
        print("console_server: %s" % error, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
