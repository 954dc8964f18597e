#!/usr/bin/env python3
"""Runs every benchmark of the build and the peers outside it (numpy and
scipy when importable, Octave when installed) in one go, and prints one table:
each row a measurement of ours beside its peer, with the ratio ours / peer.

    report.py BUILD_DIR

Each figure is the least time over a few rounds, so that a round slowed by
other work on the machine does not count; the rounds of a program's
benchmarks are run in a random interleaved order, so that a measurement and
its peer meet the same state of the machine."""
import glob
import json
import os
import shutil
import subprocess
import sys
import timeit

ROUNDS = 5
SIZES = [10**3, 10**6, 10**7]
HERE = os.path.dirname(os.path.abspath(__file__))


_RATES = {}


# The core the one-core comparisons (ibeta, tprob against scipy) run on: the
# last this process may use.
ONE_CORE = max(os.sched_getaffinity(0))


def pair_rates():
    """The pair_elements_per_s counters of pairstats_bench (best round)."""
    return _RATES


def google_benchmarks(build):
    """Least real time in ns of every benchmark of every *_bench program."""
    times = {}
    for program in sorted(glob.glob(os.path.join(build, "bench", "*_bench"))):
        if not os.access(program, os.X_OK):
            continue
        print("running", os.path.basename(program), file=sys.stderr, flush=True)
        # The element-wise functions run on one core, as scipy does: both
        # pinned to the same one (special_peers).
        pin = (lambda: os.sched_setaffinity(0, {ONE_CORE})) if program.endswith("special_bench") else None
        out = subprocess.run(
            [program, "--benchmark_format=json", f"--benchmark_repetitions={ROUNDS}",
             "--benchmark_min_time=0.2", "--benchmark_enable_random_interleaving=true"],
            check=True, capture_output=True, text=True, preexec_fn=pin).stdout
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
        for b in json.loads(out)["benchmarks"]:
            if b.get("run_type") != "iteration" or b.get("error_occurred"):
                continue
            t = b["real_time"] * scale[b["time_unit"]]
            name = b["run_name"]
            times[name] = min(times.get(name, t), t)
            if "pair_elements_per_s" in b:
                _RATES[name] = max(_RATES.get(name, 0.0), b["pair_elements_per_s"])
    return times


def python_peers():
    """numpy corrcoef and scipy pearsonr on the benchmarks' series, in ns."""
    times = {}
    try:
        import numpy as np
    except ImportError:
        return times
    try:
        from scipy.stats import pearsonr
    except ImportError:
        pearsonr = None
    print("running numpy/scipy", file=sys.stderr, flush=True)
    for n in SIZES:
        i = np.arange(n, dtype=np.float64)
        x = np.sin(0.001 * i)
        y = np.sin(0.001 * i + 1.0)
        reps = max(1, round(1e5 / n))
        best = min(timeit.repeat(lambda: np.corrcoef(x, y), number=reps, repeat=ROUNDS)) / reps
        times[f"corrcoef/{n}"] = best * 1e9
        if pearsonr:
            best = min(timeit.repeat(lambda: pearsonr(x, y), number=reps, repeat=ROUNDS)) / reps
            times[f"pearsonr/{n}"] = best * 1e9
    return times


HALTON_SIZES = [(100, 10**5), (10, 10**6)]


def halton_peers():
    """scipy's Halton, made and drawn from, at the sizes of octave_bench.m, in ns."""
    times = {}
    try:
        from scipy.stats import qmc
    except ImportError:
        return times
    print("running scipy Halton", file=sys.stderr, flush=True)
    for d, n in HALTON_SIZES:
        for scramble in (False, True):
            draw = lambda: qmc.Halton(d=d, scramble=scramble, seed=1).random(n)
            best = min(timeit.repeat(draw, number=1, repeat=ROUNDS))
            times[f"halton/{'scrambled' if scramble else 'plain'}/{d}/{n}"] = best * 1e9
    return times


def special_peers():
    """scipy's betainc and stdtr(df, -t) on bench/special_bench.cpp's 10^6
    arguments (the same Weyl sequences, the same operations), in ns."""
    try:
        import numpy as np
        import scipy.special as sc
    except ImportError:
        return {}
    print("running scipy betainc, stdtr", file=sys.stderr, flush=True)
    kept = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {ONE_CORE})
    try:
        return _special_peer_times(np, sc)
    finally:
        os.sched_setaffinity(0, kept)


def _special_peer_times(np, sc):
    i = np.arange(10**6, dtype=np.float64)
    weyl = lambda step, scale, offset: offset + scale * np.fmod(i * step, 1.0)
    x, a, b = weyl(0.6180339887498949, 1.0, 0.0), 10.0 ** weyl(1.4142135623730951, 4.0, -1.0), 10.0 ** weyl(1.7320508075688772, 4.0, -1.0)
    am, bm = 10.0 ** weyl(1.4142135623730951, 3.0, 3.0), 10.0 ** weyl(1.7320508075688772, 3.0, 3.0)
    sm = am + bm
    xm = am / sm + weyl(0.6180339887498949, 10.0, -5.0) * np.sqrt(am * bm / (sm * sm * (sm + 1.0)))
    t, df = weyl(2.23606797749979, 20.0, -10.0), 10.0 ** weyl(2.6457513110645907, 5.0, -1.0)
    big_t = np.where(weyl(3.605551275463989, 1.0, 0.0) < 0.5, -1.0, 1.0) * 10.0 ** weyl(3.3166247903554, 5.0, 1.0)
    return {"betainc": min(timeit.repeat(lambda: sc.betainc(a, b, x), number=1, repeat=ROUNDS)) * 1e9,
            "betainc_mean": min(timeit.repeat(lambda: sc.betainc(am, bm, xm), number=1, repeat=ROUNDS)) * 1e9,
            "stdtr": min(timeit.repeat(lambda: sc.stdtr(df, -t), number=1, repeat=ROUNDS)) * 1e9,
            "stdtr_large_t": min(timeit.repeat(lambda: sc.stdtr(df, -big_t), number=1, repeat=ROUNDS)) * 1e9}


