#!/usr/bin/env python3
"""Writes the npy_run_fuzzer's seed corpus into the directory given: `swath run` argument lines
followed by valid and broken .npy files."""
import struct
import sys
from pathlib import Path

ARGS = [
    "SqrtKernel",
    "neg --threads 2 --range-size 3",
    "AffineKernel --set alpha=2 --set beta=-0.5",
    "ClipKernel --set minValue=-1 --set maxValue=6 --range-size 1",
    "ShrinkKernel --set bias=1e-46 --set lambd=inf",
    "AffineKernel --set alpha=1e39 --set beta=nan",
]

def npy(header, data=b"", version=1):
    text = header.encode("latin1")
    length = struct.pack("<H" if version == 1 else "<I", len(text))
    return b"\x93NUMPY" + bytes([version, 0]) + length + text + data

def header(descr="'<f4'", shape="(4,)", order="False"):
    return "{'descr': %s, 'fortran_order': %s, 'shape': %s, }\n" % (descr, order, shape)

FILES = [
    npy(header(), struct.pack("<4f", 1.0, -0.0, float("inf"), 2.25)),
    npy(header(shape="(2, 2)", order="True"), bytes(16)),
    npy(header(shape="()"), bytes(4)),
    npy(header(shape="(0, 3)")),
    npy(header(descr="'<f8'", shape="(1,)"), bytes(8)),
    npy(header(descr="'|u1'", shape="(3,)"), b"abc"),
    npy("{\"shape\": (2,), 'descr': u'=f4', 'fortran_order': False} # note\n", bytes(8), version=2),
    npy(header(shape="(4, 0x1, 0b1, 1_0)"), bytes(160), version=3),
    npy("{'descr': '<f4', 'fortran_order': False, 'shape': (4,), 'shape': (2,)}", bytes(8)),
    npy("{'descr': '<f4', 'fortran_order': False, 'x': \"'shape': (1,)\"}", bytes(4)),
    npy(header(shape="(0, 18446744073709551615)")),
    npy(header(shape="(9223372036854775808, 4, 0)")),
    npy(header(shape="(-1,)")),
    npy(header(shape="(2)"), bytes(8)),
    npy(header(descr="'>f4'"), bytes(16)),
    npy(header(descr="'" + "x" * 300 + "'"), bytes(16)),
    npy(header(shape="(" + "1," * 70 + ")"), bytes(4)),
    npy(header(shape="(" * 40 + "1" + ")" * 40), bytes(4)),
    npy(header() + "\0", bytes(16)),
    npy("[1, 2]"),
    b"\x93NUMPY\x02\x00\xf0\xff\xff\xff" + b" " * 90,
    npy(header(), bytes(15)),
    b"not an array",
]

def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for i, data in enumerate(FILES):
        args = ARGS[i % len(ARGS)]
        (out / ("seed-%02d" % i)).write_bytes(args.encode() + b"\n" + data)

if __name__ == "__main__":
    main()
