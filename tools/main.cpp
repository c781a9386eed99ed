// swath: list the kernels of libswath.so, run one over a .npy array, demo them all, or verify
// their accuracy.
#include "swath_main.h"

int main(int argc, char** argv) { return swath::tools::swath_main(argc, argv); }
