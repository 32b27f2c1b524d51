"""What the long runs share: a Wine session of their own, and kxhost.exe started with output
to files (a Wine service process that inherits a pipe would hold it open), a time limit and
small thread stacks.

GStreamer, under Wine's DirectShow, gives each of its threads the Unix default stack (8 MB) out
of the 32-bit address space; a few graphs at once, with the capture's second graphs, exhaust it
and the next thread is never made ("failed to create thread"), so the graph never answers.
Windows' own threads take 1 MB; the runs use that limit.
"""
import os
import resource
import subprocess
import sys
import time

STACK_LIMIT = 1024 * 1024


def enter_session(state):
    """Runs this program again inside tools/wine-session.sh when it is not in a session."""
    if state and not os.environ.get("KX_WINE_SESSION"):
        session = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                               "wine-session.sh")
        os.execv(session, [session, state, "--", sys.executable] + sys.argv)


def _small_stacks():
    resource.setrlimit(resource.RLIMIT_STACK, (STACK_LIMIT, resource.RLIM_INFINITY))


def run_wine(command, out_path, err_path, timeout, watch=None):
    """Runs `wine command...`; its exit status, or None when it did not end in time.
    `watch(pid)`, when given, is called every tenth of a second while it runs; when it gives
    False the process is ended as if its time were up."""
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        process = subprocess.Popen(["wine"] + command, stdin=subprocess.DEVNULL, stdout=out,
                                   stderr=err, preexec_fn=_small_stacks)
        deadline = time.monotonic() + timeout
        while True:
            try:
                return process.wait(timeout=0.1 if watch else max(0, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                if time.monotonic() >= deadline or (watch and watch(process.pid) is False):
                    process.kill()
                    process.wait()
                    return None


def unix_figures(pid):
    """The Unix side of a Wine process: its threads (GStreamer's among them, which Windows'
    thread list does not show) and its anonymous resident memory, in KB."""
    figures = {}
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                key, _, value = line.partition(":")
                if key == "Threads":
                    figures["unix_threads"] = int(value)
                elif key == "RssAnon":
                    figures["unix_anon_kb"] = int(value.split()[0])
    except OSError:
        pass
    return figures


def dump_stacks(pid, out_path, timeout=60):
    """Every thread's stack, for a hang that may not come again, into out_path: the Windows
    side by winedbg (every process of the session, DirectShow's frames named with their source
    lines), then the Linux side by gdb (Wine's and GStreamer's frames, where a wait sits)."""
    commands = [["winedbg", "--command", "bt all"],
                ["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt"]]
    with open(out_path, "wb") as out:
        for command in commands:
            out.write(f"$ {' '.join(command)}\n".encode())
            out.flush()
            try:
                subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out,
                               stderr=subprocess.STDOUT, timeout=timeout)
            except (OSError, subprocess.TimeoutExpired) as error:
                out.write(f"no stacks: {error}\n".encode())
