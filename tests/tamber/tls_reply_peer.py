"""A TLS peer on 127.0.0.1 for replies the groupware stand-in cannot give over HTTPS (a
reply head cut before its end).

    tls_reply_peer.py STANDIN_DIR WORK_DIR REPLY...

Makes a test authority and a server certificate for localhost in WORK_DIR (with the
stand-in's tool), prints one line "PORT CA_FILE", then answers the n-th connection with the
n-th REPLY as it is ("\\r" and "\\n" written as backslash escapes), after reading its
request, and closes it with TLS's closing alert. Ends after the last reply.
"""

import socket
import ssl
import sys


def read_request(connection):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = connection.recv(4096)
        if not piece:
            return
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
            return
        body += piece


def main(standin_dir, work_dir, *replies):
    sys.path.insert(0, standin_dir)
    from tamber_standin import server  # noqa: E402

    ca_file = server.make_certificates(work_dir)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(work_dir + "/server.pem", work_dir + "/server.key")
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    print(listener.getsockname()[1], ca_file, flush=True)
    for reply in replies:
        plain, _ = listener.accept()
        plain.settimeout(10)
        with context.wrap_socket(plain, server_side=True) as connection:
            read_request(connection)
            connection.sendall(reply.replace("\\r", "\r").replace("\\n", "\n").encode("utf-8"))
            try:
                connection.unwrap().close()
            except OSError:
                # The client closed the connection without its own closing alert.
                pass


if __name__ == "__main__":
    main(*sys.argv[1:])
