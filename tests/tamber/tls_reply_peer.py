"""A TLS peer on 127.0.0.1 for replies the groupware stand-in cannot give over HTTPS (a
reply head cut before its end, a connection ended without TLS's closing alert).

    tls_reply_peer.py [--cert-name NAME] STANDIN_DIR WORK_DIR ENDING:REPLY...

Makes a test authority and a server certificate for localhost and 127.0.0.1 (or for NAME
alone) in WORK_DIR (with the stand-in's tool), prints one line "PORT CA_FILE", then answers
the n-th request with the n-th REPLY as it is ("\\r" and "\\n" written as backslash
escapes), one request a connection, and ends that connection as its ENDING says: "alert"
with TLS's closing alert, "noalert" with a TCP close without it (a killed server), "reset"
with a TCP reset. A connection whose client refuses the certificate or sends no whole
request takes no reply. The body of every whole request is appended to WORK_DIR/requests.log,
one a line, before its reply. Ends after the last reply, or when its standard input ends:
with status 0 when every reply was asked for, else 1.
"""

import argparse
import os
import socket
import ssl
import struct
import sys
import threading

TAKEN = [0]


def read_request(connection):
    """The body of a whole request, or None when the connection ended first."""
    try:
        return read_whole_request(connection)
    except OSError:
        # The client broke the connection off (one that refused the certificate may).
        return None


def read_whole_request(connection):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = connection.recv(4096)
        if not piece:
            return None
        data += piece
    head, _, body = data.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        piece = connection.recv(4096)
        if not piece:
            return None
        body += piece
    return body


def end_connection(connection, ending):
    """Ends the connection after its reply, as `ending` says."""
    if ending == "reset":
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        connection.close()
    elif ending == "noalert":
        # Shuts the TCP connection down beneath TLS, which sends nothing.
        connection.shutdown(socket.SHUT_RDWR)
        connection.close()
    else:
        try:
            connection.unwrap().close()
        except OSError:
            # The client closed the connection without its own closing alert.
            connection.close()


def end_with_input(replies):
    # Unbuffered, so that the interpreter's end does not wait on the reader's lock.
    while os.read(0, 4096):
        pass
    os._exit(0 if TAKEN[0] == replies else 1)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert-name")
    parser.add_argument("standin_dir")
    parser.add_argument("work_dir")
    parser.add_argument("replies", nargs="*")
    args = parser.parse_args(argv)
    sys.path.insert(0, args.standin_dir)
    from tamber_standin import server  # noqa: E402

    if args.cert_name:
        ca_file = server.make_certificates(args.work_dir, args.cert_name)
    else:
        ca_file = server.make_certificates(args.work_dir)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.work_dir + "/server.pem", args.work_dir + "/server.key")
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    threading.Thread(target=end_with_input, args=(len(args.replies),), daemon=True).start()
    print(listener.getsockname()[1], ca_file, flush=True)
    while TAKEN[0] < len(args.replies):
        plain, _ = listener.accept()
        plain.settimeout(10)
        try:
            connection = context.wrap_socket(plain, server_side=True)
        except (ssl.SSLError, OSError):
            # The client refused the certificate.
            continue
        with connection:
            body = read_request(connection)
            if body is None:
                continue
            with open(os.path.join(args.work_dir, "requests.log"), "ab") as log:
                log.write(body + b"\n")
            ending, _, reply = args.replies[TAKEN[0]].partition(":")
            TAKEN[0] += 1
            connection.sendall(reply.replace("\\r", "\r").replace("\\n", "\n").encode("utf-8"))
            end_connection(connection, ending)


if __name__ == "__main__":
    main(sys.argv[1:])