PAIRS_K, PAIRS_N = 2000, 1000


def corrcoef_peer():
    """numpy corrcoef on the data of bench/octave_bench.m's pairstats, in ns:
    a child Python with OpenBLAS on its own threads and tuning (the
    OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE of this environment unset for it)."""
    code = f"""
import timeit, numpy as np
n, K = {PAIRS_N}, {PAIRS_K}
X = np.sin(0.001 * np.arange(n)[:, None] * np.arange(1, K + 1)[None, :])
print(min(timeit.repeat(lambda: np.corrcoef(X, rowvar=False), number=1, repeat={ROUNDS})) * 1e9)
"""
    env = {k: v for k, v in os.environ.items() if k not in ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE")}
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)
    if run.returncode != 0:
        return None
    return float(run.stdout.split()[-1])


# pairstats beside numpy's corrcoef: n x K, R alone (bench/pairstats_bench.cpp's
# BM_grid); the largest sizes are timed once (each output of K = 16000 is 2 GB).
PAIRS_GRID = [(1000, 2000), (1000, 4000), (2000, 4000), (2000, 8000), (4000, 2000),
              (100, 500), (1000, 500), (100, 16000), (1000, 16000)]


def corrcoef_grid_peer(grid=PAIRS_GRID, extra_env=None):
    """numpy corrcoef on the grid's data, in ns by (n, K), and (n, K, "halves")
    for corrcoef(X1, X2) of the two halves of X (the peer of the Y form); with
    the BLAS kernel in use as threadpoolctl reports it. A child Python, as in
    corrcoef_peer."""
    sizes = ", ".join(f"({n}, {k})" for n, k in grid)
    code = f"""
import timeit, numpy as np
try:
    import threadpoolctl
    info = threadpoolctl.threadpool_info()
    print("blas", ";".join(f"{{i.get('internal_api')}} {{i.get('version')}} {{i.get('architecture')}} {{i.get('num_threads')}} threads" for i in info if i.get('user_api') == 'blas') or "none")
except ImportError:
    print("blas unknown (no threadpoolctl)")
def data(n, k, first=0):
    return np.sin(0.001 * np.arange(n)[:, None] * np.arange(first + 1, first + k + 1)[None, :])
for n, k in [{sizes}]:
    X = data(n, k)
    rounds = 1 if k >= 16000 else {ROUNDS}
    print(n, k, min(timeit.repeat(lambda: np.corrcoef(X, rowvar=False), number=1, repeat=rounds)) * 1e9, flush=True)
    del X
X1, X2 = data(1000, 2000), data(1000, 2000, 2000)
print(1000, 4000, min(timeit.repeat(lambda: np.corrcoef(X1, X2, rowvar=False), number=1, repeat={ROUNDS})) * 1e9, "halves")
"""
    env = {k: v for k, v in os.environ.items() if k not in ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE")}
    env.update(extra_env or {})
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)
    times, blas = {}, None
    for line in run.stdout.splitlines():
        if line.startswith("blas "):
            blas = line[5:]
            continue
        fields = line.split()
        key = (int(fields[0]), int(fields[1])) + tuple(fields[3:])
        times[key] = float(fields[2])
    if run.returncode != 0:
        print("numpy corrcoef on the grid failed:\n" + run.stderr, file=sys.stderr)
    return times, blas


def grid_time(gb, n, k, outputs, halves):
    """BM_grid's time at these arguments, whatever run options its name holds."""
    prefix = f"BM_grid/{n}/{k}/{outputs}/{halves}/"
    return next((t for name, t in gb.items() if name.startswith(prefix) and name.endswith("real_time")), None)


# OpenBLAS as it runs on a CPU with AVX2 and no AVX-512: its Haswell kernels,
# the peer of pair_stats with the AVX2 kernel (BM_routine_grid/avx2).
AVX2_BLAS = {"OPENBLAS_CORETYPE": "Haswell"}


# glibc gives each block of 32 MB or more fresh pages from the system, which
# it zeroes a page at a time on first touch, and returns them when freed: a
# host's 128 MB output then costs more than numpy's whole corrcoef. These
# keep the freed memory in the heap for the next call, for both peers.
HEAP_KEPT = {"MALLOC_MMAP_THRESHOLD_": str(1 << 34), "MALLOC_TRIM_THRESHOLD_": str(1 << 34)}


