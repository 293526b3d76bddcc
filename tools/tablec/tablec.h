#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tablec {

// The command line: build, check, dump and gen. Returns the exit status: 0 success,
// 1 validation errors, 2 usage or file errors. Errors go to `err`, summaries to `out`.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tablec
