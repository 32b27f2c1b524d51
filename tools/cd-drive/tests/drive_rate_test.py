#!/usr/bin/env python3
"""drive_rate_test.py --drive cd-drive --work DIR

The simulated drive never serves faster than asked: 1.5 MB at 4x take at least their bytes
over 600 KB/s (2.44 s), read once and read again (nothing may come from the page cache), and
a read far from the last one pays the access time. A lower bound of correctness, not a speed
target. The drive must mount: a machine without /dev/fuse fails this test."""
import argparse
import os
import shutil
import subprocess
import sys
import time

RATE_4X = 4 * 75 * 2048
ACCESS_S = 0.150
SIZE = 1_500_000


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--drive", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    disc, mnt, log = (os.path.join(work, n) for n in ("disc", "mnt", "reads.log"))
    os.makedirs(disc)
    os.makedirs(mnt)
    with open(os.path.join(disc, "big.bin"), "wb") as f:
        f.write(os.urandom(SIZE))
    drive = subprocess.Popen([args.drive, "--speed", "4x", "--access-ms", "150", "--spin-up-ms", "0",
                              "--log", log, disc, mnt],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    failures = []
    try:
        for _ in range(100):
            if os.path.ismount(mnt) or drive.poll() is not None:
                break
            time.sleep(0.05)
        if not os.path.ismount(mnt):
            drive.kill()
            sys.exit("the drive did not mount: " + drive.communicate()[1].decode(errors="replace"))
        path = os.path.join(mnt, "big.bin")
        bound = SIZE / RATE_4X
        for attempt in ("first read", "read again"):
            start = time.monotonic()
            with open(path, "rb") as f:
                got = len(f.read())
            took = time.monotonic() - start
            print(f"{attempt}: {got} bytes in {took:.3f} s (at least {bound:.3f} s at 4x)")
            if got != SIZE:
                failures.append(f"{attempt} gave {got} bytes")
            if took < bound:
                failures.append(f"{attempt} took {took:.3f} s, faster than 4x allows ({bound:.3f} s)")
        # Past the buffer and far from where the last read ended: an access, then the bytes.
        with open(path, "rb") as f:
            f.seek(100_000)
            start = time.monotonic()
            f.read(61440)
            took = time.monotonic() - start
        least = ACCESS_S + 61440 / RATE_4X
        print(f"a far read of 61440 bytes: {took:.3f} s (at least {least:.3f} s)")
        if took < least:
            failures.append(f"a far read took {took:.3f} s, less than its access and bytes ({least:.3f} s)")
        with open(log) as f:
            served = sum(int(line.split()[4]) for line in f if line.startswith("read "))
        if served != 2 * SIZE + 61440:
            failures.append(f"the drive's log counts {served} bytes served, not {2 * SIZE + 61440}")
    finally:
        subprocess.call(["fusermount3", "-u", mnt])
        try:
            drive.wait(timeout=10)
        except subprocess.TimeoutExpired:
            drive.kill()
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
