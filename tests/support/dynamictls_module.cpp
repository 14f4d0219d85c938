// A module whose thread-local block glibc allocates apart for each thread when the module is loaded at run time.
thread_local char block[24];

extern "C" void* lyrtest_dynamic_tls_block()
{
    block[0] = 1;
    return block;
}
