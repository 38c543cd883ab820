// vrktool: looks into scene and task files (dump as JSON, rewrite, optimize).
#include <iostream>
#include <string>
#include <vector>

#include "SystemFiles.h"
#include "VrkTool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    vrktool::useBinaryStandardInput();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int code = vrktool::run(arguments, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
