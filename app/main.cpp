// Program entry. The application framework is not built yet: the program
// starts, reports what it holds so far and ends.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("zsarnth3: the core library is built; the windows and views are not yet.\n");
    return 0;
}
