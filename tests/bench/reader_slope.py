#!/usr/bin/env python3
"""Cost per input byte of every reader on its worst-case shapes, at growing sizes.

    reader_slope.py [--sizes 1,4,16,64] [--timeout SECONDS] [--program PATH] [SHAPE...]

For every shape of worst_inputs.py (or the ones named), writes an input of each size (in
MiB) to a temporary folder and times one read of it with qv_reader_slope in a fresh process
(the smallest CPU time of three reads at 4 MiB and less, one read above). Prints, per shape,
the CPU time per input byte at each size, the ratio of the largest size's cost per byte to
the smallest's and to the one before: about 1 for a reader whose cost grows with its input,
far above 1 (say above 1.5) at every step for a superlinear path (a quadratic one doubles
its cost per byte with every doubling of the size). A step up once, then flat, is memory
(fresh pages), not a superlinear path. A read whose process takes more CPU time than the limit ends
the shape's row (">limit"), and so does a size whose cost at the last cost per byte would.
The table is printed in Markdown.
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import worst_inputs  # noqa: E402


def time_read(program, reader, path, runs, timeout):
    """(ok, cpu ms, bytes) of the best of RUNS reads, or None past the time limit (CPU seconds
    of the whole process; the wall clock gets twenty times as much, for a loaded machine)."""
    def limit_cpu():
        resource.setrlimit(resource.RLIMIT_CPU, (int(timeout), int(timeout) + 1))
    try:
        done = subprocess.run([program, "--runs", str(runs), reader, path], capture_output=True, text=True,
                              timeout=20 * timeout, preexec_fn=limit_cpu)
    except subprocess.TimeoutExpired:
        return None
    if done.returncode < 0:  # ended by the CPU limit
        return None
    fields = dict(item.split("=", 1) for item in done.stdout.split())
    if "cpu_ms" not in fields:
        raise RuntimeError(f"{program} {reader} {path}: {done.stdout} {done.stderr}")
    return fields["ok"] == "1", float(fields["cpu_ms"]), int(fields["bytes"])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", default="1,4,16,64", help="input sizes in MiB, smallest first")
    parser.add_argument("--timeout", type=float, default=60, help="CPU seconds the reads of one input may take")
    parser.add_argument("--program", default=os.path.join(here, "../../build/tests/bench/qv_reader_slope"))
    parser.add_argument("shapes", nargs="*")
    args = parser.parse_args()
    sizes = [float(s) for s in args.sizes.split(",")]
    shapes = args.shapes or list(worst_inputs.SHAPES)
    for name in shapes:
        if name not in worst_inputs.SHAPES:
            parser.error(f"no shape {name}")

    size_heads = " | ".join(f"{s:g} MiB" for s in sizes)
    print(f"| shape | reader | {size_heads} | {sizes[-1]:g} / {sizes[0]:g} | {sizes[-1]:g} / {sizes[-2]:g} | read ok |")
    print("|---|---|" + "---|" * len(sizes) + "---|---|---|")
    with tempfile.TemporaryDirectory(prefix="qv_reader_slope_") as folder:
        for name in shapes:
            reader, _, generate = worst_inputs.SHAPES[name]
            path = os.path.join(folder, name)
            cells, costs, oks = [], [], set()
            for megabytes in sizes:
                last = costs[-1] if costs else None
                if last is not None and last * megabytes * (1 << 20) / 1e9 > args.timeout:
                    cells.append(f">{args.timeout:g} s (expected)")
                    break
                with open(path, "wb") as out:
                    out.write(generate(int(megabytes * (1 << 20))))
                result = time_read(args.program, reader, path, 3 if megabytes <= 4 else 1, args.timeout)
                if result is None:
                    cells.append(f">{args.timeout:g} s")
                    break
                ok, cpu, size = result
                costs.append(cpu * 1e6 / size)
                oks.add(ok)
                cells.append(f"{costs[-1]:.2f}")
            cells += ["—"] * (len(sizes) - len(cells))
            whole = len(costs) == len(sizes) and min(costs) > 0
            ratio = f"{costs[-1] / costs[0]:.2f}" if whole else "—"
            last_step = f"{costs[-1] / costs[-2]:.2f}" if whole else "—"
            verdict = {frozenset({True}): "yes", frozenset({False}): "no"}.get(frozenset(oks), "mixed" if oks else "—")
            print(f"| {name} | {reader} | " + " | ".join(cells) + f" | {ratio} | {last_step} | {verdict} |", flush=True)
            os.remove(path) if os.path.exists(path) else None
    print(f"\nns of CPU per input byte; {time.strftime('%Y-%m-%d %H:%M')}, load average "
          f"{os.getloadavg()[0]:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
