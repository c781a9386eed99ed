"""Swath's kernels over Dask arrays (placeholder while the module settles)."""
