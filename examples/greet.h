/* The C part of the example program, callable from C++ too. */
#ifdef __cplusplus
extern "C" {
#endif
const char* greeting(void);
#ifdef __cplusplus
}
#endif
