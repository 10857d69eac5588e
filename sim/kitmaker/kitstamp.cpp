// kitstamp <file.xml>...: fills the <checksum> element of each description file in place.
#include "KitMaker.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kitstamp <file.xml>...\n");
        return 2;
    }
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::string error;
        if (!Sim::KitMaker::stampFile(argv[i], &error)) {
            std::fprintf(stderr, "kitstamp: %s: %s\n", argv[i], error.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
