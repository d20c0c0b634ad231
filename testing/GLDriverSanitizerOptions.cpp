// Linked into the sanitizer build's programs that load the GL driver.
//
// The driver's libraries use dynamic TLS, whose blocks glibc allocates through
// the sanitizer's malloc. To find a block's bounds the sanitizer runtime
// guesses: a block that starts 16 bytes into a page is taken to follow a
// header {start, size} of an old glibc, and those 16 bytes (the allocator's
// own chunk header) become a garbage range that the leak check walks and
// crashes on at exit. Whether a block lands there depends on the allocations
// before it (the program's path and arguments among them). Without the
// tracking the blocks are still found, as heap chunks reachable from the
// thread's block vector, so the leak check loses nothing.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
