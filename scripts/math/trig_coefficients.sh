#!/usr/bin/env bash
# Regenerates the constants of kernels/math/trig.h: the binary32 minimax polynomials (Sollya's
# fpminimax, relative error, the leading terms fixed) and the words of 2/pi and the parts of
# pi/2 (mpmath). Prints them with the largest relative error of each fit over its interval.
#   bash scripts/math/trig_coefficients.sh       (needs Debian's sollya and python3-mpmath)
set -euo pipefail

sollya <<'SOLLYA'
prec = 200;
display = hexadecimal;
// sin r = r + r^3 P(r^2) on [-pi/2, pi/2], a little beyond: Sin and Cos.
s = fpminimax(sin(x), [|3, 5, 7, 9|], [|single...|], [2^-30; pi/2 + 2^-10], relative, floating, x);
print("kSinHalfPi", s);
print("  error", dirtyinfnorm((s - sin(x)) / sin(x), [2^-30; pi/2 + 2^-10]));
// sin r and cos r = 1 + r^2 Q(r^2) on [-pi/4, pi/4]: Tan.
s = fpminimax(sin(x), [|3, 5, 7|], [|single...|], [2^-30; pi/4 + 2^-10], relative, floating, x);
print("kSinQuarterPi", s);
print("  error", dirtyinfnorm((s - sin(x)) / sin(x), [2^-30; pi/4 + 2^-10]));
c = fpminimax(cos(x), [|2, 4, 6, 8|], [|single...|], [2^-30; pi/4 + 2^-10], relative, floating, 1);
print("kCosQuarterPi", c);
print("  error", dirtyinfnorm((c - cos(x)) / cos(x), [2^-30; pi/4 + 2^-10]));
SOLLYA

python3 - <<'PYTHON'
import struct
import mpmath

mpmath.mp.prec = 600
bits = int(mpmath.floor(2 / mpmath.pi * mpmath.mpf(2) ** 256))
print("kTwoOverPiBits", ", ".join(f"0x{(bits >> (32 * (7 - i))) & 0xffffffff:08x}" for i in range(8)))


def nearest_float(x):
    return struct.unpack("f", struct.pack("f", float(x)))[0]


left = mpmath.pi / 2
parts = []
for name in ("kHalfPiA", "kHalfPiB", "kHalfPiC"):
    parts.append(nearest_float(left))
    left -= mpmath.mpf(parts[-1])
    print(name, parts[-1].hex())
print("  left over", mpmath.nstr(left, 5))
PYTHON
