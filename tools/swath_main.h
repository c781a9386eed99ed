// The swath command as a function, so that a fuzzer can drive its argument handling too.
#pragma once

namespace swath::tools {

// Parses the command line, runs the subcommand and returns the exit status; every failure is
// one line on stderr.
int swath_main(int argc, char** argv);

}  // namespace swath::tools
