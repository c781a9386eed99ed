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
// tan r = r + r^3 T(r^2) on [-pi/4, pi/4]: Tan.
t = fpminimax(tan(x), [|3, 5, 7, 9, 11, 13|], [|single...|], [2^-30; pi/4 + 2^-10], relative, floating, x);
print("kTanQuarterPi", t);
print("  error", dirtyinfnorm((t - tan(x)) / tan(x), [2^-30; pi/4 + 2^-10]));
quit;
SOLLYA

python3 - <<'PYTHON'
import struct
import mpmath

mpmath.mp.prec = 600
bits = int(mpmath.floor(2 / mpmath.pi * mpmath.mpf(2) ** 256))
print("kTwoOverPiBits", ", ".join(f"0x{(bits >> (32 * (7 - i))) & 0xffffffff:08x}" for i in range(8)))


def nearest_float(x):
    return struct.unpack("f", struct.pack("f", float(x)))[0]


# pi/2 in three positive parts: two truncated to 24 bits, the third rounded (the reduction);
# and in two parts each rounded to nearest (the large reduction's units back to radians).
half_pi = mpmath.pi / 2


def truncated_float(x):
    e = int(mpmath.floor(mpmath.log(x, 2)))
    return float(mpmath.floor(x * mpmath.mpf(2) ** (23 - e)) / mpmath.mpf(2) ** (23 - e))


a = truncated_float(half_pi)
b = truncated_float(half_pi - a)
c = nearest_float(half_pi - a - b)
print("kHalfPiA", a.hex(), "kHalfPiB", b.hex(), "kHalfPiC", c.hex())
print("  left over", mpmath.nstr(half_pi - a - b - c, 5))
high = nearest_float(half_pi)
print("kHalfPiUnitHigh", high.hex(), "* 2^-62  kHalfPiUnitLow", nearest_float(half_pi - high).hex(),
      "* 2^-62")
PYTHON
