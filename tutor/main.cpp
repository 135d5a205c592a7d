// The program's entry point.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::printf("%s %s: the framework is being built; there is no window to open yet.\n",
                TOLVA_PRODUCT_NAME, TOLVA_VERSION_TEXT);
    return 0;
}
