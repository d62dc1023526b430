// Trovix4 on vcl40.
#include "package_cases.h"
