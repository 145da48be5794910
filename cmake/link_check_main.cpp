// The program of the link check (CMakeLists.txt): it is never run. Its library is linked
// whole, so every call the library makes must be resolved by what it links.
int main() { return 0; }
