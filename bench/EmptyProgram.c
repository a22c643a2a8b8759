/* The lowest floor of a console request: a C program that does nothing, started the same way. */
int main(void) {
    return 0;
}
