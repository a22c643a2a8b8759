// The floor of a console request: linked against the console's libraries (all of them
// loaded at start), it prints the header block of an HTML answer and ends.
#include <cstdio>

int main() {
    std::fputs("Content-Type: text/html; charset=Shift_JIS\n\n", stdout);
    return 0;
}
