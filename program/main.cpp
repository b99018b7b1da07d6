// Program entry. The application framework is not built yet: the program
// starts, reports what it holds so far and ends.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("zsarnth3: the core library, world model, raster back end and platform layer are built; the application windows are not yet.\n");
    return 0;
}
