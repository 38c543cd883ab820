/* POCO includes <Iphlpapi.h>; MinGW-w64 names the header in lower case. */
#include <iphlpapi.h>
