/* A library of the other width for the Firebird client tests: built as a 64-bit DLL, which a 32-bit
   program cannot load, as a shop's 64-bit gds32.dll. It exports one of the client's entry points. */
__declspec(dllexport) long isc_attach_database(void) {
    return 0;
}
