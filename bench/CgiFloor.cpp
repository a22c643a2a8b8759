// The floor of a console request: linked as the console is (its libraries whole, with their
// initialisation at start), it prints the header block of an HTML answer and ends.
#include <cstdio>

int main() {
    std::fputs("Content-Type: text/html; charset=Shift_JIS\n\n", stdout);
    return 0;
}
