"""Engines: the module's and callers' own, Python threads sharing one, forks, the GIL and
Ctrl-C."""

import os
import pathlib
import subprocess
import sys
import textwrap
import threading
import time

import numpy as np
import pytest

import swath
from conftest import CPUS


def negated(x):
    return (x.view(np.uint32) ^ np.uint32(0x80000000)).view(np.float32)


def test_an_engine_of_ones_own():
    engine = swath.Engine(threads=3)
    assert engine.threads == 3 and engine.library.endswith("libswath.so")
    x = np.arange(100000, dtype=np.float32)
    assert np.array_equal(swath.neg(x, engine=engine, threads=3), negated(x))
    with pytest.raises(ValueError, match=r"threads=4 is outside \[1, 3\]"):
        swath.neg(x, engine=engine, threads=4)
    with pytest.raises(RuntimeError, match="cannot load"):
        swath.Engine(library="/nonexistent/libswath.so")
    by_path = swath.Engine(threads=1, library=pathlib.Path(engine.library))
    assert by_path.library == engine.library
    assert np.array_equal(swath.neg(x, engine=by_path), negated(x))


@pytest.mark.parametrize("call, error, message", [
    (lambda: swath.neg(np.zeros(2, np.float32), engine=1), TypeError,
     r"swath.neg \(NegKernel\): engine must be a swath.Engine, not int"),
    (lambda: swath.Engine(threads=2 ** 40), ValueError,
     r"swath.Engine: threads=1099511627776 is outside \[1, 1024\]"),
    (lambda: swath.Engine(threads=1.5), TypeError,
     "swath.Engine: threads must be an int, not float"),
    (lambda: swath.Engine(threads=0), ValueError, "swath.Engine: threads=0 is outside"),
    (lambda: swath.Engine(library=""), ValueError, "library='' names no file"),
    (lambda: swath.Engine(library="/tmp/lib\0swath.so"), ValueError, "holds a NUL character"),
    (lambda: swath.Engine(library=3), TypeError, "library must be a path"),
    (lambda: swath.set_threads("3"), TypeError,
     "swath.set_threads: threads must be an int, not str"),
    (lambda: swath.set_threads(2 ** 40), ValueError, "swath.set_threads: threads=1099511627776"),
    (lambda: swath._swath._function(10 ** 6), IndexError, "kernel index 1000000 is outside"),
    (lambda: swath._swath._engine_seconds(len, 1), TypeError, "not a swath function"),
])
def test_bad_engine_arguments_are_named(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_set_threads_replaces_the_module_engine():
    before = swath.default_engine().threads
    try:
        swath.set_threads(2)
        assert swath.default_engine().threads == 2
        with pytest.raises(ValueError):
            swath.set_threads(0)
    finally:
        swath.set_threads(None)
    assert swath.default_engine().threads == before


def test_python_threads_share_the_module_engine_and_have_their_own_for_one_thread_jobs():
    x = np.random.default_rng(1).standard_normal(1 << 20).astype(np.float32)
    results, errors = {}, []

    def work(i):
        try:
            for _ in range(20):
                calls = [lambda: swath.neg(x), lambda: swath.abs(x, threads=min(2, CPUS)),
                         lambda: swath.neg(x, threads=1)]
                results[i] = calls[i % 3]()
        except Exception as e:  # noqa: BLE001 - reported below
            errors.append(e)

    workers = [threading.Thread(target=work, args=(i,)) for i in range(6)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    assert not errors
    for i, r in results.items():
        assert np.array_equal(r, np.abs(x) if i % 3 == 1 else negated(x))


def test_the_gil_is_released_while_a_job_runs():
    x = np.ones(1 << 26, np.float32)  # a job of some 40 ms or more on one thread
    finished = {}

    def job():
        swath.gelu(x, out=x, threads=1)
        finished["job"] = time.perf_counter()

    runner = threading.Thread(target=job)
    runner.start()
    time.sleep(0.005)  # releases the GIL; taking it back needs the job to have let it go
    awake = time.perf_counter()
    runner.join()
    assert awake < finished["job"]


def run_python(source):
    return subprocess.run([sys.executable, "-c", textwrap.dedent(source)], capture_output=True,
                          text=True, timeout=120, env=os.environ)


def test_a_forked_child_gets_a_fresh_engine():
    result = run_python(f"""
        import os, numpy as np, swath
        some = {min(4, CPUS)}  # threads of the module engine
        x = np.arange(1 << 20, dtype=np.float32)
        parent = swath.default_engine()
        own = swath.Engine(threads=2)
        swath.neg(x, threads=some)
        swath.neg(x, threads=1)  # the thread's own one-thread engine
        pid = os.fork()
        if pid == 0:
            try:
                child = swath.default_engine()
                ok = child.pid == os.getpid() and child.pid != parent.pid
                ok = ok and np.array_equal(swath.neg(x, threads=some), -x)
                ok = ok and np.array_equal(swath.neg(x, threads=1), -x)
                try:
                    swath.neg(x, engine=own)
                    ok = False
                except RuntimeError as e:
                    ok = ok and "made before the process forked" in str(e)
                del own, parent  # destroyed here without joining the parent's threads
            finally:
                os._exit(0 if ok else 3)
        _, status = os.waitpid(pid, 0)
        assert os.WEXITSTATUS(status) == 0, status
        assert np.array_equal(swath.neg(x, engine=own), -x)
        print("ok")
    """)
    assert result.stdout.strip() == "ok", result.stderr


def test_ctrl_c_is_honoured_once_the_job_has_ended():
    # The signal is sent a moment after the call starts; where it lands before the call or after
    # it returned (a loaded machine decides), the attempt is made again.
    result = run_python("""
        import os, signal, threading, time, numpy as np, swath
        x = np.ones(1 << 26, np.float32)
        for attempt in range(20):
            out = np.zeros_like(x)
            started = threading.Event()
            def interrupt():
                started.wait()
                time.sleep(0.002)
                os.kill(os.getpid(), signal.SIGINT)
            sender = threading.Thread(target=interrupt)
            sender.start()
            try:
                try:
                    started.set()
                    swath.tan(x, out=out, threads=1)
                    outcome = "after"
                    sender.join()
                    time.sleep(0.05)  # the late signal lands here
                except KeyboardInterrupt:
                    # tan(1) is about 1.5574077: every element written means the job ran to its end
                    done = bool(np.all(np.abs(out - 1.5574077) < 1e-6))
                    outcome = "during" if done else "before"
            except KeyboardInterrupt:
                outcome = "after"
            sender.join()
            if outcome == "during":
                print("interrupted True")
                break
        else:
            print("no signal landed during a job")
    """)
    assert result.stdout.strip() == "interrupted True", result.stderr


@pytest.mark.parametrize("threads", ["1", "None"])
def test_the_interpreter_exits_while_daemon_threads_are_inside_calls(threads):
    # The main thread ends while daemon threads run jobs (or wait for the engine, or are about
    # to take the GIL back): the process exits as it does with NumPy's functions.
    result = run_python(f"""
        import threading, time, numpy as np, swath
        x = np.linspace(0, 1, 1 << 21, dtype=np.float32)
        started = threading.Barrier(5)
        def work():
            out = np.empty_like(x)
            started.wait()
            while True:
                swath.tan(x, out=out, threads={threads})
        for _ in range(4):
            threading.Thread(target=work, daemon=True).start()
        started.wait()
        time.sleep(0.05)
        print("exiting")
    """)
    assert (result.returncode, result.stdout.strip(), result.stderr) == (0, "exiting", "")
