/*
 * Hands the command line to RunCommand and exits with its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tablec.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return tablec::RunCommand(args, std::cout, std::cerr);
}