def missing_data_peers():
    """pandas DataFrame.corr() and R's cor(X, use = "pairwise.complete.obs")
    on the data of bench/pairstats_rows_bench.cpp (K = 2000, n = 1000, 5%
    NaN), in ns, each the least of two rounds (some 10 s each). Both are
    peers only: when missing they are installed here with apt-get
    (python3-pandas, r-base-core), where that is possible."""
    wanted = []
    probe = subprocess.run([sys.executable, "-c", "import pandas"], capture_output=True)
    if probe.returncode != 0:
        wanted.append("python3-pandas")
    if not shutil.which("Rscript"):
        wanted.append("r-base-core")
    if wanted and shutil.which("apt-get") and os.geteuid() == 0:
        print("installing the peers " + ", ".join(wanted), file=sys.stderr, flush=True)
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends"] + wanted,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), capture_output=True)
    times = {}
    print("running pandas and R on K = 2000 series with NaN", file=sys.stderr, flush=True)
    code = f"""
import timeit, numpy as np, pandas as pd
n, K = {PAIRS_N}, {PAIRS_K}
i = np.arange(n, dtype=np.uint64)[:, None]
j = np.arange(K, dtype=np.uint64)[None, :]
X = np.sin(0.001 * i.astype(float) * (j + 1).astype(float))
h = (i * np.uint64(2654435761) + j * np.uint64(40503)) % np.uint64(2**32)
X[(h >> np.uint64(7)) % np.uint64(20) == 0] = np.nan
df = pd.DataFrame(X)
print(min(timeit.repeat(lambda: df.corr(), number=1, repeat=2)) * 1e9)
"""
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    if run.returncode == 0:
        times["pandas"] = float(run.stdout.split()[-1])
    rcode = f"""
n <- {PAIRS_N}; K <- {PAIRS_K}
i <- matrix(0:(n - 1), n, K); j <- matrix(0:(K - 1), n, K, byrow = TRUE)
X <- sin(0.001 * i * (j + 1))
h <- (i * 2654435761 + j * 40503) %% 4294967296
X[(h %/% 128) %% 20 == 0] <- NA
best <- Inf
for (r in 1:2) best <- min(best, system.time(cor(X, use = "pairwise.complete.obs"))[["elapsed"]])
cat(best * 1e9, "\n")
"""
    if shutil.which("Rscript"):
        run = subprocess.run(["Rscript", "-e", rcode], capture_output=True, text=True)
        if run.returncode == 0:
            times["R"] = float(run.stdout.split()[-1])
    return times


def octave_peers(build, part=None, env=None):
    """The figures of bench/octave_bench.m (its part alone if given), in ns."""
    octave = shutil.which("octave-cli")
    toolbox = os.path.join(build, "toolbox-octave")
    fixtures = os.path.join(build, "bench", "octave")
    if not octave or not os.path.isdir(toolbox) or not os.path.exists(os.path.join(fixtures, "benchnull.mex")):
        return {}
    print("running Octave", file=sys.stderr, flush=True)
    extra = f", '{part}'" if part else ""
    script = f"addpath('{HERE}'); octave_bench('{os.path.abspath(toolbox)}', '{os.path.abspath(fixtures)}'{extra})"
    run = subprocess.run([octave, "--no-gui", "--norc", "--quiet", "--eval", script],
                         capture_output=True, text=True, env=dict(os.environ, **(env or {})))
    if run.returncode != 0:
        print("the Octave measurements failed:\n" + run.stderr, file=sys.stderr)
        return {}
    out = run.stdout
    times = {}
    for line in out.splitlines():
        key, _, value = line.partition(" ")
        if key.startswith("memory/"):  # "memory/KIND/D/N PEAK_BEYOND RESULT_BYTES PROCESS_PEAK"
            times[key] = tuple(float(v) for v in value.split())
        else:
            times[key] = float(value)
    return times


def tiled_figures(build):
    """pairstatsTiled: bench/pairstats_tiled_bench.m ('Workers') in Octave, and
    bench/cluster_bench.m on the three servers of tests/cluster/cluster_check.sh
    (as root only: network namespaces), in ns."""
    octave = shutil.which("octave-cli")
    toolbox = os.path.abspath(os.path.join(build, "toolbox-octave"))
    if not octave or not os.path.isdir(toolbox):
        return {}
    runs = [("pairstatsTiled with 'Workers'", [octave, "--no-gui", "--norc", "--quiet", "--eval",
             f"addpath('{HERE}'); pairstats_tiled_bench('{toolbox}')"])]
    # the significant pairs: K = 50,000 in a process of its own (its peak
    # memory), then 'Workers' against the calling process
    for part in ("large", "workers"):
        runs.append((f"pairstatsTiled with 'Alpha' ({part})", [octave, "--no-gui", "--norc", "--quiet", "--eval",
                     f"addpath('{HERE}'); pairstats_alpha_bench('{toolbox}', '{part}')"]))
    if hasattr(os, "geteuid") and os.geteuid() == 0 and shutil.which("ip"):
        runs.append(("pairstatsTiled on three servers",
                     [os.path.join(HERE, "..", "tests", "cluster", "cluster_check.sh"), toolbox, HERE, "cluster_bench"]))
    else:
        print("pairstatsTiled on a cluster: not measured (needs root for its network namespaces)", file=sys.stderr)
    times = {}
    for what, command in runs:
        print("running", what, file=sys.stderr, flush=True)
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{what} failed:\n{run.stdout}{run.stderr}", file=sys.stderr)
            continue
        for line in run.stdout.splitlines():
            if line.startswith("bench: "):
                key, value = line[len("bench: "):].split()
                times[key] = float(value)
    return times


