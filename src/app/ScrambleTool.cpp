// vadoveru-scramble: writes the scrambled form of each argument (or of each line of standard input),
// for conf_my.cfg and the FTP password column of the maker's table `principal`.
//   vadoveru-scramble [-k KEY] TEXT...      KEY is a digit 0..9 (default 5)
// Input and output are UTF-8 on the terminal; the scrambled bytes are Windows-1252 based, so they are
// written raw (files such as conf_my.cfg hold them as they are).
#include <cstring>
#include <iostream>
#include <string>

#include "core/Exception.h"
#include "core/Text1252.h"
#include "core/Unscramble.h"
#include "platform/StandardOutput.h"

int main(int argc, char** argv) {
    int key = 5;
    int first = 1;
    if (argc >= 3 && std::strcmp(argv[1], "-k") == 0) {
        if (std::strlen(argv[2]) != 1 || argv[2][0] < '0' || argv[2][0] > '9') {
            std::cerr << "vadoveru-scramble: the key must be one digit 0..9\n";
            return 1;
        }
        key = argv[2][0] - '0';
        first = 3;
    }
    vadoveru::platform::SetBinaryStandardOutput(); // the lines end in CR LF as written, on every system
    auto emit = [key](const std::string& utf8) {
        std::cout << vadoveru::Scramble(vadoveru::Cp1252FromUtf8(utf8), key) << "\r\n";
    };
    if (first < argc) {
        for (int i = first; i < argc; ++i)
            emit(argv[i]);
    } else {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            emit(line);
        }
    }
    return 0;
}
