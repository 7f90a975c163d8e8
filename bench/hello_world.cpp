// The floor under zeb's start-up: a program linked like zeb (the same
// shared libraries) that prints one line.

#include <iostream>

int main() { std::cout << "hello, world\n"; }