def rank_figures(build):
    """Spearman and Kendall: bench/rank_bench.m in Octave, and scipy's
    spearmanr, a loop of kendalltau and pandas' corr(method='kendall') on the
    same data, in ns. scipy and pandas are peers only: when missing they are
    installed here with apt-get (python3-scipy, python3-pandas)."""
    wanted = [pkg for pkg, mod in (("python3-scipy", "scipy"), ("python3-pandas", "pandas"))
              if subprocess.run([sys.executable, "-c", "import " + mod], capture_output=True).returncode != 0]
    if wanted and shutil.which("apt-get") and os.geteuid() == 0:
        print("installing the peers " + ", ".join(wanted), file=sys.stderr, flush=True)
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends"] + wanted,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), capture_output=True)
    times = {}
    octave = shutil.which("octave-cli")
    toolbox = os.path.abspath(os.path.join(build, "toolbox-octave"))
    big = "true" if os.environ.get("NUMTBX_BENCH_BIG", "1") != "0" else "false"
    if octave and os.path.isdir(toolbox):
        print("running the rank correlations in Octave", file=sys.stderr, flush=True)
        run = subprocess.run([octave, "--no-gui", "--norc", "--quiet", "--eval",
                              f"addpath('{HERE}'); rank_bench('{toolbox}', {big})"], capture_output=True, text=True)
        if run.returncode != 0:
            print("the rank correlations in Octave failed:\n" + run.stdout + run.stderr, file=sys.stderr)
        for line in run.stdout.splitlines():
            if line.startswith("bench: "):
                key, value = line[len("bench: "):].split()
                times[key] = float(value)
    print("running scipy and pandas on the rank correlations", file=sys.stderr, flush=True)
    code = """
import timeit, numpy as np, pandas as pd
from scipy import stats
n = 1000
def data(K):
    i = np.arange(n, dtype=np.uint64)[:, None]
    j = np.arange(K, dtype=np.uint64)[None, :]
    return ((i * np.uint64(2654435761) + j * np.uint64(40503)) % np.uint64(2**32)).astype(float) / 2**32
X = data(2000)
print("spearmanr", min(timeit.repeat(lambda: stats.spearmanr(X), number=1, repeat=3)) * 1e9)
X = data(100)
def loop():
    for a in range(100):
        for b in range(a + 1, 100):
            stats.kendalltau(X[:, a], X[:, b])
print("kendalltau", min(timeit.repeat(loop, number=1, repeat=2)) * 1e9)
frame = pd.DataFrame(X)
print("pandas", min(timeit.repeat(lambda: frame.corr(method="kendall"), number=1, repeat=2)) * 1e9)
"""
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    for line in run.stdout.splitlines():
        key, value = line.split()
        times["peer/" + key] = float(value)
    return times


