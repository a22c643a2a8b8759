#!/usr/bin/env bash
# Installs what is missing, builds the console in the release tree (the program, its module
# and the page templates; not the benchmarks), lays out an install tree under ./run/
# (the console beside the groupware stand-in, seeded with an administrator and users, and
# a few history rows) and serves it through lighttpd on 127.0.0.1, with the OAuth relay
# stand-in on the next port, in the background. Prints the address of the stand-in's option
# menu, whose links and forms log in to the console, the console's own address and the stop
# command.
#
#   bash scripts/run-console.sh [--port N]   (re)start; port 8080 unless told otherwise
#                                            (relay: N+1, or QMSY_RELAY_PORT)
#   bash scripts/run-console.sh stop         stop lighttpd, every CGI it started and the relay
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work="$top/run"
server="$top/scripts/console_server.py"

if [ "${1:-}" = "stop" ]; then
  python3 "$server" stop --work "$work"
  exit 0
fi

port=${QMSY_PORT:-8080}
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    *) echo "usage: $0 [--port N] | stop" >&2; exit 2 ;;
  esac
done

relay_port=${QMSY_RELAY_PORT:-$((port + 1))}

# The program brings its module and the page templates; the stand-ins are Python.
build=$(bash "$top/scripts/build-release.sh" zezoda.did)
info=$(python3 "$server" start --work "$work" --binary "$build/console/zezoda.did" \
  --pages "$build/page" --seed "$top/scripts/console-seed.json" --port "$port" \
  --relay-port "$relay_port")
field() { python3 -c 'import json,sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1" <<<"$info"; }

cat <<TEXT
lighttpd (pid $(field pid)) serves the console and the groupware stand-in on 127.0.0.1 port $(field port).
Option menu of the stand-in (log in):   $(field menu)
Console (its pages, once logged in):    $(field console)
Install root:                           $(field root)
Console log:                            $(field log)
OAuth relay stand-in:                   $(field relay)  (sends the Google link straight back
                                        with a token; mode and log: standin/relay/relay.py
                                        --dir $(field relayDir))
Seeded accounts (login / password): admin / admin-pass (administrator), taro / taro-pass,
hanako / hanako-pass, ichiro / ichiro-pass, misaki / misaki-pass, smith / smith-pass.
Log in as the administrator first: it registers the groupware's users (taro and hanako
become users ids 2 and 3, whose seeded history rows then show).
Stop with: bash scripts/run-console.sh stop
TEXT
