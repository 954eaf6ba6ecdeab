#!/usr/bin/env python3
"""Roots of graded symmetric matrices to high precision, for the suite.

Runs tools/root-references.R for the matrices (their doubles exactly),
computes each principal root X with mpmath at 100 digits (complex where
an eigenvalue is negative), and its
condition in units: how far X moves, in units of eps and in each
element's own units, max |dX[i, j]| / sqrt(X[i, i] X[j, j]), when each
element of A moves by one rounding in its own units, |dA[k, l]| <=
eps sqrt(|A[k, k] A[l, l]|). With A = Q diag(mu^2) Q', the derivative of
the root is dX[i, j] = sum over k, l of G[k, l] dA[k, l], where
G = Q (Q[i, a] Q[j, b] / (mu[a] + mu[b])) Q', so that condition is
max over i, j of sum |G[k, l]| sqrt(|A[k, k] A[l, l]|) / sqrt(|X[i, i] X[j, j]|).

Writes tests/testthat/fixtures/root-references.csv: case, n, kappa, i, j,
a, root and root_im (the root's real and imaginary parts, each rounded to
the nearest double).
Usage: python3 tools/root-references.py
"""
import csv
import io
import os
import subprocess
import sys

import mpmath

mpmath.mp.dps = 100
OUTPUT = os.path.join("tests", "testthat", "fixtures", "root-references.csv")


def matrices():
    out = subprocess.run(["Rscript", os.path.join("tools", "root-references.R")],
                         check=True, capture_output=True, text=True).stdout
    cases = {}
    for row in csv.DictReader(io.StringIO(out)):
        n = int(row["n"])
        a = cases.setdefault(row["case"], (n, {}))[1]
        a[(int(row["i"]) - 1, int(row["j"]) - 1)] = row["a"]
    return cases


def root_and_kappa(n, elements):
    a = mpmath.matrix(n, n)
    for (i, j), text in elements.items():
        a[i, j] = mpmath.mpf(float(text))
    # The matrix that the upper triangle defines, the one the root is of.
    for i in range(n):
        for j in range(i):
            a[i, j] = a[j, i]
    mu, q = mpmath.eigsy(a)
    if min(abs(m) for m in mu) == 0:
        raise SystemExit("singular: no condition")
    # A negative eigenvalue's root is i sqrt(|mu|), on the principal branch.
    mu = [mpmath.sqrt(mpmath.mpc(m)) for m in mu]
    x = q * mpmath.diag(mu) * q.T
    w = [mpmath.sqrt(abs(a[k, k])) for k in range(n)]
    kappa = mpmath.mpf(0)
    for i in range(n):
        for j in range(n):
            m = mpmath.matrix(n, n)
            for p in range(n):
                for r in range(n):
                    m[p, r] = q[i, p] * q[j, r] / (mu[p] + mu[r])
            g = q * m * q.T
            total = mpmath.fsum(abs(g[k, l]) * w[k] * w[l] for k in range(n) for l in range(n))
            kappa = max(kappa, total / mpmath.sqrt(abs(x[i, i] * x[j, j])))
    return x, kappa


def main():
    rows = []
    for case, (n, elements) in matrices().items():
        x, kappa = root_and_kappa(n, elements)
        print(f"{case}: n = {n}, kappa = {float(kappa):.3g}", file=sys.stderr)
        for j in range(n):
            for i in range(n):
                z = complex(x[i, j])
                rows.append([case, n, f"{float(kappa):.4g}", i + 1, j + 1, elements[(i, j)], repr(z.real), repr(z.imag)])
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "w", newline="") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(["case", "n", "kappa", "i", "j", "a", "root", "root_im"])
        out.writerows(rows)


if __name__ == "__main__":
    main()
