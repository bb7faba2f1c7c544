#!/usr/bin/env python3
"""Instructions per pass of naturals under callgrind, in a pseudo-terminal.

bench/callgrind_naturals.py PROGRAM [N] [OUTDIR]

Runs the program twice under callgrind in an 80 x 24 pty, answering the
cursor and device-attribute queries as the benchmark driver does: once with
a pass of N (default 32767), once with a pass of 1.  The difference of the
two totals is the cost of printing 2..N; both callgrind files are kept in
OUTDIR for callgrind_annotate.
"""
import fcntl, os, pty, select, signal, struct, subprocess, sys, termios, time


def run(program, n, out):
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    proc = subprocess.Popen(
        ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, program],
        stdin=slave, stdout=slave, stderr=subprocess.DEVNULL, start_new_session=True,
        preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    seen = b""

    def pump(until, timeout=120):
        nonlocal seen
        deadline = time.time() + timeout
        while time.time() < deadline:
            if until(seen):
                return True
            r, _, _ = select.select([master], [], [], 0.2)
            if not r:
                continue
            try:
                data = os.read(master, 65536)
            except OSError:
                return False
            if b"\x1b[6n" in data:
                os.write(master, b"\x1b[1;1R")
            if b"\x1b[c" in data:
                os.write(master, b"\x1b[?62;c")
            seen += data
        return False

    assert pump(lambda s: s.endswith(b"Enter N =  ")), "no prompt"
    os.write(master, str(n).encode())
    pump(lambda s: s.endswith(str(n).encode()))
    seen = b""
    os.write(master, b"\r")
    # The key for the pause is typed ahead; the next prompt ends the pass.
    os.write(master, b" ")
    assert pump(lambda s: s.endswith(b"Enter N =  "), 300), "no second prompt"
    os.killpg(proc.pid, signal.SIGTERM)
    proc.wait(60)
    os.close(master)
    total = 0
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                total = int(line.split()[1])
    return total


def main():
    program = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 32767
    outdir = sys.argv[3] if len(sys.argv) > 3 else "."
    big = run(program, n, os.path.join(outdir, "callgrind.pass"))
    small = run(program, 1, os.path.join(outdir, "callgrind.one"))
    print(f"total with N={n}: {big}  with N=1: {small}  pass: {big - small}"
          f"  per statement: {(big - small) / (n - 1):.0f}")


if __name__ == "__main__":
    main()