def machine():
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.startswith("Model name:"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown machine"


def show_time(ns):
    if ns is None:
        return "—"
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def power(n):
    exponent = len(str(n)) - 1
    return f"10^{exponent}" if n == 10**exponent else str(n)


# The rows of the table: (what, ours, peer, peer's figure, goal), each
# figure a (source, key) of Figures (None: no peer). A dict with `over`
# stands for its row (or rows) once per entry of that list, or of the list of
# the run that it names, its texts and keys formatted with the entry's fields.
# A new measurement is a row here; what no row shows of the Google
# benchmarks is listed apart.
ROWS = [
    dict(over=[dict(n=n, p=power(n), goal="≤ 1.15" if n >= 10**6 else "") for n in SIZES],
         row=("pairstat, n = {p}", ("gb", "BM_pairstat/{n}"), "exact-order bound (bare two-pass loop)", ("gb", "BM_bound/{n}"), "{goal}")),
    dict(over=[dict(n=n, p=power(n), goal="≤ 0.4" if n == 10**7 else "") for n in SIZES],
         row=("pairstat, n = {p}", ("gb", "BM_pairstat/{n}"), "numpy corrcoef", ("py", "corrcoef/{n}"), "{goal}")),
    dict(over=[dict(n=n, p=power(n)) for n in SIZES],
         row=("pairstat, n = {p}", ("gb", "BM_pairstat/{n}"), "scipy pearsonr", ("py", "pearsonr/{n}"), "")),
    dict(over=[dict(n=n, p=power(n), goal="≤ 0.1" if n == 10**7 else "") for n in SIZES],
         row=("pairstat in Octave, n = {p}", ("octave", "pairstat/{n}"), "Octave corr", ("octave", "corr/{n}"), "{goal}")),
    ("pairstats(X, [], 'Rows', 'pairwise'), K = 2000, n = 1000, 5% NaN, all threads", ("gb", "BM_rows_pairwise_gaps/real_time"),
     "pandas DataFrame.corr() (one thread)", ("missing", "pandas"), "≤ 0.05"),
    ("pairstats(X, [], 'Rows', 'pairwise'), K = 2000, n = 1000, 5% NaN, all threads", ("gb", "BM_rows_pairwise_gaps/real_time"),
     "R cor(X, use = \"pairwise.complete.obs\") (one thread)", ("missing", "R"), "≤ 0.05"),
    ("the same on one thread ('Threads', 1)", ("gb", "BM_rows_pairwise_gaps_one_thread/real_time"),
     "pandas DataFrame.corr() (one thread)", ("missing", "pandas"), ""),
    ("pairstats(X, [], 'Rows', 'pairwise'), K = 2000, n = 1000, no NaN", ("gb", "BM_rows_pairwise_full/real_time"),
     "pairstats(X, [], 'Rows', 'all'), the same data", ("gb", "BM_rows_all_full/real_time"), "≤ 1.2"),
    ("pairstats(X, df) in Octave, K = 2000, n = 1000, all threads", ("octave", "pairstats/R"),
     "numpy corrcoef (OpenBLAS, its threads)", ("derived", "corrcoef_k"), "≤ 1.0"),
    ("pairstats(X, df) in Octave, K = 2000, n = 1000, all threads", ("octave", "pairstats/R"), "Octave corr(X)",
     ("octave", "pairstats/corr"), "≤ 1.0"),
    ("pairstats(X, df) in Octave, K = 2000, n = 1000, all threads", ("octave", "pairstats/R"),
     "a pairstat loop in Octave (100 x 100 pairs, scaled to K^2)", ("octave", "pairstats/loop"), "≤ 0.01"),
    ("[R, Z, T] = pairstats(X, df) in Octave, K = 2000, n = 1000", ("octave", "pairstats/RZT"),
     "numpy corrcoef (OpenBLAS, its threads)", ("derived", "corrcoef_k"), ""),
    dict(over=[dict(n=n, k=k, o=outputs, goal=goal,
                    what="R = pairstats(X, df)" if outputs == 1 else "[R, Z, T, P] = pairstats(X, df)")
               for n, k in PAIRS_GRID for outputs, goal in ((1, "≤ 1.0"), (4, ""))],
         row=("{what} through the loader, n = {n}, K = {k}, all threads", ("grid", "{n}/{k}/{o}/0"),
              "numpy corrcoef(X) (OpenBLAS, its threads)", ("corrcoef_grid", "{n}/{k}"), "{goal}")),
    dict(over="octave_grid", rows=[
        ("R = pairstats(X, df) in Octave, n = {n}, K = {k}, all threads", ("octave", "grid/{n}/{k}"),
         "numpy corrcoef(X) (OpenBLAS, its threads)", ("corrcoef_grid", "{n}/{k}"), "≤ 1.0"),
        ("the host alone: a MEX file creating and filling K^2 = {kk:.3g} values in Octave", ("octave", "gridfill/{n}/{k}"),
         "numpy corrcoef(X) (OpenBLAS, its threads)", ("corrcoef_grid", "{n}/{k}"), "")]),
    dict(over="octave_grid",
         row=("R = pairstats(X, df) in Octave, freed memory kept in the heap, n = {n}, K = {k}", ("kept", "grid/{n}/{k}"),
              "numpy corrcoef(X), the same", ("corrcoef_kept", "{n}/{k}"), "≤ 1.0")),
    # The routine as the plug-in runs it (R made by the host at each call),
    # with the AVX2 kernel against OpenBLAS's AVX2 kernels: an AVX2 machine.
    dict(over=[dict(n=n, k=k) for n, k in PAIRS_GRID], rows=[
        ("pair_stats with the AVX2 kernel (an AVX2 machine), n = {n}, K = {k}, R, all threads", ("routine", "avx2/{n}/{k}"),
         "numpy corrcoef(X), OpenBLAS's AVX2 (Haswell) kernels, its threads", ("corrcoef_avx2", "{n}/{k}"), "≤ 1.0"),
        ("pair_stats with the best kernel, n = {n}, K = {k}, R, all threads", ("routine", "best/{n}/{k}"),
         "numpy corrcoef(X) (OpenBLAS, its threads)", ("corrcoef_grid", "{n}/{k}"), "≤ 1.0"),
        ("pair_stats with the AVX2 kernel, n = {n}, K = {k}", ("routine", "avx2/{n}/{k}"),
         "the same with the best kernel", ("routine", "best/{n}/{k}"), "")]),
    ("R = pairstats(X1, X2, df) through the loader, n = 1000, 2000 against 2000 columns", ("grid", "1000/4000/1/1"),
     "numpy corrcoef(X1, X2) (all 4000 columns' pairs)", ("corrcoef_grid", "1000/4000/halves"), "≤ 1.0"),
    # Rates as the time of 10^9 pair-elements (one product, one sum each).
    dict(over=[dict(kernel=kernel, peak=peak, goal="≤ 2.0" if kernel == "avx512" else "")
               for kernel, peak in (("avx512", "avx512"), ("avx2", "avx2"), ("baseline", "sse2"))],
         row=("{kernel} kernel, one thread, 10^9 pair-elements", ("per_1e9", "BM_kernel/{kernel}"),
              "core's peak ({peak}: independent multiply-add chains in registers)", ("per_1e9", "BM_peak_{peak}"), "{goal}")),
    dict(over="thread_counts",
         row=("pair_stats K = {size}, n = 1000, R only, {label}", ("gb", "BM_pairstats_threads/{size}/{k}/real_time"),
              "the same on 1 thread", ("gb", "BM_pairstats_threads/{size}/1/real_time"), "≤ {speedup:.3f} (0.7 k speed-up)")),
    # What the cores give k threads at best: the same register-only work
    # shared by k threads, against one (BM_peak_threads).
    dict(over="ceiling_counts", rows=[
        ("pair_stats K = 2000, n = 1000, R only, AVX2 kernel, {label}", ("gb", "BM_pairstats_threads_avx2/2000/{k}/real_time"),
         "the same on 1 thread", ("gb", "BM_pairstats_threads_avx2/2000/1/real_time"), "≤ {speedup:.3f} (0.7 k speed-up)"),
        ("the platform's ceiling, {label}: multiply-add loops in registers, the work of K = 2000 shared",
         ("gb", "BM_peak_threads/{k}/real_time"), "the same on 1 thread", ("gb", "BM_peak_threads/1/real_time"), "")]),
    ("[R, Z, T, P] = pairstats(X, 'Type', 'Spearman') in Octave, K = 2000, n = 1000, all threads",
     ("ranks", "rank/spearman"), "scipy spearmanr(X)", ("ranks", "peer/spearmanr"), "≤ 1.0"),
    ("[R, Z, T, P] = pairstats(X, 'Type', 'Kendall') in Octave, K = 100, n = 1000, all threads", ("ranks", "rank/kendall100"),
     "a loop of scipy kendalltau over the 4950 pairs", ("ranks", "peer/kendalltau"), "≤ 0.02"),
    ("[R, Z, T, P] = pairstats(X, 'Type', 'Kendall') in Octave, K = 100, n = 1000, all threads", ("ranks", "rank/kendall100"),
     "pandas DataFrame.corr(method='kendall')", ("ranks", "peer/pandas"), "≤ 0.02"),
    dict(over=[dict(k=k, speedup=1 / (0.7 * k)) for k in (2, 4, 8, 15)],
         row=("pairstats(X, 'Type', 'Kendall') in Octave, K = 1000, n = 1000, R, 'Threads', {k}", ("ranks", "rank/kendall1000/{k}"),
              "the same on 1 thread", ("ranks", "rank/kendall1000/1"), "≤ {speedup:.3f} (0.7 k speed-up)")),
    ("pairstats(X, 'Type', 'Kendall') in Octave, K = 10000, n = 1000 (5 x 10^7 pairs), R, all threads",
     ("ranks", "rank/kendall10000"), "—", None, "≤ 2 min"),
    ("ibeta over 10^6 (x, a, b), a, b log-uniform in [0.1, 1000], x uniform, through the loader",
     ("gb", "BM_ibeta/real_time"), "scipy betainc, the same arrays", ("special", "betainc"), "≤ 1.0"),
    ("ibeta over 10^6 (x, a, b), a, b log-uniform in [1e3, 1e6], x within 5 spreads of the mean, through the loader",
     ("gb", "BM_ibeta_mean/real_time"), "scipy betainc, the same arrays", ("special", "betainc_mean"), "≤ 1.0"),
    ("tprob over 10^6 (t, df), t in [-10, 10], df in [0.1, 1e4], through the loader", ("gb", "BM_tprob/real_time"),
     "scipy stdtr(df, -t), the same arrays", ("special", "stdtr"), "≤ 1.0"),
    ("tprob over 10^6 (t, df), |t| in [10, 1e6] of either sign, df in [0.1, 1e4], through the loader",
     ("gb", "BM_tprob_large_t/real_time"), "scipy stdtr(df, -t), the same arrays", ("special", "stdtr_large_t"), "≤ 1.0"),
    ("null plug-in call through the loader", ("gb", "scalar_calls/benchnull"), "—", None, "≤ 0.3 µs"),
    dict(over=[dict(key=key, what=what, goal="≤ 0.3 µs" if key != "lanczoslog_strict" else "")
               for key, what in (("lanczoslog", "lanczoslog(4.5) through the loader"),
                                 ("tailt", "tailt(2, 10) through the loader"),
                                 ("bitrevOrder5", "bitrevOrder(5) (private) through the loader"),
                                 ("lanczoslog_strict", "lanczoslog(4.5), with the unchanged-input check"))],
         row=("{what}", ("gb", "scalar_calls/{key}"), "null plug-in", ("gb", "scalar_calls/benchnull"), "{goal}")),
    ("lanczoslog(4.5) in Octave", ("octave", "call/lanczoslog"), "null MEX file", ("octave", "call/benchnull"), ""),
    ("tailt(2, 10) in Octave", ("octave", "call/tailt"), "null MEX file", ("octave", "call/benchnull"), ""),
    ("lanczoslog(4.5) in Octave", ("octave", "call/lanczoslog"), "built-in gammaln", ("octave", "call/gammaln"), ""),
    dict(over=[dict(b=1 << 20, label="2^20", goal="≤ 1.3"), dict(b=(1 << 20) + 1, label="2^20 + 1", goal="≤ 2")], rows=[
        ("bitrevOrder({label}) through the loader", ("gb", "BM_bitrevOrder_computed/{b}"),
         "fresh row created and filled", ("gb", "BM_fill/{b}"), "{goal}"),
        ("bitrevOrder({label}) in Octave", ("octave", "bitrevOrder/{b}"), "fresh row created and filled", ("octave", "fill/{b}"), "{goal}")]),
    dict(over=[dict(d=d, n=n, p=power(n)) for d, n in HALTON_SIZES], rows=[
        *[(f"points(lowdiscset({{d}}, '{kind}'), {{p}}) in Octave", ("octave", f"points/{kind}/{{d}}/{{n}}"),
           "scipy Halton(d={d}, scramble=False).random({p})", ("halton", "halton/plain/{d}/{n}"), "≤ 1.0")
          for kind in ("plain", "permuted", "scrambled")],
        ("points(lowdiscset({d}, 'scrambled'), {p}) in Octave", ("octave", "points/scrambled/{d}/{n}"),
         "scipy Halton(d={d}, scramble=True).random({p})", ("halton", "halton/scrambled/{d}/{n}"), ""),
        ("points(lowdiscset({d}, 'permuted'), {p}) in Octave", ("octave", "points/permuted/{d}/{n}"),
         "MEX file creating and filling 10^7 values", ("octave", "fill/10000000"), "")]),
    dict(over=[dict(b=1 << 20, label="2^20"), dict(b=(1 << 20) + 1, label="2^20 + 1")],
         row=("fresh {label} row created through libmx and filled, through the loader", ("gb", "BM_fill/{b}"),
              "calloc and the same fill in the program", ("gb", "BM_calloc_fill/{b}"), "")),
    dict(over=[dict(f=f, key=key, what=what) for f, key, what in
               (("log", "whole_range", "every positive double"), ("log", "0_5_to_2", "[0.5, 2)"),
                ("exp", "whole_range", "[-745, 709)"), ("exp", "minus1_to_1", "[-1, 1)"))],
         row=("4096 calls of our {f}, x in {what}", ("gb", "run/{f}_crmath_{key}"),
              "the C library's {f}", ("gb", "run/{f}_libc_{key}"), "≤ 1.5")),
    ("the tiles of pairstatsTiled one after the other, one process (K = 4000, n = 1000, one thread per process)",
     ("tiled", "tiled/here"), "one pairstats(X, df) call", ("tiled", "tiled/one"), ""),
    dict(over=[dict(k=k, goal=f"≤ {1 / (0.6 * k):.2f} (speed-up ≥ {0.6 * k:.1f})" if k <= 4 else "") for k in (1, 2, 4, 8)], rows=[
        ("pairstatsTiled, 'Workers', {k} (K = 4000, n = 1000, one thread per process)", ("tiled", "tiled/workers/{k}"),
         "one pairstats(X, df) call", ("tiled", "tiled/one"), "{goal}"),
        ("parcellfun's data moving alone, for comparison: X to {k} processes, results back (no pairstats)",
         ("tiled", "tiled/moving/{k}"), "pairstatsTiled, 'Workers', {k}", ("tiled", "tiled/workers/{k}"), "")]),
    ("pairstatsTiled, 'Workers', 4, R alone (K = 4000, n = 1000, one thread per process)", ("tiled", "tiled/workers_r/4"),
     "one pairstats(X, df) call, R alone", ("tiled", "tiled/one_r"), "≤ 0.42 (speed-up ≥ 2.4)"),
    # 'Alpha': per pair i < j, K(K-1)/2 of them, against the pairs i < j of
    # the 5000 columns of the reference call
    ("pairstatsTiled 'Alpha', 1e-10, 'Adjust', 'BH', one process, per pair (K = 50,000, n = 200)",
     ("per_pair", "alpha/large"), "R = pairstats(X(:, 1:5000), df), per pair i < j", ("per_pair", "alpha/ref5000"), "≤ 1.5"),
    ("pairstatsTiled, 'Workers', 4 (K = 16,000, n = 1000, 'Alpha', 1e-6, one thread a tile)", ("tiled", "alpha/workers4"),
     "the same in the calling process", ("tiled", "alpha/here"), "≤ 0.357 (speed-up ≥ 2.8)"),
    ("pairstatsTiled on 3 servers through SSH (K = 16,000, n = 1000, 'Alpha', 1e-6, one thread a tile)",
     ("tiled", "alpha/cluster3"), "the same on one of them", ("tiled", "alpha/cluster1"), "≤ 0.417 (speed-up ≥ 2.4)"),
    ("pairstatsTiled on 3 servers through SSH, a network each (K = 4000, n = 1000, one thread per process)",
     ("tiled", "cluster/3"), "one pairstats(X, df) call", ("tiled", "cluster/one"), ""),
    ("its data moving: X to the 3 servers", ("tiled", "cluster/send"), "pairstatsTiled on 3 servers", ("tiled", "cluster/3"), ""),
    ("its computing: pairstats on the servers, summed over the tiles", ("tiled", "cluster/compute"),
     "pairstatsTiled on 3 servers", ("tiled", "cluster/3"), ""),
]


class Figures:
    """The run's measurements by source and key, as the rows name them. What
    they read of the Google benchmarks is remembered: the rest is listed apart."""

    def __init__(self, sources, lists):
        self.sources = sources
        self.lists = lists  # the named `over` lists that depend on the run
        self.read = set()

    def __call__(self, ref):
        if ref is None:
            return None
        source, key = ref
        self.read.add(ref)
        return self.sources[source](key) if callable(self.sources[source]) else self.sources[source].get(key)

    def rows(self):
        """(what, ours, peer, peer's figure, goal) of every row of ROWS."""
        out = []
        for entry in ROWS:
            if isinstance(entry, tuple):
                entry = dict(over=[{}], row=entry)
            over = self.lists[entry["over"]] if isinstance(entry["over"], str) else entry["over"]
            for fields in over:
                for what, ours, name, peer, goal in entry.get("rows", [entry.get("row")]):
                    fill = lambda ref: ref and (ref[0], ref[1].format(**fields))
                    out.append((what.format(**fields), self(fill(ours)), name.format(**fields), self(fill(peer)),
                                goal.format(**fields)))
        return out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    gb = google_benchmarks(build)
    if not gb:
        print("No benchmark programs in the build: Google Benchmark (Debian: libbenchmark-dev) was not found.")
    py = python_peers()
    halton = halton_peers()
    print("running numpy corrcoef on K = 2000 series", file=sys.stderr, flush=True)
    corrcoef_k = corrcoef_peer()
    print("running numpy corrcoef on the grid of pairstats", file=sys.stderr, flush=True)
    corrcoef_grid, blas = corrcoef_grid_peer()
    print("running numpy corrcoef on the grid, OpenBLAS's AVX2 kernels", file=sys.stderr, flush=True)
    corrcoef_avx2, blas_avx2 = corrcoef_grid_peer(extra_env=AVX2_BLAS)
    oct_ = octave_peers(build)
    octave_grid = [(n, k) for n, k in PAIRS_GRID if f"grid/{n}/{k}" in oct_]
    oct_kept = octave_peers(build, "grid", HEAP_KEPT) if octave_grid else {}
    print("running numpy corrcoef on the grid, freed memory kept in the heap", file=sys.stderr, flush=True)
    corrcoef_kept = corrcoef_grid_peer(octave_grid, HEAP_KEPT)[0] if octave_grid else {}
    missing_peers = missing_data_peers()
    tiled = tiled_figures(build)
    special = special_peers()
    ranks = rank_figures(build)

    grid_read = set()

    def grid(key):
        n, k, outputs, halves = (int(v) for v in key.split("/"))
        prefix = f"BM_grid/{n}/{k}/{outputs}/{halves}/"
        grid_read.update(name for name in gb if name.startswith(prefix) and name.endswith("real_time"))
        return grid_time(gb, n, k, outputs, halves)

    def routine(key):
        # "KERNEL/n/k": BM_routine_grid's time, whatever run options its name holds
        prefix = f"BM_routine_grid/{key}/"
        name = next((name for name in gb if name.startswith(prefix) and name.endswith("real_time")), None)
        if name:
            grid_read.add(name)
        return gb.get(name)

    def by_pair(figures):
        # "n/k" or "n/k/halves" as the peers key their grid
        return lambda key: figures.get(tuple(int(v) if v.isdigit() else v for v in key.split("/")))

    rates = pair_rates()
    pairs = {"alpha/large": 50000 * 49999 / 2, "alpha/ref5000": 5000 * 4999 / 2}
    # The threads "all" means: the CPUs this process may run on, as the
    # routine counts them.
    hardware = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1
    figures = Figures(
        {"gb": gb, "py": py, "halton": halton, "octave": oct_, "kept": oct_kept, "missing": missing_peers,
         "tiled": tiled, "special": special, "ranks": ranks, "derived": {"corrcoef_k": corrcoef_k},
         "grid": grid, "corrcoef_grid": by_pair(corrcoef_grid), "corrcoef_kept": by_pair(corrcoef_kept),
         "routine": routine, "corrcoef_avx2": by_pair(corrcoef_avx2),
         "per_1e9": lambda key: 1e18 / rates[key] if rates.get(key) else None,
         "per_pair": lambda key: tiled[key] / pairs[key] if tiled.get(key) else None},
        {"octave_grid": [dict(n=n, k=k, kk=k * k) for n, k in octave_grid],
         "thread_counts": [dict(size=size, k=k, label=f"k = {k}" if k else f"all {hardware} hardware threads",
                                speedup=1 / (0.7 * (k or hardware)))
                           for size in (2000, 4000) for k in (2, 4, 8, 0)],
         "ceiling_counts": [dict(k=k, label=f"k = {k}" if k else f"all {hardware} hardware threads",
                                 speedup=1 / (0.7 * (k or hardware))) for k in (2, 4, 8, 0)]})
    rows = figures.rows()
    memory_note = []
    peak = tiled.get("alpha/large_peak")
    if peak:
        print(f"pairstatsTiled 'Alpha' at K = 50,000, n = 200: peak resident memory {peak / 1e9:.2f} GB "
              f"(the process with X: {tiled.get('alpha/large_base', 0) / 1e9:.2f} GB); goal ≤ 2.5 GB", file=sys.stderr)
        memory_note.append(f"Peak memory of pairstatsTiled 'Alpha', 1e-10, 'Adjust', 'BH' at K = 50,000, n = 200: "
                           f"{peak / 1e9:.2f} GB (goal ≤ 2.5 GB; the process with X alone {tiled.get('alpha/large_base', 0) / 1e9:.2f} GB).")

    print(f"Machine: {machine()}; least of {ROUNDS} rounds each, one run.")
    if blas:
        print(f"numpy's BLAS: {blas}.")
    if blas_avx2:
        print(f"numpy's BLAS with OPENBLAS_CORETYPE=Haswell (the AVX2 rows): {blas_avx2}.")
    print()
    print("| measured | time | peer | peer time | ours / peer | goal |")
    print("|---|---|---|---|---|---|")
    for what, ours, name, peer, goal in rows:
        if ours is None:
            continue
        ratio = "—"
        if ours is not None and peer:
            # Two decimals, or two significant digits below 0.1 (a ratio of
            # 0.0013 is not 0.00).
            ratio = f"{ours / peer:.2f}" if ours / peer >= 0.1 else f"{ours / peer:.2g}"
        if ours is None or (peer is None and name != "—"):
            ratio = "— (not measured)"
        print(f"| {what} | {show_time(ours)} | {name} | {show_time(peer)} | {ratio} | {goal} |")
    for note in memory_note:
        print(f"\n{note}")
    memory = sorted(k for k in oct_ if k.startswith("memory/"))
    if memory:
        print("\nMemory of points in Octave: the peak resident size during the call beyond the size before it"
              " (memory freed earlier and taken again does not count), and the peak of the whole Octave process.\n")
        print("| call | result | peak beyond | peak beyond / result | process peak | goal |")
        print("|---|---|---|---|---|---|")
        for key in memory:
            _, kind, d, n = key.split("/")
            peak, result, process = oct_[key]
            goal = "≤ 2 × result" if int(d) <= 100 else "process < 1 GB"
            print(f"| points(lowdiscset({d}, '{kind}'), {n}) | {result / 2**20:.1f} MB | {peak / 2**20:.1f} MB | "
                  f"{peak / result:.2f} | {process / 2**20:.0f} MB | {goal} |")
    missing = [what for what, got in (("numpy", any(k.startswith("corrcoef") for k in py)),
                                      ("scipy", any(k.startswith("pearsonr") for k in py)),
                                      ("Octave", bool(oct_))) if not got]
    if missing:
        print("\nNot measured (not installed):", ", ".join(missing))

    # Every Google benchmark a row shows, directly, as a grid time or as a rate.
    used = {key for source, key in figures.read if source in ("gb", "per_1e9")} | grid_read
    others = sorted(k for k in gb if k not in used)
    if others:
        print("\nOther benchmarks (least of the rounds):\n")
        print("| benchmark | time |")
        print("|---|---|")
        for k in others:
            print(f"| {k} | {show_time(gb[k])} |")


if __name__ == "__main__":
    main()
